/*
 * Builds the bar's face out of a brand button, a scrolling strip of tile slots and the trailing
 * controls, and keeps it in step with the controller. A configuration change runs follow, which
 * matches the slots to the module list, lays everything out and relabels the brand menu; a resize
 * repeats just the layout. Two clock schedules that re-arm themselves push dates into the slots
 * showing time. The face is created once, while slots come and go with their modules and the brand
 * menu is built on first use and then reused.
 */
#include "app/bar/DesktopBarFace.h"

#include "app/bar/BarButtonStyle.h"
#include "app/bar/BarAppsTile.h"
#include "app/bar/BarClockTile.h"
#include "app/bar/BarGrips.h"
#include "app/bar/BarMusicTile.h"
#include "app/bar/BarPowerTile.h"
#include "app/bar/BarSessionTile.h"
#include "app/bar/BarSmartTile.h"
#include "app/bar/BarSoundTile.h"
#include "app/bar/BarMenu.h"
#include "app/bar/BarTileSlot.h"
#include "app/bar/DesktopBarController.h"
#include "app/desk/DashboardSheet.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "platform/clock/Clock.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace vesk {

// Holds the handles of the two pending clock callbacks. Defining it here keeps the clock's handle
// type out of the header, and the face's destructor must therefore also be defined in this file,
// where the type is complete.
struct DesktopBarFace::Schedules {
    platform::clock::Handle minute;
    platform::clock::Handle quarter;
    // Runs when the face's members are destroyed, after the destructor body, so neither schedule
    // stays pending past the face.
    ~Schedules()
    {
        minute.cancel();
        quarter.cancel();
    }
};

namespace {

// Sizes in the face's own units, before the panel magnifies them. The brand button is 31 wide and
// 36 high in both orientations; 36 is also the height of the grips on a horizontal bar, where a
// grip is 18 wide. On a vertical bar a grip is 18 high and spans the full width.
constexpr double brandLength = 31;
constexpr double brandSlot = 36;
constexpr double gripLength = 18;
constexpr double customizeSide = 28;

// The start of the local minute holding `date`.
Date minuteStart(Date date)
{
    // Rebuilding the time from hour and minute drops seconds and milliseconds: 14:07:42.5 becomes
    // 14:07:00.
    QDateTime time = date.toQDateTime().toLocalTime();
    time.setTime(QTime(time.time().hour(), time.time().minute()));
    return Date::fromQDateTime(time);
}

} // namespace

