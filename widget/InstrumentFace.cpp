/*
 * Shows one module's reading as a dial with texts, a gauge and optional buttons. Each new entry is
 * turned into a reading and then a plan, which says what appears for the family; show fills the
 * child widgets from both, and place measures and positions those the plan calls for. The children
 * are created once and reused, so the plan and the contents must be updated before placing. Layout
 * is built as lists of stack items whose callbacks run once their tops are known.
 */
#include "widget/InstrumentFace.h"

#include "app/intents/RefreshPerformanceWidget.h"
#include "shared/TileDates.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Symbols.h"
#include "widget/FacePiece.h"
#include "widget/FaceStack.h"
#include "widget/FaceText.h"
#include "widget/GPUActivityPixels.h"
#include "widget/GaugeStrip.h"
#include "widget/SoundWidgetControls.h"
#include "widget/WidgetDial.h"
#include "widget/WidgetHeader.h"
#include "widget/WidgetIntentButton.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

using platform::widgets::WidgetFamily;

namespace {

constexpr double routeSymbolSize = 11;
const QString routeSymbol = QStringLiteral("point.3.connected.trianglepath.dotted");

// Matches the two enums by their raw text, so a module has a kind only where the texts agree. The
// result also decides whether the face offers a time and refresh row.
std::optional<WidgetPerformanceKind> performanceKind(Module module)
{
    return fromRawText<WidgetPerformanceKind>(rawText(module));
}

TextStyle routeStyle()
{
    return TextStyle{11, QFont::Medium, Fonts::Design::standard, 0, 1};
}

double lineHeight(const FittedLabel& label)
{
    return label.sizeHint().height();
}

} // namespace

// Depends on its arguments alone, so the choice of pieces can be checked without a widget. The
// conditions here also guarantee what place relies on, such as sound being present wherever
// controls are planned.
InstrumentFace::Plan InstrumentFace::plan(
    Module module, WidgetFamily family, const VeskEntry& entry, const InstrumentReading& reading)
{
    using Row = Plan::Row;
    using Extra = Plan::Extra;
    using Indicator = Plan::Indicator;
    // An audio entry without sound gets no controls and falls through to the other choices below.
    const bool sound = module == Module::audio && entry.sound.has_value();
    const bool performance = performanceKind(module).has_value();
    // Sound controls come first, then the refresh row, and the footer serves whatever is left.
    const Row controlsOrTimestamp = sound ? Row::controls : performance ? Row::timeAndRefresh : Row::footer;

    Plan plan;
    switch (family) {
    case WidgetFamily::small:
        // The dial gives up 8 points, from 79 to 71, where a bottom row takes the caption's place.
        plan.dial = (module == Module::audio || performance) ? 71 : 79;
        plan.caption = !(module == Module::audio || performance);
        plan.bottom = plan.caption ? Row::none : controlsOrTimestamp;
        // Small returns here, so headline, indicator and extra keep their empty defaults.
        return plan;
    case WidgetFamily::medium:
        plan.dial = 96;
        break;
    case WidgetFamily::large:
        plan.dial = 145;
        plan.bottom = controlsOrTimestamp;
        break;
    }
    plan.headline = true;
    // Network shows its detail as a route line whether or not there is a fraction, because its
    // headline is already taken by the value. Audio gets no indicator, and the others need a
    // fraction to draw one.
    if (module == Module::network)
        plan.indicator = Indicator::routeLabel;
    else if (module != Module::audio && reading.fraction)
        plan.indicator = module == Module::gpu ? Indicator::pixels
            : module == Module::power          ? Indicator::batteryStrip
                                               : Indicator::strip;
    const bool large = family == WidgetFamily::large;
    // Order matters: sound wins over notes, and large always takes the notes branch otherwise,
    // even with no notes. Medium has no bottom row, so it offers the controls or the refresh row
    // here, the latter only if there is no note to show.
    if (sound)
        plan.extra = large ? Extra::outputStatus : Extra::controls;
    else if (large)
        plan.extra = Extra::notes;
    else if (!reading.notes.empty())
        plan.extra = Extra::firstNote;
    else if (performance)
        plan.extra = Extra::timeAndRefresh;
    return plan;
}

