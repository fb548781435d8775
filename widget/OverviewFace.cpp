/*
 * Shows a header, up to four instrument tiles or a hint in their place, and a footer where the
 * family has one. `show` fills the children from the entry and then calls `place`, which hides
 * them all and puts back those needed, as a stack of items of known height. `layout` and the size
 * functions are static and depend only on family, count and area, so `place` can ask for the
 * grid's height first and for its final positions once the stack gives a y. Each tile arranges its
 * own dial and labels inside the rectangle it gets.
 */
#include "widget/OverviewFace.h"

#include "shared/design/FittedLabel.h"
#include "widget/FacePiece.h"
#include "widget/FaceStack.h"
#include "widget/FaceText.h"
#include "widget/WidgetDial.h"
#include "widget/WidgetHeader.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

using platform::widgets::WidgetFamily;

namespace {

const QString emptyText = QStringLiteral("Edit this widget to choose your instruments.");
constexpr int emptyLines = 3;

TextStyle titleStyle(WidgetFamily family)
{
    return TextStyle{family == WidgetFamily::small ? 9.5 : 11.5, QFont::DemiBold, Fonts::Design::standard, 0, 1};
}

TextStyle detailStyle()
{
    return TextStyle{10, QFont::Normal, Fonts::Design::standard, 0, 0.8};
}

double tileSpacing(WidgetFamily family)
{
    return family == WidgetFamily::small ? 2 : 4;
}

double lineHeight(const TextStyle& style)
{
    // Measured on a sample with an ascender and a descender and rounded up, so a line's height
    // does not depend on its text.
    return std::ceil(FittedText(QStringLiteral("Ag"), style).height());
}

} // namespace

double OverviewFace::dialSize(WidgetFamily family, std::size_t count)
{
    // More tiles mean smaller dials: on small, two get 51 each, three get 36. The return after the
    // switch serves a family value outside the three cases.
    switch (family) {
    case WidgetFamily::small:
        return count <= 2 ? 51 : 36;
    case WidgetFamily::medium:
        return count <= 3 ? 66 : 54;
    case WidgetFamily::large:
        return count <= 1 ? 139 : 78;
    }
    return 51;
}

double OverviewFace::tileHeight(WidgetFamily family, double dial)
{
    // Has to add up the same parts that `OverviewTile::place` stacks: dial, gap, title and, on
    // large, another gap and the detail. A change to one needs the same change in the other, or
    // the tile's text is cut off or leaves a gap.
    double height = dial + tileSpacing(family) + lineHeight(titleStyle(family));
    if (family == WidgetFamily::large)
        height += tileSpacing(family) + lineHeight(detailStyle());
    return height;
}

OverviewFace::Layout OverviewFace::layout(WidgetFamily family, std::size_t count, const QRectF& area)
{
    Layout layout;
    // Returns before the medium row divides by the count.
    if (count == 0)
        return layout;
    layout.dial = dialSize(family, count);
    const double height = tileHeight(family, layout.dial);
    if (family == WidgetFamily::medium) {
        constexpr double spacing = 3;
        layout.columns = int(count);
        // One row shares the width after the gaps are taken off: 300 wide with three tiles leaves
        // 294, so each is 98 wide and they start at 0, 101 and 202.
        const double width = (area.width() - spacing * double(count - 1)) / double(count);
        for (std::size_t i = 0; i < count; ++i)
            layout.tiles.emplace_back(area.left() + double(i) * (width + spacing), area.top(), width, height);
        return layout;
    }
    const bool small = family == WidgetFamily::small;
    const double across = small ? 4 : 10;
    const double down = small ? 4 : 9;
    // A lone module takes the full width; from two on the grid has two columns, also when the last
    // row is not full.
    layout.columns = count == 1 ? 1 : 2;
    const double width = (area.width() - across * (layout.columns - 1)) / layout.columns;
    // Each pass lays out one row. With three modules the first pass places tiles 0 and 1, the
    // second starts at 2, one tile height and gap lower, and places a single tile.
    for (std::size_t start = 0; start < count; start += std::size_t(layout.columns)) {
        const double y = area.top() + double(start / std::size_t(layout.columns)) * (height + down);
        const std::size_t end = std::min(count, start + std::size_t(layout.columns));
        for (std::size_t i = start; i < end; ++i)
            layout.tiles.emplace_back(area.left() + double(i - start) * (width + across), y, width, height);
        // The filler is one cell wide and 1 high, halfway down the empty cell. A single module has
        // one column and so gets none.
        if (layout.columns == 2 && end - start == 1)
            layout.filler = QRectF(area.left() + width + across, y + (height - 1) / 2, width, 1);
    }
    return layout;
}

