/*
 * Fills a calendar face's labels and drawn pieces from an entry and lays out those its family
 * uses. The constructor makes the children for all three families and hides them. Each show sets
 * their texts, colours and drawings, rebuilds the grid, and then calls place, which hides the
 * children again and hands stackItems a list of heights with callbacks that put the pieces at a
 * given y. The order matters, since place measures the labels and reads the grid that show has
 * just set.
 */
#include "widget/CompanionFace.h"

#include "shared/TileDates.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Symbols.h"
#include "widget/FacePiece.h"
#include "widget/FaceStack.h"
#include "widget/FaceText.h"
#include "widget/WidgetHeader.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

using platform::widgets::WidgetFamily;

namespace {

// A reading whose value is exactly this dash counts as missing, and its detail is shown instead.
const QString dash = QStringLiteral("\u2014");
// Sizes both the events text and the symbol beside it, so the two grow together.
constexpr double eventsSize = 12;

TextStyle eventsStyle()
{
    return TextStyle{eventsSize, QFont::Medium, Fonts::Design::standard, 0, 0.8};
}

} // namespace

QString CompanionFace::readingLine(const InstrumentReading& reading)
{
    return reading.value == dash ? reading.detail : reading.value;
}

// A value of "3" gives "3 today", while a dash gives the detail as it stands, without the suffix.
QString CompanionFace::attendance(const InstrumentReading& reading)
{
    return reading.value == dash ? reading.detail : reading.value + QStringLiteral(" today");
}

// Each child has the face as its parent, which deletes it; the plain pointers own nothing.
CompanionFace::CompanionFace(Module module, std::function<CalendarContext()> calendar, QWidget* parent)
    : StackedFace(std::move(calendar), parent),
      m_module(module),
      m_weekday(new FittedLabel({}, TextStyle{11, QFont::DemiBold, Fonts::Design::standard, 0, 1}, 1, this)),
      m_smallDay(new FittedLabel({}, TextStyle{46, QFont::Medium, Fonts::Design::rounded, -2, 1}, 1, this)),
      m_reading(new FittedLabel({}, TextStyle{11, QFont::Medium, Fonts::Design::standard, 0, 0.7}, 1, this)),
      m_monthLine(new FittedLabel({}, TextStyle{11, QFont::DemiBold, Fonts::Design::standard, 0, 1}, 1, this)),
      m_mediumDay(new FittedLabel({}, TextStyle{40, QFont::Medium, Fonts::Design::rounded, -2, 1}, 1, this)),
      m_divider(new FacePiece(QStringLiteral("widget-calendar-divider"), this)),
      m_monthTitle(new FittedLabel({}, TextStyle{26, QFont::DemiBold, Fonts::Design::standard, -0.9, 1}, 1, this)),
      m_gridPiece(new FacePiece(QStringLiteral("widget-calendar-grid"), this)),
      m_eventsSymbol(new FacePiece(QStringLiteral("widget-calendar-events-symbol"), this)),
      m_events(new FittedLabel({}, eventsStyle(), 1, this))
{
    setObjectName(QStringLiteral("widget-calendar"));
    m_weekday->setObjectName(QStringLiteral("widget-calendar-weekday"));
    m_smallDay->setObjectName(QStringLiteral("widget-calendar-day"));
    m_reading->setObjectName(QStringLiteral("widget-calendar-reading"));
    m_monthLine->setObjectName(QStringLiteral("widget-calendar-month"));
    // Shares its name with the small family's figure, so a search by name can find the hidden one;
    // dayFigure picks by family.
    m_mediumDay->setObjectName(QStringLiteral("widget-calendar-day"));
    m_monthTitle->setObjectName(QStringLiteral("widget-calendar-title"));
    m_events->setObjectName(QStringLiteral("widget-calendar-events"));
    // Hidden explicitly, because Qt would otherwise show the children along with the face before
    // any entry has placed them.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
}

// The large family also gets the medium figure here, though place does not put it on that face.
const FittedLabel& CompanionFace::dayFigure() const
{
    return m_family == WidgetFamily::small ? *m_smallDay : *m_mediumDay;
}

QRect CompanionFace::gridRect() const
{
    return m_gridPiece->geometry();
}

