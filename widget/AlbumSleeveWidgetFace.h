#pragma once

#include "app/desktop-music/views/CoverImage.h"
#include "platform/widgets/WidgetContent.h"
#include "shared/Module.h"
#include "shared/design/LayerCache.h"
#include "widget/FaceSources.h"
#include "widget/VeskEntry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vesk {

class FacePiece;
class FittedLabel;
class MusicWidgetPlayhead;
class WidgetGlyphButton;

// The album sleeve widget: the cover fills it behind the track's texts, the playhead and the
// transport row, with the volume buttons on large. It has no chassis: white text on the cover
// when shown in full, the desktop's primary colour otherwise.
class AlbumSleeveWidgetFace final : public platform::widgets::WidgetContent {
    Q_OBJECT

public:
    struct Metrics {
        double rowSpacing;
        double horizontalPadding;
        double verticalPadding;
        double headerSize;
        double titleSize;
        int titleLines;
        int captionLines;
        double buttonSpacing;
        double toggleGlyph;
        double otherGlyph;
        QSizeF glyphFrame;
    };
    static Metrics metrics(platform::widgets::WidgetFamily family);
    static QColor faceColor(const platform::widgets::WidgetEnvironment& environment);
    // The header's first line: the artist, or none where the "Music" label stands instead.
    static std::optional<QString> artist(const std::optional<InstrumentReading>& reading);

    explicit AlbumSleeveWidgetFace(const FaceSources& sources, QWidget* parent = nullptr);

    void show(const platform::widgets::TimelineEntry& entry,
        const platform::widgets::WidgetEnvironment& environment) override;
    std::optional<QUrl> url() const override { return link(Module::music); }

    QColor faceColor() const { return m_color; }
    const QImage* cover() const { return m_cover.image(); }
    const MusicWidgetPlayhead& playhead() const { return *m_playhead; }
    const FittedLabel& title() const { return *m_title; }
    // The artist line; empty text when the "Music" label shows.
    const FittedLabel& artistLabel() const { return *m_artist; }
    const FittedLabel& albumLabel() const { return *m_album; }
    const FittedLabel& caption() const { return *m_caption; }
    bool showsMusicLabel() const { return m_musicLabel; }
    std::vector<WidgetGlyphButton*> transport() const;
    std::vector<WidgetGlyphButton*> volume() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::optional<VeskEntry> m_entry;
    platform::widgets::WidgetEnvironment m_environment;
    QColor m_color;
    bool m_musicLabel = true;
    bool m_captionShown = false;
    std::size_t m_transportShown = 0;
    bool m_volumeShown = false;
    CoverImage m_cover;
    std::uint64_t m_coverVersion = 0;
    // The pixels per point of the last paint, which the cover is decoded for.
    std::optional<double> m_coverRatio;
    LayerCache m_backdrop;

    FacePiece* m_header;
    std::array<FittedLabel*, 3> m_artists{};
    std::array<FittedLabel*, 3> m_albums{};
    std::array<FittedLabel*, 3> m_titles{};
    std::array<FittedLabel*, 3> m_captions{};
    FittedLabel* m_artist;
    FittedLabel* m_album;
    FittedLabel* m_title;
    FittedLabel* m_caption;
    MusicWidgetPlayhead* m_playhead;
    std::array<WidgetGlyphButton*, 5> m_transport{};
    std::array<WidgetGlyphButton*, 3> m_volume{};
};

} // namespace vesk
