/*
 * Shows the weather on one of three stacked faces: the forecast, a waiting face while a chosen
 * city has no report, and a city picker. The faces are built once in the constructor; after that
 * the service's change signals lead to follow(), which picks the face from the service's state and
 * m_choosing and refills that face alone. Clicks and typing go the other way, as calls on the
 * service, and their effects come back through the signals. m_choosing is the one part of the
 * choice held here: it keeps the picker open over a city that is already set.
 */
#include "app/services/weather/WeatherTile.h"

#include "shared/TileDates.h"
#include "shared/design/BareLayouts.h"
#include "shared/design/FittedLabel.h"
#include "app/services/weather/WeatherService.h"
#include "app/services/weather/WeatherSymbol.h"
#include "shared/CalendarContext.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Point sizes of the forecast face by form: full, compact, dense.
struct Sizes {
    double symbol, temperature, title, city, hour, hourSymbol, hourTemperature;
};

// `dense` selects its own sizes only together with `compact`; without `compact` the full sizes
// apply whatever `dense` says. The two compact forms differ just in the symbol and the
// temperature.
Sizes sizes(bool compact, bool dense)
{
    if (!compact)
        return {54, 44, 14, 13, 11, 16, 12};
    if (!dense)
        return {32, 26, 10, 10, 8, 11, 9};
    return {26, 22, 10, 10, 8, 11, 9};
}

const QString attribution = QStringLiteral(
    "Weather data by Open-Meteo.com. Only the city\u2019s coordinates are sent; your location is never read.");

} // namespace

// A row of the search results: the city's name over its region and country; it answers clicks over
// its whole width.
class WeatherResultButton final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    // The row's vertical size policy is fixed, so this hint sets its height: the name alone, or
    // the name and the area line when that one is visible.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // Paints the hover ground and nothing else. The texts are child labels that paint themselves
    // on top, so a row without the pointer over it needs no drawing here.
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(
            Shapes::continuousRoundedRect(QRectF(rect()), 4), Finish::hover(ViewEnvironment::of(this).scheme));
    }
    // The hover ground depends on underMouse(), so entering and leaving must each ask for a
    // repaint, or the ground would appear late or stay behind.
    void enterEvent(QEnterEvent*) override { QWidget::update(); }
    void leaveEvent(QEvent*) override { QWidget::update(); }
};