void CompanionFace::show(
    const platform::widgets::TimelineEntry& entry, const platform::widgets::WidgetEnvironment& environment)
{
    const VeskEntry* vesk = keep(entry, environment);
    // Without an entry nothing below runs, so the labels keep their former texts.
    if (!vesk)
        return;
    // Read once, so that all the texts and the grid of one entry agree on the zone and the day.
    const CalendarContext calendar = m_calendar();
    const WidgetLook look = m_look;
    const Date date = vesk->date;
    const InstrumentReading reading = vesk->reading(Module::calendar, calendar);

    showHeader(WidgetHeader{QStringLiteral("Calendar"), QStringLiteral("calendar")});

    m_weekday->setText(TileDates::format(date, "EEEE", calendar));
    m_weekday->setColor(look.secondary());
    const QString day = TileDates::format(date, "d", calendar);
    // Both figures are filled whatever the family, and place then puts at most one of them.
    for (FittedLabel* figure : {m_smallDay, m_mediumDay}) {
        figure->setText(day);
        figure->setColor(look.primary());
    }
    m_reading->setText(readingLine(reading));
    m_reading->setColor(look.primary());
    m_monthLine->setText(TileDates::format(date, "MMM", calendar));
    m_monthLine->setColor(look.secondary());
    m_monthTitle->setText(TileDates::format(date, "MMMMy", calendar));
    m_monthTitle->setColor(look.primary());
    const QColor line = look.palette().line();
    m_divider->setDrawing([line](QPainter& p, const QRectF& r) { p.fillRect(r, line); });

    // Small has no grid, so an earlier one is dropped. Medium and large must have one before place
    // runs, as it reads the grid's height unchecked.
    m_grid.reset();
    if (m_family != WidgetFamily::small) {
        m_grid = CalendarGrid::make(calendar.day(date), m_family == WidgetFamily::large, calendar);
        // The drawing runs at later paints, so it holds its own copies of the grid and the look
        // and does not depend on m_grid, which the next show resets.
        const CalendarGrid grid = *m_grid;
        m_gridPiece->setDrawing([grid, look](QPainter& p, const QRectF& r) { grid.paint(p, r, look); });
        m_gridPiece->setAccessibleName(TileDates::format(date, "yMMMMEEEEd", calendar));
    }
    m_events->setText(attendance(reading));
    m_events->setColor(look.primary());
    const QColor ink = look.primary();
    m_eventsSymbol->setDrawing([ink](QPainter& p, const QRectF& r) {
        Symbols::draw(p, QStringLiteral("calendar.badge.clock"), r, ink, QFont::Medium);
    });
    setAccessibleName(QStringLiteral("Calendar, ") + TileDates::format(date, "yMMMMEEEEd", calendar)
        + QStringLiteral(", ") + attendance(reading));
    place();
    update();
}

void CompanionFace::place()
{
    hideChildren();
    // As a QRectF its right and bottom are the true edges, where a QRect's lie one less.
    const QRectF r = QRectF(contentsRect());
    const auto height = [](const FittedLabel* label) { return double(label->sizeHint().height()); };
    std::vector<std::optional<StackItem>> face;
    face.push_back(headerItem());

    const auto eventsLine = [&] {
        const double side = Symbols::side(eventsSize);
        const double h = std::max(side, height(m_events));
        // Captures by copy, since side and h are gone once eventsLine returns. The taller of
        // symbol and text sets the line's height and the other is centred in it: a symbol of 14
        // beside a text of 16 sits 1 lower.
        return StackItem{h, [=, this](double y) {
                             put(m_eventsSymbol, QRectF(r.left(), y + (h - side) / 2, side, side));
                             put(m_events,
                                 QRectF(r.left() + side + 6, y + (h - height(m_events)) / 2,
                                     std::max(0.0, r.width() - side - 6), height(m_events)));
                         }};
    };
    switch (m_family) {
    case WidgetFamily::small: {
        face.push_back(std::nullopt);
        // The three lines form one item, so they follow each other without a gap.
        const double h = height(m_weekday) + height(m_smallDay) + height(m_reading);
        face.push_back(StackItem{h, [=, this](double y) {
                                     double top = y;
                                     for (FittedLabel* label : {m_weekday, m_smallDay, m_reading}) {
                                         // A label wider than the face is held to its width, and a
                                         // narrower one is centred: 60 in 130 starts 35 from the
                                         // left.
                                         const double w = std::min(double(label->sizeHint().width()), r.width());
                                         put(label, QRectF(r.center().x() - w / 2, top, w, height(label)));
                                         top += height(label);
                                     }
                                 }});
        face.push_back(std::nullopt);
        break;
    }
    case WidgetFamily::medium: {
        face.push_back(std::nullopt);
        const double column = height(m_monthLine) + height(m_mediumDay);
        const double columnWidth = std::max(m_monthLine->sizeHint().width(), m_mediumDay->sizeHint().width());
        const double gridHeight = m_grid->height();
        // The row is as high as its tallest part, at least the divider's 43, and each part is
        // centred in it. A column of 60 beside a grid of 50 gives 60, with the grid 5 down and the
        // divider 8.5 down.
        const double h = std::max({column, 43.0, gridHeight});
        face.push_back(StackItem{
            h, [=, this](double y) {
                put(m_monthLine, QRectF(r.left(), y + (h - column) / 2, columnWidth, height(m_monthLine)));
                put(m_mediumDay,
                    QRectF(r.left(), y + (h - column) / 2 + height(m_monthLine), columnWidth, height(m_mediumDay)));
                const double divider = r.left() + columnWidth + 12;
                put(m_divider, QRectF(divider, y + (h - 43) / 2, 1, 43));
                // The divider is 1 wide with 12 on either side, so a column of 50 puts it at 62
                // and the grid at 75. The grid takes what is left, down to 0 on a narrow face.
                const double left = divider + 1 + 12;
                put(m_gridPiece, QRectF(left, y + (h - gridHeight) / 2, std::max(0.0, r.right() - left), gridHeight));
            }});
        face.push_back(std::nullopt);
        face.push_back(eventsLine());
        break;
    }
    case WidgetFamily::large: {
        face.push_back(StackItem{height(m_monthTitle),
            [=, this](double y) { put(m_monthTitle, QRectF(r.left(), y, r.width(), height(m_monthTitle))); }});
        face.push_back(std::nullopt);
        const double gridHeight = m_grid->height();
        face.push_back(StackItem{
            gridHeight, [=, this](double y) { put(m_gridPiece, QRectF(r.left(), y, r.width(), gridHeight)); }});
        face.push_back(std::nullopt);
        face.push_back(StackItem{1, [=, this](double y) { put(m_divider, QRectF(r.left(), y, r.width(), 1)); }});
        face.push_back(eventsLine());
        break;
    }
    }
    stackItems(r, m_family == WidgetFamily::small ? 2 : 7, face);
}

} // namespace vesk
