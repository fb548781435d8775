#pragma once

#include "shared/Geometry.h"
#include "shared/Json.h"

#include <QString>

#include <optional>

namespace vesk {

// The panel's screen edge a pet can walk along. Top panels never count.
enum class PetDockEdge { bottom, left, right };

namespace dockEdge {

// Radians the sprite is turned by on that edge.
double rotation(PetDockEdge edge);
// From the gaps the visible frame leaves in the screen frame; none when no panel shows.
std::optional<PetDockEdge> of(const Rect& screen, const Rect& visible);
// The share of the usable edge length the pet walks when the user fitted nothing.
double automaticSpan(const Rect& screen, const Rect& visible, double size);

} // namespace dockEdge

// The stretch of the panel the user marked, as fractions of the usable edge length.
struct DockFit {
    QString display;
    bool vertical = false;
    double center = 0.5;
    double span = 0;

    bool operator==(const DockFit&) const = default;

    // True for a side panel, false for a bottom one, none when the display shows no panel.
    static std::optional<bool> isVertical(const Rect& screen, const Rect& visible);
    static std::optional<DockFit> make(
        const Rect& selection, const Rect& screen, const Rect& visible, const QString& display, double size = 30);

    void toJson(json::Object& obj) const;
    static DockFit fromJson(const json::Object& obj);
};

} // namespace vesk
