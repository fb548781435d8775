#pragma once

#include "app/desktop-music/views/CoverImage.h"

#include <QSizeF>
#include <QWidget>

class QImage;
class QPainter;

namespace vesk {

// The cover filling the whole area behind a player, cropped like a sleeve and darkened by a
// vertical scrim; without a cover a graphite field with faint rings. Clicks pass through it and
// assistive tools do not see it.
class AlbumSleeveBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit AlbumSleeveBackdrop(QWidget* parent = nullptr);

    void setArtwork(const QByteArray& bytes);
    const QImage* artwork() const { return m_cover.image(); }

    // Draws the backdrop in a `size` rectangle at the painter's origin; an empty size draws nothing.
    static void paint(QPainter& painter, QSizeF size, const QImage* cover);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CoverImage m_cover;
};

} // namespace vesk