QString InstrumentFace::headlineText(Module module, const InstrumentReading& reading)
{
    return module == Module::network ? reading.value : reading.detail;
}

QString InstrumentFace::outputStatus(const AudioState& sound)
{
    // An unknown mute state counts as not muted, so the text then depends on whether the volume is
    // adjustable.
    if (sound.muted.value_or(false))
        return QStringLiteral("Output muted");
    return sound.adjustable ? QStringLiteral("Output volume") : QStringLiteral("Fixed output");
}

// Builds every piece any family can need, with this face as parent and therefore owner. Two
// headline labels exist because medium and large use different type sizes; place picks one of
// them.
InstrumentFace::InstrumentFace(Module module, std::function<CalendarContext()> calendar, QWidget* parent)
    : StackedFace(std::move(calendar), parent),
      m_module(module),
      m_dial(new FacePiece(QStringLiteral("widget-dial"), this)),
      m_caption(new FittedLabel({}, TextStyle{11, QFont::Medium, Fonts::Design::standard, 0, 0.72}, 1, this)),
      m_headlineMedium(
          new FittedLabel({}, TextStyle{17, QFont::DemiBold, Fonts::Design::standard, -0.5, 0.7}, 2, this)),
      m_headlineLarge(new FittedLabel({}, TextStyle{22, QFont::DemiBold, Fonts::Design::standard, -0.5, 0.7}, 2, this)),
      m_indicator(new FacePiece(QStringLiteral("widget-indicator"), this)),
      m_notes{new FittedLabel({}, FaceText::caption(), 1, this), new FittedLabel({}, FaceText::caption(), 1, this)},
      m_status(new FittedLabel({}, FaceText::caption(), 1, this)),
      m_controls(new SoundWidgetControls(this)),
      m_time(new FittedLabel({}, FaceText::caption2(), 1, this)),
      m_refresh(new WidgetIntentButton(QStringLiteral("widget-refresh"), this)),
      m_footer(new FittedLabel({}, FaceText::caption2(), 1, this))
{
    setObjectName(QStringLiteral("widget-") + rawText(module));
    m_caption->setObjectName(QStringLiteral("widget-caption"));
    m_headlineMedium->setObjectName(QStringLiteral("widget-headline"));
    m_headlineLarge->setObjectName(QStringLiteral("widget-headline-large"));
    m_notes[0]->setObjectName(QStringLiteral("widget-note-1"));
    m_notes[1]->setObjectName(QStringLiteral("widget-note-2"));
    m_status->setObjectName(QStringLiteral("widget-output-status"));
    m_time->setObjectName(QStringLiteral("widget-time"));
    m_footer->setObjectName(QStringLiteral("widget-footer"));
    // Pieces start hidden, since none has contents or a position before the first entry is shown.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
    // Both kinds of button pass their requests on through the face's own signal, so a listener
    // needs to connect only to the face.
    connect(m_controls, &SoundWidgetControls::intentRequested, this, &WidgetContent::intentRequested);
    connect(m_refresh, &WidgetIntentButton::intentRequested, this, &WidgetContent::intentRequested);
}

InstrumentFace::~InstrumentFace() = default;