// The order matters at the end: follow creates the slots from the current modules, and the two
// schedule calls then date them and arm the first timers. All child widgets must exist before
// follow, because it ends in a layout that places each of them.
DesktopBarFace::DesktopBarFace(
    DesktopBarController& bar, VeskModel& model, QuickPanelController& panel, Platform platform, QWidget* parent)
    : QWidget(parent),
      m_bar(bar),
      m_model(model),
      m_panel(panel),
      m_clock(platform.clock),
      m_schedules(std::make_unique<Schedules>())
{
    setObjectName(QStringLiteral("desktop-bar-face"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    auto& environment = ViewEnvironment::install(*this);
    environment.setExplicitScheme(ColorScheme::dark);
    environment.setFinish(model.finish());
    // The lambda refers to the installed environment, which must stay alive as long as this
    // connection, and the connection ends with the face.
    connect(&model, &VeskModel::finishChanged, this, [this, &environment] {
        environment.setFinish(m_model.finish());
        update();
    });

    m_brand = new BarButton(
        [this](QPainter& painter, const QRectF& r) {
            // The offsets are half of the 19 by 17 mark, which centres it in whatever rectangle
            // the button passes. The finish is read at paint time, so a repaint is enough to
            // recolour it.
            const QRectF mark(r.center().x() - 9.5, r.center().y() - 8.5, 19, 17);
            painter.fillPath(TelvarMark{}.path(mark), signal(m_model.finish()));
        },
        this);
    m_brand->setObjectName(QStringLiteral("desktop-bar-brand"));
    m_brand->setAccessibleName(QStringLiteral("Desktop Bar menu"));
    m_brand->setToolTip(QStringLiteral("Desktop Bar menu"));
    // Toggles on the flag rather than on the menu's visibility, so the flag has to be cleared when
    // the menu closes by itself; the dismissed handler in setBrandMenu does that.
    connect(m_brand, &QAbstractButton::clicked, this, [this] { setBrandMenu(!m_brandMenu); });

    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("desktop-bar-modules"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("background: transparent"));
    m_list->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    m_listContent = new QWidget;
    m_listContent->setAutoFillBackground(false);
    m_list->setWidget(m_listContent);
    // The content keeps the size layoutItems gives it. If the scroll area resized it to the
    // viewport, tiles beyond the edge could not be scrolled to.
    m_list->setWidgetResizable(false);

    m_drag = new BarDragHandle(bar, platform.screens, this);
    m_customize = new BarButton(
        [](QPainter& painter, const QRectF& r) {
            Symbols::draw(painter, QStringLiteral("slider.horizontal.3"), r.adjusted(6, 6, -6, -6), Qt::white);
        },
        this);
    m_customize->setObjectName(QStringLiteral("desktop-bar-customize"));
    m_customize->setAccessibleName(QStringLiteral("Customize Desktop Bar"));
    m_customize->setToolTip(QStringLiteral("Customize Desktop Bar"));
    connect(m_customize, &QAbstractButton::clicked, this, [this] { m_panel.showDashboardSheet(DashboardSheet::bar); });
    m_resize = new BarResizeHandle(bar, platform.screens, this);

    connect(&bar, &DesktopBarController::configurationChanged, this, &DesktopBarFace::follow);
    follow();
    scheduleMinute();
    scheduleQuarter();
}

DesktopBarFace::~DesktopBarFace()
{
    // The menu is created without a parent, so no parent widget deletes it and the face has to.
    // The QPointer is null if it was never opened or is already gone.
    if (m_menu)
        delete m_menu;
}

void DesktopBarFace::setGlobalMapping(std::function<QPointF(QPointF)> toGlobal)
{
    // May be left empty; toGlobal then falls back to Qt's own mapping.
    m_toGlobal = std::move(toGlobal);
}

BarTileSlot* DesktopBarFace::tile(DesktopBarModule module) const
{
    // Uses find because indexing the map would insert a null slot for a missing module, and follow
    // would then take that module as already present.
    const auto it = m_tiles.find(module);
    return it == m_tiles.end() ? nullptr : it->second;
}

void DesktopBarFace::follow()
{
    // Slots are kept while their module stays on the bar, and made only for a module new to it.
    const auto& modules = m_bar.modules();
    // Erasing yields the next iterator, so the loop advances by hand only when the slot stays.
    // Deleting the slot also takes it out of the strip, as Qt detaches a destroyed child from its
    // parent.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (std::find(modules.begin(), modules.end(), it->first) == modules.end()) {
            delete it->second;
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    // A module listed twice gets one slot, since the second pass finds it in the map.
    for (const DesktopBarModule m : modules)
        if (!m_tiles.contains(m)) {
            auto* slot = new BarTileSlot(m, m_listContent);
            m_tiles[m] = slot;
            // A new tile starts at the moment of its schedule that holds now.
            const Date now = m_clock.now();
            // Without this date a clock added in mid-minute would wait up to 60 seconds for the
            // next tick, and a session or smart tile up to 15. The other modules are not on either
            // schedule.
            slot->setScheduleDate(m == DesktopBarModule::clock ? minuteStart(now) : now);
            slot->setTile(makeTile(m));
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            slot->show();
        }
    layoutItems();
    refreshBrandMenu();
    update();
}

void DesktopBarFace::resizeEvent(QResizeEvent*)
{
    layoutItems();
}

// Places the slots inside the scrolled strip first, which gives the strip's full length, then the
// fixed controls around the viewport. Each module on the bar must already have a slot, which is
// why follow creates them before calling this.
void DesktopBarFace::layoutItems()
{
    const bool vertical = m_bar.orientation() == DesktopBarOrientation::vertical;
    const double w = width();
    const double h = height();
    const auto place = [](QWidget* widget, double x, double y, double width, double height) {
        // Positions add up as doubles and are rounded to whole pixels only here, so fractions do
        // not accumulate along the bar.
        widget->setGeometry(QRectF(x, y, width, height).toRect());
    };
    // Repeated modules in a stored record show as stored; the repeat shares the first one's slot.
    std::vector<BarTileSlot*> order;
    for (const DesktopBarModule m : m_bar.modules())
        if (BarTileSlot* slot = tile(m); std::find(order.begin(), order.end(), slot) == order.end())
            order.push_back(slot);
    double along = 0;
    for (BarTileSlot* slot : order) {
        // The orientation goes in before the length is read, because the length is then used as
        // the extent along that axis: the height on a vertical bar, the width on a horizontal one.
        slot->setOrientation(m_bar.orientation());
        if (vertical)
            place(slot, 0, along, w, slot->length());
        else
            place(slot, along, 0, slot->length(), thickness);
        along += slot->length();
    }
    if (!vertical) {
        double x = padding;
        place(m_brand, x, (h - brandSlot) / 2, brandLength, brandSlot);
        x += brandLength;
        // The list takes what the fixed parts leave. At a width of 600 that is 600 - 14 - 31 - 36
        // - 28 = 491, so the list runs from 38 to 529, the last grip ends at 593 and 7 remain as
        // padding. Below 109 the list has length 0 and is never negative.
        const double listLength = std::max(0.0, w - 2 * padding - brandLength - 2 * gripLength - customizeSide);
        place(m_list, x, (h - thickness) / 2, listLength, thickness);
        // The content gets the full length of the tiles, not the viewport's; when it is longer
        // than the list, the excess scrolls.
        m_listContent->resize(static_cast<int>(along), static_cast<int>(thickness));
        x += listLength;
        place(m_drag, x, (h - brandSlot) / 2, gripLength, brandSlot);
        x += gripLength;
        place(m_customize, x, (h - customizeSide) / 2, customizeSide, customizeSide);
        x += customizeSide;
        place(m_resize, x, (h - brandSlot) / 2, gripLength, brandSlot);
    } else {
        double y = padding;
        place(m_brand, (w - brandLength) / 2, y, brandLength, brandSlot);
        y += brandSlot;
        // Same sum along the height, with the brand's 36 in place of its 31: a height of 600
        // leaves 486 for the list.
        const double listLength = std::max(0.0, h - 2 * padding - brandSlot - 2 * gripLength - customizeSide);
        place(m_list, 0, y, w, listLength);
        m_listContent->resize(static_cast<int>(w), static_cast<int>(along));
        y += listLength;
        place(m_drag, 0, y, w, gripLength);
        y += gripLength;
        place(m_customize, (w - customizeSide) / 2, y, customizeSide, customizeSide);
        y += customizeSide;
        place(m_resize, 0, y, w, gripLength);
    }
}

void DesktopBarFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect());
    QPainterPath outline;
    outline.addRoundedRect(body, 18, 18);
    // Both end points share one x, so the shade changes from top to bottom only; the border
    // gradient below runs the same way.
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.185, 0.19, 0.207));
    fill.setColorAt(1, QColor::fromRgbF(0.075, 0.075, 0.075));
    painter.fillPath(outline, fill);
    // The border is stroked inside the outline.
    QPainterPath inner;
    // A pen 1 wide is centred on its path, so moving the path in by 0.5 puts the whole stroke
    // within the widget, where the outer half would otherwise be clipped. The radius shrinks from
    // 18 to 17.5 to keep the corners concentric with the fill.
    inner.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 17.5, 17.5);
    QLinearGradient border(body.topLeft(), body.bottomLeft());
    border.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.36));
    border.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.10));
    painter.setPen(QPen(QBrush(border), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(inner);
}

// ---- menus ----

BarMenuRow* DesktopBarFace::barAction(const QString& title, const QString& symbol, std::function<void()> action)
{
    // The row has no parent yet; the caller places it in a menu, as setBrandMenu does with addRow.
    auto* row = new BarMenuRow(title, symbol);
    // Both menus close before the action runs, so an action that opens a sheet or turns the bar
    // does so with no menu up. Closing a menu that is not shown returns early.
    connect(row, &BarMenuRow::clicked, this, [this, action = std::move(action)] {
        setBrandMenu(false);
        setAppsMenu(false);
        action();
    });
    return row;
}

BarMenu* DesktopBarFace::brandMenuWindow() const
{
    // Null until the brand menu is first opened.
    return m_menu;
}

void DesktopBarFace::setAppsMenu(bool shown)
{
    // An unchanged value emits nothing, so a listener may call back with the same state without
    // causing a loop.
    if (shown == m_appsMenu)
        return;
    // Stored before the signal, so a listener that asks appsMenu() sees the new state.
    m_appsMenu = shown;
    emit appsMenuChanged(shown);
}

QPointF DesktopBarFace::toGlobal(QPointF point) const
{
    // The panel's mapping includes the magnification of the face, which the menus need to land
    // beside the visible button.
    return m_toGlobal ? m_toGlobal(point) : QPointF(mapToGlobal(point));
}

BarTile* DesktopBarFace::makeTile(DesktopBarModule module)
{
    const BarTileContext context{m_bar, m_model, m_panel, *this, m_clock};
    // The new tile is handed to its slot by follow. A value outside the enumerators falls through
    // to a plain BarTile, so the result is never null.
    switch (module) {
    case DesktopBarModule::apps:
        return new BarAppsTile(context);
    case DesktopBarModule::clock:
        return new BarClockTile(context);
    case DesktopBarModule::music:
        return new BarMusicTile(context);
    case DesktopBarModule::sound:
        return new BarSoundTile(context);
    case DesktopBarModule::power:
        return new BarPowerTile(context);
    case DesktopBarModule::session:
        return new BarSessionTile(context);
    case DesktopBarModule::smart:
        return new BarSmartTile(context);
    }
    return new BarTile(context);
}

// Opens or closes the brand menu and returns early when the state already matches. The flag
// changes first, and the window then follows it.
void DesktopBarFace::setBrandMenu(bool shown)
{
    if (shown == m_brandMenu)
        return;
    m_brandMenu = shown;
    if (!shown) {
        if (m_menu)
            m_menu->hide();
        return;
    }
    if (!m_menu) {
        m_menu = new BarMenu;
        QPointer self(this);
        // Clears the flag when the menu closes on its own; otherwise the next click on the brand
        // button would count as a close and show nothing.
        connect(m_menu, &BarMenu::dismissed, this, [this] { m_brandMenu = false; });
        auto* edit = barAction(QStringLiteral("Edit Desktop Bar…"), QStringLiteral("slider.horizontal.3"),
            [this] { m_panel.showDashboardSheet(DashboardSheet::bar); });
        auto* open = barAction(
            QStringLiteral("Open Dashboard"), QStringLiteral("macwindow"), [this] { m_panel.open(Module::overview); });
        auto* sessions = barAction(QStringLiteral("Desk Sessions…"), QStringLiteral("timer"),
            [this] { m_panel.showDashboardSheet(DashboardSheet::sessions); });
        // The sessions sheet opens once it has content.
        sessions->setEnabled(isAvailable(DashboardSheet::sessions));
        // Starts with no text, as its label depends on the orientation and comes from
        // refreshBrandMenu. The action reads the orientation when clicked, so the reused menu
        // turns the bar the right way each time.
        auto* orientation = barAction(QString(), QString(), [this] {
            m_bar.setOrientation(m_bar.orientation() == DesktopBarOrientation::vertical
                    ? DesktopBarOrientation::horizontal
                    : DesktopBarOrientation::vertical);
        });
        // refreshBrandMenu finds the row by this name; the two strings must stay equal or the row
        // keeps its empty label.
        orientation->setObjectName(QStringLiteral("desktop-bar-menu-orientation"));
        auto* hide = barAction(
            QStringLiteral("Hide Desktop Bar"), QStringLiteral("eye.slash"), [this] { m_bar.setEnabled(false); });
        for (QWidget* row : {static_cast<QWidget*>(edit), static_cast<QWidget*>(open), static_cast<QWidget*>(sessions)})
            m_menu->addRow(row);
        m_menu->addDivider();
        m_menu->addRow(orientation);
        m_menu->addRow(hide);
        // Has to come after the rows are added, because the lookup searches the menu's children.
        refreshBrandMenu();
    }
    const bool vertical = m_bar.orientation() == DesktopBarOrientation::vertical;
    const QRectF button = QRectF(m_brand->geometry());
    // The brand button is a direct child, so its geometry is already in face coordinates as
    // toGlobal expects. A vertical bar anchors the menu at the button's right edge, a horizontal
    // one at its top left corner.
    m_menu->popUp(vertical ? toGlobal(button.topRight()) : toGlobal(button.topLeft()), !vertical);
}

void DesktopBarFace::refreshBrandMenu()
{
    // follow calls this on each configuration change, also before the menu has been built.
    if (!m_menu)
        return;
    if (auto* row = m_menu->findChild<BarMenuRow*>(QStringLiteral("desktop-bar-menu-orientation"))) {
        const bool vertical = m_bar.orientation() == DesktopBarOrientation::vertical;
        // The label names what a click will do, not the current state.
        row->setContent(vertical ? QStringLiteral("Make horizontal") : QStringLiteral("Make vertical"),
            vertical ? QStringLiteral("rectangle") : QStringLiteral("rectangle.portrait"));
    }
}

// ---- schedules ----

void DesktopBarFace::scheduleMinute()
{
    // The clock is read afresh on each run, so a late callback does not shift the later ones.
    const Date now = m_clock.now();
    const Date start = minuteStart(now);
    if (BarTileSlot* clock = tile(DesktopBarModule::clock))
        clock->setScheduleDate(start);
    QPointer self(this);
    // Waits for the rest of the minute: at 14:07:42 the delay is 18 seconds. The floor of 0.001
    // keeps the delay positive when the minute is all but over. The callback re-arms the schedule,
    // and the QPointer makes it do nothing once the face is gone.
    m_schedules->minute = m_clock.after(std::max(60 - now.since(start), 0.001), [self] {
        if (self)
            self->scheduleMinute();
    });
}

// Gives the session and smart slots the current time and repeats 15 seconds after each run. Unlike
// the minute schedule it is not aligned to the clock: a start at 14:07:04 ticks next at about
// 14:07:19.
void DesktopBarFace::scheduleQuarter()
{
    const Date now = m_clock.now();
    for (const DesktopBarModule m : {DesktopBarModule::session, DesktopBarModule::smart})
        if (BarTileSlot* slot = tile(m))
            slot->setScheduleDate(now);
    QPointer self(this);
    m_schedules->quarter = m_clock.after(15, [self] {
        if (self)
            self->scheduleQuarter();
    });
}

} // namespace vesk