// The order matters: follow() writes into widgets of whichever face it picks, so all three faces
// must exist before the signals are connected and before the first call. That call is needed
// because the service may already hold a city and a report, for which no signal will come.
WeatherTile::WeatherTile(WeatherService& weather, bool compact, bool dense, QWidget* parent)
    : QWidget(parent), m_weather(&weather), m_compact(compact), m_dense(dense)
{
    setObjectName(QStringLiteral("weather-tile-content"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_forecast = makeForecast();
    m_waiting = makeWaiting();
    m_picker = makePicker();
    m_stack->addWidget(m_forecast);
    m_stack->addWidget(m_waiting);
    m_stack->addWidget(m_picker);

    // One slot serves every signal, since a single change can alter both the face and its
    // contents. follow() reads the whole state again, so the order in which the signals arrive
    // does not matter to the final result.
    for (auto changed : {&WeatherService::placeChanged, &WeatherService::reportChanged, &WeatherService::busyChanged,
             &WeatherService::messageChanged, &WeatherService::fahrenheitChanged, &WeatherService::resultsChanged,
             &WeatherService::searchingChanged})
        connect(&weather, changed, this, &WeatherTile::follow);
    follow();
}

// Builds the forecast face with empty texts; updateForecast fills them. What the face holds
// depends on the form: the dense form has no hour strip, and the compact forms have no buttons or
// credit line, so for them the context menu is the way to another city or a forced refresh.
QWidget* WeatherTile::makeForecast()
{
    const Sizes size = sizes(m_compact, m_dense);
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("weather-forecast"));
    auto* lines = bareColumn(m_dense ? 4 : 8, face);

    auto* now = new QWidget(face);
    auto* nowRow = bareRow(m_compact ? 8 : 16, now);
    m_symbol = new WeatherSymbol(size.symbol, now);
    m_symbol->setObjectName(QStringLiteral("weather-symbol"));
    nowRow->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* figures = new QWidget(now);
    auto* figureLines = bareColumn(1, figures);
    m_temperature = new FittedLabel(QString(), TextStyle{size.temperature, QFont::DemiBold, Fonts::Design::rounded},
        FittedLabel::Ink::primary, 1, figures);
    m_temperature->setObjectName(QStringLiteral("weather-temperature"));
    m_title = new FittedLabel(QString(), TextStyle{size.title}, FittedLabel::Ink::secondary, 1, figures);
    m_title->setObjectName(QStringLiteral("weather-condition"));
    figureLines->addWidget(m_temperature);
    figureLines->addWidget(m_title);
    nowRow->addWidget(figures, 0, Qt::AlignVCenter);
    nowRow->addStretch(1);
    lines->addWidget(now);

    auto* place = new QWidget(face);
    auto* placeRow = bareRow(6, place);
    m_city = new FittedLabel(QString(), TextStyle{size.city, QFont::DemiBold}, FittedLabel::Ink::primary, 1, place);
    m_city->setObjectName(QStringLiteral("weather-city-name"));
    m_range = new FittedLabel(QString(), TextStyle{size.city}, FittedLabel::Ink::secondary, 1, place);
    m_range->setObjectName(QStringLiteral("weather-range"));
    placeRow->addWidget(m_city, 0, Qt::AlignVCenter);
    placeRow->addStretch(1);
    placeRow->addWidget(m_range, 0, Qt::AlignVCenter);
    lines->addWidget(place);

    // Without the strip m_cells stays empty, and the hour loop in updateForecast has nothing to
    // do.
    if (!m_dense) {
        auto* strip = new QWidget(face);
        strip->setObjectName(QStringLiteral("weather-hours"));
        auto* cells = bareRow(0, strip);
        for (int i = 0; i < (m_compact ? 4 : 8); ++i) {
            Cell cell;
            cell.frame = new QWidget(strip);
            cell.frame->setObjectName(QStringLiteral("weather-hour-%1").arg(i));
            auto* cellLines = bareColumn(2, cell.frame);
            cell.hour = new FittedLabel(QString(), TextStyle{size.hour}, FittedLabel::Ink::secondary, 1, cell.frame);
            cell.symbol = new WeatherSymbol(size.hourSymbol, cell.frame);
            cell.temperature =
                new FittedLabel(QString(), TextStyle{size.hourTemperature}, FittedLabel::Ink::primary, 1, cell.frame);
            cellLines->addWidget(cell.hour, 0, Qt::AlignHCenter);
            cellLines->addWidget(cell.symbol, 0, Qt::AlignHCenter);
            cellLines->addWidget(cell.temperature, 0, Qt::AlignHCenter);
            // Equal stretch gives the visible cells equal shares of the width. Hidden cells take
            // no room, so a short report spreads its hours over the whole strip.
            cells->addWidget(cell.frame, 1);
            m_cells.push_back(cell);
        }
        lines->addWidget(strip);
    }

    // m_refresh and m_units are made only in the full form, which is why updateForecast tests both
    // before using them.
    if (!m_compact) {
        auto* buttons = new QWidget(face);
        auto* buttonRow = bareRow(8, buttons);
        auto* change = new ControlButton(QStringLiteral("Change city"), false, true, buttons);
        change->setObjectName(QStringLiteral("weather-change-city"));
        connect(change, &QAbstractButton::clicked, this, [this] { setChoosing(true); });
        m_refresh = new ControlButton(QStringLiteral("Refresh"), false, true, buttons);
        m_refresh->setObjectName(QStringLiteral("weather-refresh"));
        connect(m_refresh, &QAbstractButton::clicked, this, [this] {
            if (m_weather)
                m_weather->refresh(true);
        });
        // The "Units" switch: "°C" and "°F".
        m_units = new SegmentedControl({QStringLiteral("\u00b0C"), QStringLiteral("\u00b0F")},
            {TextStyle{11, QFont::Medium}, 20, 14, 2, 2, 8, 6}, buttons);
        m_units->setObjectName(QStringLiteral("weather-units"));
        m_units->setAccessibleName(QStringLiteral("Units"));
        // Index 1 is the second label, "°F". updateForecast maps the setting back to the same
        // index, so the two places and the order of the labels must change together.
        connect(m_units, &SegmentedControl::chosen, this, [this](int index) {
            if (m_weather)
                m_weather->setFahrenheit(index == 1);
        });
        buttonRow->addWidget(change);
        buttonRow->addWidget(m_refresh);
        buttonRow->addStretch(1);
        buttonRow->addWidget(m_units, 0, Qt::AlignVCenter);
        lines->addWidget(buttons);

        auto* credit = new FittedLabel(attribution, TextStyle{10}, FittedLabel::Ink::secondary, 3, face);
        credit->setObjectName(QStringLiteral("weather-attribution"));
        lines->addWidget(credit);
    }
    lines->addStretch(1);
    return face;
}

// Builds the face for a city without a report. It has its own "Change city" button because the
// report may fail to arrive, and the tile would otherwise offer no way from here to another city.
QWidget* WeatherTile::makeWaiting()
{
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("weather-waiting"));
    auto* lines = bareColumn(8, face);
    lines->addStretch(1);
    m_progress = new QProgressBar(face);
    m_progress->setRange(0, 0); // indeterminate
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(64, 6);
    lines->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_waitingText = new FittedLabel(QString(), TextStyle{11}, FittedLabel::Ink::secondary, 2, face);
    m_waitingText->setObjectName(QStringLiteral("weather-waiting-text"));
    lines->addWidget(m_waitingText, 0, Qt::AlignHCenter);
    auto* change = new ControlButton(QStringLiteral("Change city"), false, true, face);
    change->setObjectName(QStringLiteral("weather-waiting-change-city"));
    connect(change, &QAbstractButton::clicked, this, [this] { setChoosing(true); });
    lines->addWidget(change, 0, Qt::AlignHCenter);
    lines->addStretch(1);
    return face;
}

