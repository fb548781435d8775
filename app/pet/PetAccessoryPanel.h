#pragma once

#include "platform/screens/Space.h"
#include "shared/Geometry.h"

#include <QWidget>

class QLabel;

namespace platform::clock {
class Clock;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

class PetBubbleSurface;
class PetNoteFlight;

// A window beside the pet's own for its bubble, nameplate or flying notes: frameless, clear,
// click-through, never focused, with the pet window's level and desktops, and stacked directly
// above it when shown. Without a compositor it is cut to what it draws. Main thread only.
class PetAccessoryPanel final : public QWidget {
    Q_OBJECT

public:
    static inline const QString messageTitle = QStringLiteral("Desk Pet Message");
    static inline const QString nameTitle = QStringLiteral("Desk Pet Name");
    static inline const QString notesTitle = QStringLiteral("Desk Pet Music Notes");
    static constexpr double wrapWidth = 183;
    static constexpr double lineWidth = 360;

    PetAccessoryPanel(
        QWidget& owner, const QString& title, platform::windows::Windows& windows, platform::screens::Space space);
    ~PetAccessoryPanel() override;

    // Shows the panel above its owner.
    void orderAbove();

    // Lays the panel out as a bubble with `text` beside the pet (screen points, y up).
    void displayBubble(const QString& text, const Rect& pet, const Rect& visible, bool singleLine);
    // Moves the bubble with the pet, keeping its size.
    void follow(const Rect& pet, const Rect& visible);
    // Fills the screen's full frame with the meal's notes flying to `mouth`.
    void displayNotes(
        platform::clock::Clock& clock, const Rect& screen, Point mouth, double start, bool reduced, bool monochrome);

    // Screen points, y up.
    Rect frame() const { return m_frame; }
    PetBubbleSurface* bubble() const { return m_bubble; }
    QLabel* label() const { return m_label; }
    PetNoteFlight* notes() const { return m_notes; }

private:
    void setFrame(const Rect& frame);
    void placeLabel();
    void cutNotes();

    platform::windows::Windows& m_windows;
    platform::screens::Space m_space;
    Rect m_frame;
    PetBubbleSurface* m_bubble = nullptr;
    QLabel* m_label = nullptr;
    PetNoteFlight* m_notes = nullptr;
};

} // namespace vesk
