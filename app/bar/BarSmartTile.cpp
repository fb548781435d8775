/*
 * Shows the one thing that matters most now and opens what belongs to it when clicked. Each notice
 * leads to follow(), which gathers inputs(), lets choose() pick by a fixed order of precedence and
 * passes the result to display(). The choice is kept in m_choice, which the layout, the drawing
 * and the click all take from, so the button does what it shows. Time comes from m_date, set at
 * construction and then by setScheduleDate(), not from the clock at each notice.
 */
#include "app/bar/BarSmartTile.h"

#include "app/bar/BarButtonStyle.h"
#include "app/bar/DesktopBarController.h"
#include "app/desk/DashboardSheet.h"
#include "app/focus/FocusCycleController.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "app/shell/readings/PowerHardware.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Symbols.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// In seconds: a meeting takes the tile from ten minutes before its start.
constexpr double meetingLead = 600;
// Compared with "less than", so 20 percent counts as low and 21 does not.
constexpr int lowBattery = 21;
constexpr double symbolSide = 17;

} // namespace

// Depends on its arguments alone, so the same inputs and date give the same choice. The first case
// that fits wins: a near meeting, a low battery, a running session, music, then the invitation to
// set up a session, which needs no data and so leaves no state without content.
BarSmartChoice BarSmartTile::choose(const BarSmartInputs& in, Date date)
{
    using Action = BarSmartChoice::Action;
    // The difference turns negative once the event has begun, which also passes the test. A start
    // 300 s ahead reads "UP NEXT"; at 0 or 120 s ago it reads "ON NOW".
    if (const auto event = AgendaEvent::onDesk(in.agenda, date); event && event->start.since(date) <= meetingLead) {
        const QString kicker = event->start.since(date) <= 0 ? QStringLiteral("ON NOW") : QStringLiteral("UP NEXT");
        // The agenda keeps only https links of known meeting services.
        if (event->meetingURL)
            return {QStringLiteral("calendar"), kicker, event->title, Action::meetingLink, QUrl(*event->meetingURL)};
        return {QStringLiteral("calendar"), kicker, event->title, Action::calendar, {}};
    }
    // All three must hold: a known percent, below the limit, and the state of running on battery.
    // At 15 percent on mains power the search goes on to the session.
    if (const auto& battery = in.battery;
        battery && battery->percent && *battery->percent < lowBattery && battery->state == PowerHardware::onBattery)
        return {QStringLiteral("battery.25percent"), QStringLiteral("ON BATTERY"),
            QStringLiteral("%1% remaining").arg(*battery->percent), Action::power, {}};
    if (const auto& session = in.session; session && session->isActive(date)) {
        // Rounds up, so 61 s left reads "2 min left" and the last minute reads "1 min left".
        const auto minutes = static_cast<long long>(std::ceil(session->end.since(date) / 60));
        return {QStringLiteral("timer"), session->deskName ? session->deskName->toUpper() : QStringLiteral("FOCUS"),
            QStringLiteral("%1 min left").arg(minutes), Action::sessions, {}};
    }
    // Music is offered here when the bar has no music module of its own, which would show the same
    // track, and when there is a title to show.
    if (std::find(in.modules.begin(), in.modules.end(), DesktopBarModule::music) == in.modules.end() && in.musicPlaying
        && in.trackTitle)
        return {QStringLiteral("waveform"), QStringLiteral("PLAYING"), *in.trackTitle, Action::music, {}};
    return {QStringLiteral("timer"), QStringLiteral("DESK SESSION"), QStringLiteral("Set up a session"),
        Action::sessions, {}};
}

// Takes one snapshot of what choose() weighs. The values are given by position, so their order
// must match the members of BarSmartInputs. An unknown playing state counts as not playing.
BarSmartInputs BarSmartTile::inputs() const
{
    const VeskModel& model = m_context.model;
    const PanelServices& services = model.services();
    return {services.workAgenda(), model.battery(), model.focusSession(), m_context.bar.modules(),
        services.musicPlaying().value_or(false), services.playback().title};
}

// Static, with the panel passed in, so a choice can be carried out without a tile.
void BarSmartTile::perform(const BarSmartChoice& choice, QuickPanelController& panel)
{
    using Action = BarSmartChoice::Action;
    switch (choice.action) {
    case Action::meetingLink:
        // As the calendar tile opens it: the desktop's handler, whatever it is; its answer is not
        // examined.
        QDesktopServices::openUrl(choice.link);
        return;
    case Action::calendar:
        panel.open(Module::calendar);
        return;
    case Action::power:
        panel.open(Module::power);
        return;
    case Action::music:
        panel.open(Module::music);
        return;
    case Action::sessions:
        panel.showDashboardSheet(DashboardSheet::sessions);
        return;
    }
}

