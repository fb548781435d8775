#pragma once

#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/desktop-music/views/CoverImage.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace vesk {

class PanelServices;

// A still picture of one layout of the desktop player with the current track's title and cover,
// or a sample line without a track, for comparing layouts. Decoration only: it takes no input and
// assistive tools do not see it. It fills its frame, centred.
class MusicPresentationPreview final : public QWidget {
    Q_OBJECT

public:
    static inline const QString sampleTitle = QStringLiteral("Your next favorite");
    static constexpr double sleeveWidth = 118; // at most
    static constexpr double knobSide = 28;

    MusicPresentationPreview(PanelServices& services, DesktopMusicLayout layout, QWidget* parent = nullptr);

    DesktopMusicLayout layout() const { return m_layout; }
    void setLayout(DesktopMusicLayout layout);

    // The playback's title; the sample line when it has none (an empty title stays empty).
    QString title() const;
    // The title as it is set at the current size: one line in the sleeve, up to two otherwise.
    QStringList titleLines() const;
    // Where the three transport symbols are drawn, from the first's left to the last's right, and
    // the volume ring (Studio only, else empty).
    QRectF transportFrame() const;
    QRectF knobFrame() const;

    static double rowHeight(DesktopMusicLayout layout) { return layout == DesktopMusicLayout::horizontal ? 69 : 57; }
    static double recordSize(DesktopMusicLayout layout) { return layout == DesktopMusicLayout::horizontal ? 50 : 37; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Parts;
    Parts parts() const;
    void playbackChanged();
    void paintSleeve(QPainter& painter, const Parts& parts) const;
    // The title's lines over the transport, all white but the play symbol.
    void paintColumn(QPainter& painter, const Parts& parts, const QColor& play) const;
    void paintRow(QPainter& painter, const Parts& parts) const;

    QPointer<PanelServices> m_services;
    DesktopMusicLayout m_layout;
    CoverImage m_cover;
};

} // namespace vesk