// Builds the search field, the cancel button and the scrolling result list. The list starts with
// just the status line and a stretch; updatePicker adds the rows above them as results need them.
QWidget* WeatherTile::makePicker()
{
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("weather-picker"));
    auto* lines = bareColumn(6, face);
    if (!m_dense) {
        auto* heading = new FittedLabel(QStringLiteral("Choose a city"),
            TextStyle{m_compact ? 11.0 : 15.0, QFont::DemiBold}, FittedLabel::Ink::primary, 1, face);
        heading->setObjectName(QStringLiteral("weather-picker-heading"));
        lines->addWidget(heading);
    }
    auto* search = new QWidget(face);
    auto* searchRow = bareRow(4, search);
    m_field = new QLineEdit(search);
    m_field->setObjectName(QStringLiteral("weather-city"));
    m_field->setPlaceholderText(QStringLiteral("City"));
    m_field->setAccessibleName(QStringLiteral("City"));
    m_field->setClearButtonEnabled(false);
    // Fires for clear() as well as for typing, so cancelling or picking also sends the empty text
    // to search(). The direct updatePicker() call is needed because the status line depends on the
    // length of the text, which can change without any signal from the service.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_weather)
            m_weather->search(text);
        updatePicker();
    });
    searchRow->addWidget(m_field, 1);
    m_cancel = new ControlButton(QString(), false, true, search);
    m_cancel->setSymbol(QStringLiteral("xmark"));
    m_cancel->setObjectName(QStringLiteral("weather-cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setToolTip(QStringLiteral("Cancel"));
    // The button is visible only when a city is set, and with a city the picker shows only while
    // m_choosing is true. Setting it to false therefore always leads back to the forecast or the
    // waiting face.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        setChoosing(false);
        m_field->clear();
    });
    searchRow->addWidget(m_cancel);
    lines->addWidget(search);

    auto* scroll = new QScrollArea(face);
    scroll->setObjectName(QStringLiteral("weather-results"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    m_resultColumn = bareColumn(2, list);
    m_status = new FittedLabel(QString(), TextStyle{10}, FittedLabel::Ink::secondary, 2, list);
    m_status->setObjectName(QStringLiteral("weather-status"));
    m_resultColumn->addWidget(m_status);
    m_resultColumn->addStretch(1);
    // QScrollArea::setWidget turns the widget's background filling on, so it has to be switched
    // off again afterwards; the earlier call alone would not last.
    scroll->setWidget(list);
    list->setAutoFillBackground(false); // the tile's ground shows through the list
    lines->addWidget(scroll, 1);
    return face;
}

QString WeatherTile::query() const
{
    return m_field->text();
}

// Opens or closes the picker over a city that is already set. Without a city follow() shows the
// picker whatever the flag says, so closing has no visible effect then.
void WeatherTile::setChoosing(bool choosing)
{
    if (choosing == m_choosing)
        return;
    m_choosing = choosing;
    follow();
}

// Chooses the face and refills it. A city with a report gives the forecast, a city without one
// gives the waiting face, and everything else gives the picker: no city at all, even if a report
// is present, or m_choosing set.
void WeatherTile::follow()
{
    if (!m_weather)
        return;
    const WeatherService& weather = *m_weather;
    if (weather.place() && weather.report() && !m_choosing)
        m_face = Face::forecast;
    else if (weather.place() && !weather.report() && !m_choosing)
        m_face = Face::waiting;
    else
        m_face = Face::picker;
    // Each face is filled before it is raised, so it does not appear with old texts. The other two
    // are left as they were; they may be out of date, but they are filled again before they are
    // next shown.
    switch (m_face) {
    case Face::forecast:
        updateForecast();
        m_stack->setCurrentWidget(m_forecast);
        break;
    case Face::waiting:
        updateWaiting();
        m_stack->setCurrentWidget(m_waiting);
        break;
    case Face::picker:
        updatePicker();
        m_stack->setCurrentWidget(m_picker);
        break;
    }
}

// Needs both a city and a report, as it dereferences both optionals without a test. follow() calls
// it only after checking them.
void WeatherTile::updateForecast()
{
    const WeatherService& weather = *m_weather;
    const WeatherPlace& place = *weather.place();
    const WeatherReport& report = *weather.report();
    m_symbol->setSymbol(WeatherCode::symbol(report.code, report.isDay));
    m_temperature->setText(weather.degrees(report.temperature));
    m_title->setText(WeatherCode::title(report.code));
    m_city->setText(place.name);
    m_range->setText(QStringLiteral("H %1  L %2").arg(weather.degrees(report.high), weather.degrees(report.low)));
    const CalendarContext calendar = CalendarContext::current();
    // Cells and hours are matched by index, and the shorter list decides: with 8 cells and 5
    // hours, cells 0 to 4 are filled and 5 to 7 hidden, while hours beyond the last cell are not
    // shown. Setting the visibility on every pass brings hidden cells back when a longer report
    // arrives.
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& cell = m_cells[i];
        const bool shown = i < report.hours.size();
        cell.frame->setVisible(shown);
        if (!shown)
            continue;
        const WeatherHour& hour = report.hours[i];
        cell.hour->setText(TileDates::format(hour.time, "j", calendar));
        cell.symbol->setSymbol(WeatherCode::symbol(hour.code, hour.isDay));
        cell.temperature->setText(weather.degrees(hour.temperature));
    }
    // Disabled while a request runs, so repeated clicks cannot keep superseding it with forced
    // refreshes. busyChanged leads back here and enables it again.
    if (m_refresh)
        m_refresh->setEnabled(!weather.busy());
    if (m_units)
        m_units->setSelected(weather.fahrenheit() ? 1 : 0);
    // One element for assistive tools, as the figures read together.
    m_forecast->setAccessibleName(
        QStringLiteral("%1, %2, %3, %4").arg(place.name, m_temperature->text(), m_title->text(), m_range->text()));
}