QString OverviewFace::tileDetail(Module module, const InstrumentReading& reading)
{
    return module == Module::network ? reading.value : reading.detail;
}

OverviewFace::OverviewFace(std::function<CalendarContext()> calendar, QWidget* parent)
    : StackedFace(std::move(calendar), parent),
      m_empty(new FacePiece(QStringLiteral("widget-overview-empty"), this)),
      m_tiles{new OverviewTile(this), new OverviewTile(this), new OverviewTile(this), new OverviewTile(this)},
      m_footer(new FittedLabel({}, FaceText::caption2(), 1, this))
{
    setObjectName(QStringLiteral("widget-overview"));
    m_footer->setObjectName(QStringLiteral("widget-footer"));
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setObjectName(QStringLiteral("widget-overview-tile-%1").arg(i + 1));
    // Covers the base class's direct children too, so nothing shows before the first entry has
    // been placed.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
}

OverviewFace::~OverviewFace() = default;

void OverviewFace::show(
    const platform::widgets::TimelineEntry& entry, const platform::widgets::WidgetEnvironment& environment)
{
    // Stops before the entry is used, leaving the children with their earlier content.
    if (!keep(entry, environment))
        return;
    // Asked once, so the tiles and the footer are worked out for the same calendar.
    const CalendarContext calendar = m_calendar();

    // A local copy for the drawing functions, which run later at paint time and so hold the look
    // of the entry they were set for.
    const WidgetLook look = m_look;
    showHeader(WidgetHeader{QStringLiteral("Overview"), QStringLiteral("square.grid.2x2")});
    // Wraps at paint time to the piece's width with the same style and line limit that `place`
    // measures with; the two must stay alike for the text to fit its height.
    m_empty->setDrawing([look](QPainter& p, const QRectF& r) {
        const FittedText text(emptyText, FaceText::callout());
        const FittedText::Block block = text.block(r.width(), emptyLines);
        double y = r.top();
        for (const QString& line : block.lines) {
            FittedText(line, FaceText::callout())
                .draw(p, QRectF(r.left(), y, r.width(), block.lineHeight), look.foreground,
                    Qt::AlignHCenter | Qt::AlignVCenter);
            y += block.lineHeight;
        }
    });

    const auto& shown = m_entry->shown;
    const double dial = dialSize(m_family, shown.size());
    // Modules past the fourth get no tile. Tiles past the chosen ones keep their old content, as
    // `place` leaves them hidden.
    for (std::size_t i = 0; i < m_tiles.size() && i < shown.size(); ++i)
        m_tiles[i]->set(shown[i], m_entry->reading(shown[i], calendar), m_family, dial, look);
    m_footer->setText(m_entry->footer(calendar));
    m_footer->setColor(look.secondary());
    // Comes after the footer's text is set, since `place` takes the footer's height from its size
    // hint.
    place();
    update();
}

void OverviewFace::place()
{
    // Starting from all hidden keeps a tile of an earlier, longer choice from staying on the face.
    hideChildren();
    const QRectF r = QRectF(contentsRect());
    const std::size_t count = std::min(m_entry->shown.size(), m_tiles.size());

    std::vector<std::optional<StackItem>> face;
    face.push_back(headerItem());
    face.push_back(std::nullopt);
    if (count == 0) {
        // Clears the layout of an earlier entry, so `currentLayout` does not report tiles that are
        // gone.
        m_layout = {};
        const FittedText::Block block = FittedText(emptyText, FaceText::callout()).block(r.width(), emptyLines);
        const double height = std::ceil(block.height());
        face.push_back(
            StackItem{height, [=, this](double y) { put(m_empty, QRectF(r.left(), y, r.width(), height)); }});
    } else {
        // A trial layout at y 0, just for the height: the positions do not depend on the area's
        // height, so 0 will do, and the last tile's bottom is the height of the whole grid.
        // `back()` needs a tile, which a count above 0 ensures.
        const double height =
            OverviewFace::layout(m_family, count, QRectF(r.left(), 0, r.width(), 0)).tiles.back().bottom();
        face.push_back(StackItem{height, [=, this](double y) {
                                     // The final positions are known only here, once the stack has
                                     // given the grid its y; the item's height must be the one
                                     // from the trial layout.
                                     m_layout =
                                         OverviewFace::layout(m_family, count, QRectF(r.left(), y, r.width(), height));
                                     for (std::size_t i = 0; i < count; ++i)
                                         put(m_tiles[i], m_layout.tiles[i]);
                                 }});
    }
    face.push_back(std::nullopt);
    // Small has no footer, and its stack below uses a spacing of 2 instead of 7.
    if (m_family != WidgetFamily::small) {
        const double height = m_footer->sizeHint().height();
        face.push_back(
            StackItem{height, [=, this](double y) { put(m_footer, QRectF(r.left(), y, r.width(), height)); }});
    }
    stackItems(r, m_family == WidgetFamily::small ? 2 : 7, face);
}