void InstrumentFace::show(
    const platform::widgets::TimelineEntry& entry, const platform::widgets::WidgetEnvironment& environment)
{
    // Everything below dereferences the stored entry, so it must not run unless keep has returned
    // true.
    if (!keep(entry, environment))
        return;
    const CalendarContext calendar = m_calendar();
    m_reading = m_entry->reading(m_module, calendar);
    m_plan = plan(m_module, m_family, *m_entry, m_reading);

    // The drawing callbacks below run later, at paint time, so each captures its own copy of the
    // look.
    const WidgetLook look = m_look;
    showHeader(WidgetHeader{title(m_module), icon(m_module)});
    const WidgetDial dial{m_module, m_reading, m_plan.dial};
    m_dial->setDrawing([dial, look](QPainter& p, const QRectF&) { dial.paint(p, look); });

    const QString headline = headlineText(m_module, m_reading);
    m_caption->setText(headline);
    m_caption->setColor(look.foreground);
    // Both sizes are filled, so place can choose by family without touching the text.
    for (FittedLabel* label : {m_headlineMedium, m_headlineLarge}) {
        label->setText(headline);
        label->setColor(look.foreground);
    }

    // The fallback of 0 never reaches a gauge, because the plan selects strips and pixels only
    // when a fraction exists.
    const double fraction = m_reading.fraction.value_or(0);
    switch (m_plan.indicator) {
    case Plan::Indicator::none:
        // Replaces the drawing left by an earlier entry.
        m_indicator->setDrawing({});
        break;
    case Plan::Indicator::routeLabel: {
        const QString detail = m_reading.detail;
        m_indicator->setDrawing([detail, look](QPainter& p, const QRectF& r) {
            // The symbol is centred on the row and the text starts 4 points after it. In a row too
            // narrow for both, the text width is held at 0 instead of turning negative.
            const double side = Symbols::side(routeSymbolSize);
            const QRectF symbol(r.left(), r.center().y() - side / 2, side, side);
            Symbols::draw(p, routeSymbol, symbol, look.secondary(), QFont::Medium);
            const QRectF text(symbol.right() + 4, r.top(), std::max(0.0, r.right() - symbol.right() - 4), r.height());
            FittedText(detail, routeStyle()).draw(p, text, look.secondary(), Qt::AlignLeft | Qt::AlignVCenter);
        });
        break;
    }
    case Plan::Indicator::batteryStrip:
    case Plan::Indicator::strip: {
        const GaugeStrip strip{fraction, m_plan.indicator == Plan::Indicator::batteryStrip};
        m_indicator->setDrawing([strip, look](QPainter& p, const QRectF& r) { strip.paint(p, r, look); });
        break;
    }
    case Plan::Indicator::pixels: {
        const GPUActivityPixels pixels{fraction};
        m_indicator->setDrawing([pixels, look](QPainter& p, const QRectF& r) { pixels.paint(p, r, look); });
        break;
    }
    }

    for (int i = 0; i < 2; ++i) {
        // A label without a matching note is emptied, so a note from the previous reading does not
        // linger.
        m_notes[i]->setText(std::size_t(i) < m_reading.notes.size() ? m_reading.notes[std::size_t(i)] : QString());
        m_notes[i]->setColor(look.secondary());
    }
    // Without sound these two keep their old contents, which is harmless to the layout because the
    // plan then uses neither.
    if (m_entry->sound) {
        m_status->setText(outputStatus(*m_entry->sound));
        m_controls->setSound(*m_entry->sound, look);
    }
    m_status->setColor(look.secondary());
    m_time->setText(m_entry->isGallery ? QStringLiteral("Preview") : TileDates::format(m_entry->date, "jmm", calendar));
    m_time->setColor(look.secondary());
    // The button is configured only for modules with a performance kind, the same test the plan
    // uses before giving it a row.
    if (const auto kind = performanceKind(m_module))
        m_refresh->set(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh ") + title(m_module),
            {RefreshPerformanceWidget::name, RefreshPerformanceWidget(*kind).args()}, look);
    m_footer->setText(m_entry->footer(calendar));
    m_footer->setColor(look.secondary());

    setAccessibleName(
        title(m_module) + QStringLiteral(", ") + m_reading.value + QStringLiteral(", ") + m_reading.detail);
    // Comes after all texts and the sound are set, because the layout is measured from the labels'
    // and buttons' current size hints.
    place();
    update();
}

