#pragma once

#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/desktop-music/views/CoverImage.h"

#include <QByteArray>
#include <QWidget>

#include <optional>

namespace vesk {

// A small drawn picture of a player style over the cover of the track now playing: the Library's
// music thumbnail. Bytes that are not an image draw the grey block with the maker's mark.
// Decoration only: assistive tools do not see it.
class DeskPlayerStylePreview final : public QWidget {
    Q_OBJECT

public:
    DeskPlayerStylePreview(
        const std::optional<QByteArray>& artwork, DesktopMusicLayout layout, QWidget* parent = nullptr);

    DesktopMusicLayout layout() const { return m_layout; }
    void setLayout(DesktopMusicLayout layout);
    void setArtwork(const std::optional<QByteArray>& artwork);
    // Whether the cover drawn is the track's (false: the grey block).
    bool showsCover() const { return m_cover.image() != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintCover(QPainter& painter, const QRectF& frame) const;

    DesktopMusicLayout m_layout;
    CoverImage m_cover;
};

} // namespace vesk