// The bar and the text are independent: the bar follows busy(), while the text is the service's
// message when there is one. After a failure that leaves a message, the bar goes and the message
// stays.
void WeatherTile::updateWaiting()
{
    const WeatherService& weather = *m_weather;
    m_progress->setVisible(weather.busy());
    m_waitingText->setText(weather.message().value_or(QStringLiteral("Reading the forecast\u2026")));
}

// Brings the rows, the status line and the cancel button in line with the service. It also runs
// from the field's textChanged, so it may be called while another face is in front.
void WeatherTile::updatePicker()
{
    const WeatherService& weather = *m_weather;
    m_cancel->setVisible(weather.place().has_value());
    const auto& results = weather.results();
    // Rows are added up to the largest number of results seen and then reused, never removed.
    // After 5 results and then 2, rows 0 and 1 are refilled and rows 2 to 4 are hidden below.
    while (m_rows.size() < results.size()) {
        ResultRow entry;
        auto* button = new WeatherResultButton(m_resultColumn->parentWidget());
        button->setObjectName(QStringLiteral("weather-result-%1").arg(m_rows.size()));
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* lines = bareColumn(0, button);
        lines->setContentsMargins(0, 2, 0, 2);
        entry.name = new FittedLabel(QString(), TextStyle{11, QFont::Medium}, FittedLabel::Ink::primary, 1, button);
        entry.area = new FittedLabel(QString(), TextStyle{9}, FittedLabel::Ink::secondary, 1, button);
        // Without this the labels would be the targets of the mouse, and a click on the text could
        // miss the button under it.
        for (QWidget* text : {static_cast<QWidget*>(entry.name), static_cast<QWidget*>(entry.area)})
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(entry.name);
        lines->addWidget(entry.area);
        entry.button = button;
        // The click carries the row's index rather than its city, because the same row shows
        // different cities over time. The index stays right since rows are neither removed nor
        // reordered.
        const std::size_t index = m_rows.size();
        connect(button, &QAbstractButton::clicked, this, [this, index] { pick(index); });
        // Rows go before the status line and the closing stretch.
        m_resultColumn->insertWidget(int(index), button);
        m_rows.push_back(entry);
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const ResultRow& entry = m_rows[i];
        const bool shown = i < results.size();
        entry.button->setVisible(shown);
        if (!shown)
            continue;
        entry.name->setText(results[i].name);
        entry.area->setText(results[i].area);
        // An empty area line is hidden rather than left blank, so the row shrinks to the height of
        // the name.
        entry.area->setVisible(!results[i].area.isEmpty());
        entry.button->setAccessibleName(
            results[i].area.isEmpty() ? results[i].name : results[i].name + QStringLiteral(", ") + results[i].area);
    }
    // The status line shows only when there are no results. A running search comes first; then,
    // from two characters on, the service's message or an empty text; with 0 or 1 characters, the
    // note about location access.
    m_status->setVisible(results.empty());
    if (weather.searching())
        m_status->setText(QStringLiteral("Searching\u2026"));
    else if (m_field->text().size() >= 2)
        m_status->setText(weather.message().value_or(QString()));
    else
        m_status->setText(QStringLiteral("No location access needed."));
}

