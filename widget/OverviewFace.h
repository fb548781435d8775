#pragma once

#include "shared/CalendarContext.h"
#include "widget/VeskEntry.h"
#include "widget/StackedFace.h"
#include "widget/WidgetChassis.h"

#include <QRectF>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vesk {

class FacePiece;
class FittedLabel;
class OverviewTile;

// The overview widget's face: a header, one tile per chosen instrument (a dial with its title) in
// a row or a grid by family, and the snapshot footer. The whole widget opens the overview.
class OverviewFace final : public StackedFace {
    Q_OBJECT

public:
    // Where the tiles of `count` modules go in a content area.
    struct Layout {
        double dial = 0;
        int columns = 0;
        std::vector<QRectF> tiles;
        std::optional<QRectF> filler; // beside a lone last tile of a two-column grid
    };
    static double dialSize(platform::widgets::WidgetFamily family, std::size_t count);
    static double tileHeight(platform::widgets::WidgetFamily family, double dial);
    // Lays the tiles out in `area`, their tops at its top.
    static Layout layout(platform::widgets::WidgetFamily family, std::size_t count, const QRectF& area);
    // The tile's text under its dial on large: the network's value, every other detail.
    static QString tileDetail(Module module, const InstrumentReading& reading);

    explicit OverviewFace(
        std::function<CalendarContext()> calendar = &CalendarContext::current, QWidget* parent = nullptr);
    ~OverviewFace() override;

    void show(const platform::widgets::TimelineEntry& entry,
        const platform::widgets::WidgetEnvironment& environment) override;
    std::optional<QUrl> url() const override { return link(Module::overview); }

    const Layout& currentLayout() const { return m_layout; }
    const OverviewTile& tile(std::size_t index) const { return *m_tiles[index]; }

private:
    void place() override;

    Layout m_layout;

    FacePiece* m_empty;
    std::array<OverviewTile*, 4> m_tiles;
    FittedLabel* m_footer;
};

// One instrument of the overview: its dial, its title and, on large, a detail line. Read out as
// one element: title, value and detail.
class OverviewTile final : public QWidget {
    Q_OBJECT

public:
    explicit OverviewTile(QWidget* parent = nullptr);

    void set(Module module, const InstrumentReading& reading, platform::widgets::WidgetFamily family, double dial,
        const WidgetLook& look);

    Module module() const { return m_module; }
    double dial() const { return m_dialSide; }
    QString title() const;
    QString detail() const;
    bool showsDetail() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    Module m_module = Module::audio;
    platform::widgets::WidgetFamily m_family = platform::widgets::WidgetFamily::small;
    double m_dialSide = 0;
    FacePiece* m_dial;
    FittedLabel* m_title[2]; // small, then medium and large
    FittedLabel* m_detail;
};

} // namespace vesk
