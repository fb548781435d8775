#pragma once

#include "platform/ipc/Messages.h"
#include "platform/widgets/WidgetEnvironment.h"
#include "widget/FaceSources.h"
#include "widget/VeskEntry.h"
#include "widget/WidgetChassis.h"

#include <QWidget>

#include <array>
#include <vector>

#include <QAbstractButton>

namespace vesk {

class FacePiece;
class FittedLabel;
class MusicWidgetPlayhead;
class VinylArtworkView;
class WidgetGlyphButton;

// The music widget's layout: the header with the player's name, the record beside the track's
// texts, the playhead and transport row, and on large the output's volume strip.
class WidgetRecordPlayer final : public QWidget {
    Q_OBJECT

public:
    // The numbers of one family.
    struct Metrics {
        double stackSpacing;
        double record;
        double recordSpacing;
        double columnSpacing;
        double statusSize; // 0: no status line
        double titleSize;
        double titleTracking;
        double detailSize;
        int detailLines;
        double hintSize;
        int hintLines;
        double transportSpacing;
        double toggleDisc;
        double toggleGlyph;
        double otherDisc;
        double otherGlyph;
    };
    static Metrics metrics(platform::widgets::WidgetFamily family);
    // The line under the title: the reading's detail unless it only repeats the state, or the hint.
    static QString detailText(const std::optional<InstrumentReading>& reading, platform::widgets::WidgetFamily family);
    // The header's player name, shown on medium and large only.
    static std::optional<QString> playerName(const VeskEntry& entry, platform::widgets::WidgetFamily family);
    // "Muted", the whole percent, or "Volume".
    static QString level(const AudioState& sound);

    WidgetRecordPlayer(const FaceSources& sources, QWidget* parent = nullptr);

    void show(const VeskEntry& entry, platform::widgets::WidgetFamily family, const WidgetLook& look);

    const VinylArtworkView& record() const { return *m_record; }
    const MusicWidgetPlayhead& playhead() const { return *m_playhead; }
    const FittedLabel& title() const { return *m_title; }
    // The detail or hint under the title; empty text when none is shown.
    const FittedLabel& detail() const { return *m_detail; }
    const FittedLabel& playerLabel() const { return *m_player; }
    bool showsStatus() const { return m_status; }
    const FittedLabel& levelLabel() const { return *m_level; }
    // The transport buttons shown, left to right.
    std::vector<WidgetGlyphButton*> transport() const;
    std::vector<WidgetGlyphButton*> volume() const;

signals:
    void intentRequested(const platform::ipc::IntentRequest& intent, QAbstractButton* button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::optional<VeskEntry> m_entry;
    platform::widgets::WidgetFamily m_family = platform::widgets::WidgetFamily::small;
    WidgetLook m_look;
    std::size_t m_transportShown = 0;
    bool m_status = false;
    bool m_strip = false;

    FacePiece* m_header;
    FittedLabel* m_player;
    VinylArtworkView* m_record;
    FacePiece* m_statusLine;
    std::array<FittedLabel*, 3> m_titles{};
    std::array<FittedLabel*, 3> m_details{};
    std::array<FittedLabel*, 3> m_hints{};
    FittedLabel* m_title;  // the family's, as shown
    FittedLabel* m_detail; // the family's detail or hint
    MusicWidgetPlayhead* m_playhead;
    std::array<WidgetGlyphButton*, 5> m_transport;
    FacePiece* m_stripGround;
    FittedLabel* m_output;
    FittedLabel* m_level;
    std::array<WidgetGlyphButton*, 3> m_volume;
};

} // namespace vesk