// Takes the city at that row of the current results and leaves the picker. The range check covers
// a click that arrives after the results have become shorter than the row's index.
void WeatherTile::pick(std::size_t row)
{
    if (!m_weather || row >= m_weather->results().size())
        return;
    // Copied rather than referenced, so the city stays valid if the results are replaced during
    // choose() or by the search that clearing the field starts.
    const WeatherPlace place = m_weather->results()[row];
    m_weather->choose(place);
    // Signals sent during choose() run follow() with the old flag, which can keep the picker in
    // front, so follow() is called again at the end. The flag is set directly because
    // setChoosing() returns early when it is already false, as when the first city is picked.
    m_choosing = false;
    m_field->clear();
    follow();
}

// The environment is looked up here rather than in the constructor, since the tile may be placed
// under its final parents only later. Each show also gives the service a chance to renew an old
// report.
void WeatherTile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag keeps the connection single. Without it every further show would add one more, and
    // a change of environment would run applyScheme once for each.
    if (auto* environment = ViewEnvironment::find(this); environment && !m_followsEnvironment) {
        m_followsEnvironment = true;
        connect(environment, &ViewEnvironment::changed, this, &WeatherTile::applyScheme);
    }
    applyScheme();
    if (m_weather)
        m_weather->refreshIfNeeded();
}

void WeatherTile::applyScheme()
{
    // The search field takes the tile's greys rather than the desktop's light widget colours.
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    // Starts from the field's present palette and replaces four roles, so the others keep their
    // colours. It must run again whenever the scheme or finish changes, as the colours are copied
    // in.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Finish::hover(scheme));
    palette.setColor(QPalette::Text, Finish::text(scheme));
    QColor placeholder = Finish::secondary(scheme);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Highlight, accent(ViewEnvironment::of(this).finish, scheme));
    m_field->setPalette(palette);
}

// Only the forecast face has a menu. On the other faces the base class ignores the event, which
// lets it pass on to the parent widget.
void WeatherTile::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_face != Face::forecast || !m_weather) {
        QWidget::contextMenuEvent(event);
        return;
    }
    // popup() returns at once while the menu is still open, so the menu has to outlive this call;
    // menu() keeps it as a child of the tile.
    menu().popup(event->globalPos());
}

// Built on first use and then reused, so its actions are added only once. They do the same as the
// full form's "Change city" and "Refresh" buttons, except that "Refresh" stays enabled here while
// a request runs and then supersedes it.
QMenu& WeatherTile::menu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->addAction(QStringLiteral("Change City"), this, [this] { setChoosing(true); });
        m_menu->addAction(QStringLiteral("Refresh"), this, [this] {
            if (m_weather)
                m_weather->refresh(true);
        });
    }
    return *m_menu;
}

} // namespace vesk
