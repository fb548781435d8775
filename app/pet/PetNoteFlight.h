#pragma once

#include "platform/clock/Clock.h"
#include "shared/Geometry.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

namespace vesk {

// The meal's eight notes flying from around the screen into the pet's mouth, one arriving every
// beat. A screen-sized clear view; each frame repaints only where notes were and are. Main thread
// only.
class PetNoteFlight final : public QWidget {
    Q_OBJECT

public:
    static constexpr int noteCount = 8;
    static constexpr double firstArrival = 1.08;
    static constexpr double beat = 0.32;
    static constexpr double mealDuration = 3.62;
    static inline const QString label = QStringLiteral("Musical notes flying to the pet");

    // One note at one moment, in the view's top-left space.
    struct Note {
        QPointF centre;
        double opacity = 0;
        double scale = 1;
    };

    // `screen` is the full frame and `mouth` a screen point (both y up); `start` is the uptime the
    // meal starts at.
    PetNoteFlight(platform::clock::Clock& clock, const Rect& screen, Point mouth, double start, bool reduced,
        bool monochrome, QWidget* parent = nullptr);
    ~PetNoteFlight() override;

    static double arrival(int i) { return firstArrival + beat * i; }
    double flightTime() const { return m_reduced ? 0.23 : 0.98; }
    // Note `i` at uptime `now`; none while it is not in flight.
    std::optional<Note> note(int i, double now) const;
    // The view's pixels a note covers, its shadow included.
    QRect noteRect(const Note& note) const;
    QColor colour(int i) const;
    static QString glyph(int i);
    // The notes in flight now.
    QRegion covered() const { return m_covered; }

signals:
    // The area repainted for one frame.
    void damaged(const QRegion& area);
    // What the view covers changed, for cutting its window without a compositor.
    void coveredChanged(const QRegion& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void frame(double now);
    const QImage& sprite(int i);

    // A note's curve cut into short straight pieces, for pacing it by length.
    struct Path {
        std::vector<QPointF> points;
        std::vector<double> lengths; // from the start to each point
    };
    QPointF along(const Path& path, double fraction) const;

    platform::clock::Clock& m_clock;
    QSizeF m_size;
    std::array<Path, noteCount> m_paths;
    QPointF m_mouth; // top-left space
    double m_start;
    bool m_reduced;
    bool m_monochrome;
    QRegion m_covered;
    std::array<std::optional<Note>, noteCount> m_notes;
    std::array<QImage, 2> m_sprites; // the second glyph, the first; drawn once
    platform::clock::Handle m_frames;
};

} // namespace vesk