BarSmartTile::BarSmartTile(BarTileContext context, QWidget* parent) : BarTile(context, parent)
{
    // Starts without a drawing; relayout() supplies it once a choice exists.
    m_button = new BarButton({}, this);
    m_button->setObjectName(QStringLiteral("bar-smart"));
    // Reads m_choice at the moment of the click, not the one present when the connection was made.
    connect(m_button, &QAbstractButton::clicked, this, [this] { perform(m_choice, m_context.panel); });
    m_kicker = new FittedLabel(QString(), TextStyle{8, QFont::DemiBold, Fonts::Design::standard, 0.8}, 1, m_button);
    m_kicker->setColor(BarTileContext::silver());
    m_title = new FittedLabel(QString(), TextStyle{12, QFont::DemiBold}, 1, m_button);
    m_titleVertical = new FittedLabel(QString(), TextStyle{10, QFont::DemiBold}, 2, m_button);
    for (FittedLabel* label : {m_kicker, m_title, m_titleVertical})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setColor(Qt::white);
    m_titleVertical->setColor(Qt::white);

    // Must be set before the follow() below, which measures the meeting and session times against
    // it.
    m_date = m_context.clock.now();
    PanelServices& services = m_context.model.services();
    for (auto notice :
        {&PanelServices::workAgendaChanged, &PanelServices::playbackChanged, &PanelServices::musicAccessChanged})
        connect(&services, notice, this, &BarSmartTile::follow);
    connect(&m_context.model, &VeskModel::batteryChanged, this, &BarSmartTile::follow);
    connect(&m_context.model, &VeskModel::sessionChanged, this, &BarSmartTile::follow);
    // The signal colour is captured in the button's drawing by relayout(), so a repaint alone
    // would keep the old one.
    connect(&m_context.model, &VeskModel::finishChanged, this, &BarSmartTile::follow);
    // The list of modules decides whether music may appear here, so a changed bar calls for a new
    // choice.
    connect(&m_context.bar, &DesktopBarController::configurationChanged, this, &BarSmartTile::follow);
    follow();
}

// The date is kept, so notices that arrive before the next call are judged against this one.
void BarSmartTile::setScheduleDate(Date date)
{
    m_date = date;
    follow();
}

void BarSmartTile::follow()
{
    display(choose(inputs(), m_date));
}

void BarSmartTile::display(const BarSmartChoice& choice)
{
    // Stored first, because relayout() takes the symbol from m_choice.
    m_choice = choice;
    m_kicker->setText(m_choice.kicker);
    m_title->setText(m_choice.title);
    m_titleVertical->setText(m_choice.title);
    m_button->setToolTip(m_choice.title);
    m_button->setAccessibleName(m_choice.kicker + QStringLiteral(", ") + m_choice.title);
    // Last, since the new texts have changed the size hints it measures.
    relayout();
}

void BarSmartTile::relayout()
{
    m_button->setGeometry(rect());
    m_title->setVisible(!vertical());
    m_titleVertical->setVisible(vertical());
    const QString symbol = m_choice.symbol;
    const QColor signal = m_context.signal();
    const double kickerHeight = m_kicker->sizeHint().height();
    if (vertical()) {
        const double inner = width() - 2 * 6;
        const double titleHeight = std::max(m_titleVertical->heightForWidth(static_cast<int>(inner)), 1);
        // Symbol, kicker and title are centred as one stack. With a kicker 10 high and a title of
        // 24 the total is 17 + 5 + 10 + 3 + 24 = 59, so in a height of 80 it starts at 10.5.
        const double total = symbolSide + 5 + kickerHeight + 3 + titleHeight;
        const double top = (height() - total) / 2;
        // Both labels share the width of the wider one, held within the margins of 6, so their
        // left edges line up.
        const double columnWidth =
            std::min<double>(inner, std::max(m_kicker->sizeHint().width(), m_titleVertical->sizeHint().width()));
        const double left = (width() - columnWidth) / 2;
        m_kicker->setGeometry(QRectF(left, top + symbolSide + 5, columnWidth, kickerHeight).toRect());
        m_titleVertical->setGeometry(
            QRectF(left, top + symbolSide + 5 + kickerHeight + 3, columnWidth, titleHeight).toRect());
        const QRectF mark((width() - symbolSide) / 2, top, symbolSide, symbolSide);
        // Symbol, colour and place are captured by value: the locals end with this call, while the
        // drawing is used at later paints.
        m_button->setLabel(
            [symbol, signal, mark](QPainter& painter, const QRectF&) { Symbols::draw(painter, symbol, mark, signal); });
        return;
    }
    const double left = 10;
    const double columnLeft = left + symbolSide + 8;
    // The text column starts at 10 + 17 + 8 = 35 and keeps 10 free on the right, so a tile 180
    // wide leaves 135; longer texts are held to that width.
    const double inner = width() - columnLeft - 10;
    const double titleHeight = m_title->sizeHint().height();
    const double column = kickerHeight + 3 + titleHeight;
    const double top = (height() - column) / 2;
    m_kicker->setGeometry(
        QRectF(columnLeft, top, std::min<double>(inner, m_kicker->sizeHint().width()), kickerHeight).toRect());
    m_title->setGeometry(
        QRectF(columnLeft, top + kickerHeight + 3, std::min<double>(inner, m_title->sizeHint().width()), titleHeight)
            .toRect());
    const QRectF mark(left, (height() - symbolSide) / 2, symbolSide, symbolSide);
    m_button->setLabel(
        [symbol, signal, mark](QPainter& painter, const QRectF&) { Symbols::draw(painter, symbol, mark, signal); });
}

} // namespace vesk