// Rebuilds the whole layout from the current plan and contents rectangle. Hiding all children
// first means that a piece the new plan leaves out does not stay visible from the last one.
void InstrumentFace::place()
{
    using Extra = Plan::Extra;
    using Row = Plan::Row;
    hideChildren();
    const QRectF r = QRectF(contentsRect());
    const bool small = m_family == WidgetFamily::small;
    const bool large = m_family == WidgetFamily::large;
    // A row of the time and the refresh button across `width`.
    const double timeRow = std::max(double(m_refresh->sizeHint().height()), lineHeight(*m_time));
    const auto putTimeRow = [&](double x, double y, double width) {
        const QSize button = m_refresh->sizeHint();
        // The time gets the width left of the button less a gap of 5, while the button is held to
        // the right end.
        put(m_time,
            QRectF(x, y + (timeRow - lineHeight(*m_time)) / 2, std::max(0.0, width - button.width() - 5),
                lineHeight(*m_time)));
        put(m_refresh, QRectF(QPointF(x + width - button.width(), y + (timeRow - button.height()) / 2), button));
    };
    const auto putControls = [&](double x, double y, double width, bool centred) {
        const QSize size = m_controls->sizeHint();
        put(m_controls, QRectF(QPointF(centred ? x + (width - size.width()) / 2 : x, y), size));
    };

    // The reading column of medium and large, `width` wide.
    const auto details = [&](double x, double width) {
        // Only collects items here; nothing moves until stackItems calls them back. The time row
        // callback refers to locals of place through putTimeRow, so these items must be used
        // before place returns.
        std::vector<std::optional<StackItem>> items;
        FittedLabel* headline = large ? m_headlineLarge : m_headlineMedium;
        // The headline may wrap, so its height depends on the width. Measuring and placing both
        // use the width cut to whole points, which keeps the reserved height equal to the one
        // applied.
        items.push_back(StackItem{double(headline->heightForWidth(int(width))),
            [=, this](double y) { put(headline, QRectF(x, y, width, headline->heightForWidth(int(width)))); }});
        double indicator = 0;
        switch (m_plan.indicator) {
        case Plan::Indicator::none:
            break;
        case Plan::Indicator::routeLabel:
            indicator = std::max(Symbols::side(routeSymbolSize), FittedText(m_reading.detail, routeStyle()).height());
            break;
        case Plan::Indicator::batteryStrip:
        case Plan::Indicator::strip:
            // Only the height is wanted, and it depends on the battery form, so the fraction can
            // be 0.
            indicator = GaugeStrip{0, m_plan.indicator == Plan::Indicator::batteryStrip}.height();
            break;
        case Plan::Indicator::pixels:
            indicator = GPUActivityPixels::height;
            break;
        }
        // With no indicator the item is left out altogether; a zero-height item would still cost
        // one spacing.
        if (indicator > 0) {
            // Pixels have a fixed width, the route line takes the whole column, and strips take
            // the column up to their maximum.
            const double w = m_plan.indicator == Plan::Indicator::pixels ? GPUActivityPixels::width
                : m_plan.indicator == Plan::Indicator::routeLabel        ? width
                                                                         : GaugeStrip::width(width);
            items.push_back(
                StackItem{indicator, [=, this](double y) { put(m_indicator, QRectF(x, y, w, indicator)); }});
        }
        const auto line = [&](FittedLabel* label) {
            items.push_back(StackItem{
                lineHeight(*label), [=, this](double y) { put(label, QRectF(x, y, width, lineHeight(*label))); }});
        };
        switch (m_plan.extra) {
        case Extra::none:
            break;
        case Extra::controls:
            items.push_back(StackItem{
                double(m_controls->sizeHint().height()), [=, this](double y) { putControls(x, y, width, false); }});
            break;
        case Extra::outputStatus:
            line(m_status);
            break;
        case Extra::notes:
            // There are two note labels, so further notes are not shown.
            for (std::size_t i = 0; i < std::min<std::size_t>(2, m_reading.notes.size()); ++i)
                line(m_notes[i]);
            break;
        case Extra::firstNote:
            // The plan chooses this only when the reading has at least one note.
            line(m_notes[0]);
            break;
        case Extra::timeAndRefresh:
            items.push_back(StackItem{timeRow, [=, this](double y) { putTimeRow(x, y, width); }});
            break;
        }
        return items;
    };
    const double detailSpacing = large ? 8 : 5;

    std::vector<std::optional<StackItem>> face;
    face.push_back(headerItem());
    // This space and the one before the bottom row share the spare height, which centres the body
    // between header and bottom.
    face.push_back(std::nullopt);
    const double d = m_plan.dial;
    const auto putDial = [&](double x, double y) { put(m_dial, QRectF(x, y, d, d)); };
    switch (m_family) {
    case WidgetFamily::small: {
        const double caption = m_plan.caption ? 4 + lineHeight(*m_caption) : 0;
        // Dial and caption form a single item, so the 4 points between them stay fixed while the
        // flexible spaces grow.
        face.push_back(
            StackItem{d + caption, [=, this](double y) {
                          putDial(r.center().x() - d / 2, y);
                          if (m_plan.caption) {
                              // A caption wider than the face is limited to the face's width; a
                              // shorter one is centred at its natural width.
                              const double w = std::min(double(m_caption->sizeHint().width()), r.width());
                              put(m_caption, QRectF(r.center().x() - w / 2, y + d + 4, w, lineHeight(*m_caption)));
                          }
                      }});
        break;
    }
    case WidgetFamily::medium: {
        const double x = r.left() + d + 14;
        const double width = std::max(0.0, r.right() - x);
        const auto column = details(x, width);
        const double columnHeight = stackHeight(detailSpacing, column);
        // Dial and column are centred against each other: beside a dial of 96, a column of 60
        // starts 18 points lower. The rectangle given to the column is exactly its own height, so
        // nothing is left to spread.
        const double height = std::max(d, columnHeight);
        face.push_back(StackItem{height, [=, this](double y) {
                                     putDial(r.left(), y + (height - d) / 2);
                                     stackItems(QRectF(x, y + (height - columnHeight) / 2, width, columnHeight),
                                         detailSpacing, column);
                                 }});
        break;
    }
    case WidgetFamily::large: {
        face.push_back(StackItem{d, [=, this](double y) { putDial(r.center().x() - d / 2, y); }});
        // Large alone has a third flexible space, parting the dial from the reading below it.
        face.push_back(std::nullopt);
        const auto column = details(r.left(), r.width());
        const double columnHeight = stackHeight(detailSpacing, column);
        face.push_back(StackItem{columnHeight,
            [=, this](double y) { stackItems(QRectF(r.left(), y, r.width(), columnHeight), detailSpacing, column); }});
        break;
    }
    }
    face.push_back(std::nullopt);
    // Added after the last flexible space, so the row rests on the bottom edge whenever the
    // contents fit.
    switch (m_plan.bottom) {
    case Row::none:
        break;
    case Row::controls:
        face.push_back(StackItem{double(m_controls->sizeHint().height()),
            [=, this](double y) { putControls(r.left(), y, r.width(), true); }});
        break;
    case Row::timeAndRefresh:
        face.push_back(StackItem{timeRow, [=, this](double y) { putTimeRow(r.left(), y, r.width()); }});
        break;
    case Row::footer:
        face.push_back(StackItem{lineHeight(*m_footer),
            [=, this](double y) { put(m_footer, QRectF(r.left(), y, r.width(), lineHeight(*m_footer))); }});
        break;
    }
    // Runs the callbacks collected above, including the nested stack of the reading column.
    stackItems(r, small ? 2 : 8, face);
}

} // namespace vesk