// Both title labels are made up front, one for each text size; `place` shows the one for the
// family and hides the other.
OverviewTile::OverviewTile(QWidget* parent)
    : QWidget(parent),
      m_dial(new FacePiece(QStringLiteral("widget-overview-dial"), this)),
      m_title{new FittedLabel({}, titleStyle(WidgetFamily::small), 1, this),
          new FittedLabel({}, titleStyle(WidgetFamily::medium), 1, this)},
      m_detail(new FittedLabel({}, detailStyle(), 1, this))
{
    // Clicks go through to the face, whose link covers the whole widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title[0]->setObjectName(QStringLiteral("widget-overview-title"));
    m_title[1]->setObjectName(QStringLiteral("widget-overview-title"));
    m_detail->setObjectName(QStringLiteral("widget-overview-detail"));
}

void OverviewTile::set(
    Module module, const InstrumentReading& reading, WidgetFamily family, double dial, const WidgetLook& look)
{
    m_module = module;
    m_family = family;
    m_dialSide = dial;
    const WidgetDial piece{module, reading, dial};
    // The drawing function holds its own copies of the dial and the look, as it runs at later
    // paints.
    m_dial->setDrawing([piece, look](QPainter& p, const QRectF&) { piece.paint(p, look); });
    // Both labels get the text, so either is ready when the family changes and `title` can read
    // the first one.
    for (FittedLabel* label : m_title) {
        label->setText(vesk::title(module));
        label->setColor(look.foreground);
    }
    m_detail->setText(OverviewFace::tileDetail(module, reading));
    m_detail->setColor(look.secondary());
    setAccessibleName(
        vesk::title(module) + QStringLiteral(", ") + reading.value + QStringLiteral(", ") + reading.detail);
    // New text or a new dial side needs new positions even when the tile keeps its size and no
    // resize event comes.
    place();
}

QString OverviewTile::title() const
{
    return m_title[0]->text();
}

QString OverviewTile::detail() const
{
    return m_detail->text();
}

bool OverviewTile::showsDetail() const
{
    return m_family == WidgetFamily::large;
}

void OverviewTile::resizeEvent(QResizeEvent*)
{
    place();
}

void OverviewTile::place()
{
    const double w = width();
    const double spacing = tileSpacing(m_family);
    // Centred across the tile: a 36 dial in a width of 73 starts at 18.5, before `facePixels` is
    // applied.
    m_dial->setGeometry(facePixels(QRectF((w - m_dialSide) / 2, 0, m_dialSide, m_dialSide)));
    FittedLabel* title = m_title[m_family == WidgetFamily::small ? 0 : 1];
    m_title[m_family == WidgetFamily::small ? 1 : 0]->hide();
    const double titleHeight = lineHeight(title->style());
    // A short title keeps its own width and is centred; a long one is held to the tile's width.
    const double titleWidth = std::min(double(title->sizeHint().width()), w);
    title->setGeometry(facePixels(QRectF((w - titleWidth) / 2, m_dialSide + spacing, titleWidth, titleHeight)));
    title->show();
    // The label keeps its text on every family, so `detail` answers even where the line is hidden.
    m_detail->setVisible(showsDetail());
    if (showsDetail()) {
        const double detailWidth = std::min(double(m_detail->sizeHint().width()), w);
        // The top counts two gaps, one under the dial and one under the title: a dial of 78 on
        // large puts it at 86 plus the title's height.
        m_detail->setGeometry(facePixels(QRectF(
            (w - detailWidth) / 2, m_dialSide + 2 * spacing + titleHeight, detailWidth, lineHeight(detailStyle()))));
    }
}

} // namespace vesk
