/*
 * Keeps the placed widgets of the desktop: loads their records, gives each one a window and a
 * timeline, and writes changes back to the store. m_placed holds every record, while m_shown holds
 * only those whose kind the plug-in offers, so the two can differ in size. Window signals carry
 * the widget's id, and each handler looks up the record and window again, doing nothing once they
 * are gone. Timelines report new entries, which refresh draws in the window. Stored positions are
 * relative to a screen's origin with y pointing up, and are converted whenever a window is placed
 * or read.
 */
#include "platform/widgets/host/DesktopWidgets.h"

#include "platform/clock/ClockNotices.h"

#include "platform/appearance/DesktopAppearance.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/ipc/RequestChannel.h"
#include "platform/login/LoginItems.h"
#include "platform/screens/Screens.h"
#include "platform/widgets/WidgetExtension.h"
#include "platform/widgets/host/DesktopWidgetWindow.h"
#include "platform/widgets/host/HostLog.h"
#include "platform/widgets/host/WidgetConfigurationDialog.h"
#include "platform/widgets/host/WidgetTimeline.h"
#include "shared/Module.h"

#include <QAbstractButton>
#include <QGuiApplication>

#include <algorithm>

namespace platform::widgets {

namespace {

const QString notOpened = QStringLiteral("Tallowmere could not be opened.");

} // namespace

// What exists for a widget on the desktop. Members are destroyed in reverse order, so the timeline
// goes before the window its entries are drawn in.
struct DesktopWidgets::Shown {
    std::unique_ptr<DesktopWidgetWindow> window;
    std::unique_ptr<WidgetTimeline> timeline;
};

DesktopWidgets::DesktopWidgets(Parts parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    // description() hands out pointers into this list, so it must not change while they are in
    // use.
    m_offered = m_parts.extension.widgets();
    // A clock set by hand or a new zone moves what every timeline shows; each is asked again.
    const clock::ClockNotices& notices = m_parts.clock.notices();
    connect(&notices, &clock::ClockNotices::wallClockChanged, this, &DesktopWidgets::askAgain);
    connect(&notices, &clock::ClockNotices::timeZoneChanged, this, &DesktopWidgets::askAgain);
    // A new colour scheme needs no new timeline: the current entries are drawn again with the
    // changed environment.
    connect(&m_parts.appearance, &appearance::DesktopAppearance::colorSchemeChanged, this, [this] {
        for (auto& [id, shown] : m_shown)
            refresh(*shown);
    });
}

DesktopWidgets::~DesktopWidgets() = default;

void DesktopWidgets::start()
{
    m_placed = m_parts.store.load();
    for (const PlacedWidget& widget : m_placed)
        show(widget);
    // Comes after the loop because it looks at which widgets actually got a window.
    keepLoginItem();
    emit placedChanged();
}

DesktopWidgetWindow* DesktopWidgets::window(const QUuid& id) const
{
    const auto it = m_shown.find(id);
    return it == m_shown.end() ? nullptr : it->second->window.get();
}

WidgetTimeline* DesktopWidgets::timeline(const QUuid& id) const
{
    const auto it = m_shown.find(id);
    return it == m_shown.end() ? nullptr : it->second->timeline.get();
}

const WidgetDescription* DesktopWidgets::description(const QString& kind) const
{
    const auto it =
        std::find_if(m_offered.begin(), m_offered.end(), [&](const WidgetDescription& d) { return d.kind == kind; });
    return it == m_offered.end() ? nullptr : &*it;
}

// Finds the stored record by id, or null. The pointer leads into m_placed, so adding or removing a
// widget invalidates it.
PlacedWidget* DesktopWidgets::record(const QUuid& id)
{
    const auto it = std::find_if(m_placed.begin(), m_placed.end(), [&](const PlacedWidget& w) { return w.id == id; });
    return it == m_placed.end() ? nullptr : &*it;
}

// Picks the size to show: the stored one if it can be read and is offered, else the first offered,
// else small. With "large" stored and only medium and small offered, in that order, the answer is
// medium. The record itself is not changed.
WidgetFamily DesktopWidgets::shownFamily(const PlacedWidget& widget, const WidgetDescription& description)
{
    const auto family = vesk::fromRawText<WidgetFamily>(widget.family);
    if (family && description.supports(*family))
        return *family;
    return description.families.empty() ? WidgetFamily::small : description.families.front();
}

// Builds the values from the description's parameters, not from the record: a parameter without a
// stored value gets its default, and a stored name the description no longer has is left out.
Configuration DesktopWidgets::effectiveConfiguration(const PlacedWidget& widget, const WidgetDescription& description)
{
    Configuration values;
    if (!description.configuration)
        return values;
    for (const ConfigurationParameter& parameter : description.configuration->parameters) {
        const auto stored = widget.configuration.find(parameter.name);
        values[parameter.name] = stored == widget.configuration.end() ? parameter.defaultValue : stored->second;
    }
    return values;
}

WidgetEnvironment DesktopWidgets::environment(WidgetFamily family) const
{
    return {family, m_parts.appearance.colorScheme(), RenderingMode::fullColor, true};
}

// Falls back to the first screen when the wanted one is not connected, so the result is empty only
// when there are no screens at all.
std::optional<screens::Screen> DesktopWidgets::screenOf(const QString& id) const
{
    const auto& screens = m_parts.screens.screens();
    for (const auto& screen : screens)
        if (screen.id == id)
            return screen;
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

// Builds the window and timeline for one record and connects them. A kind without a provider or
// content gets no window, but its record stays in m_placed and is saved with the others.
void DesktopWidgets::show(const PlacedWidget& widget)
{
    const WidgetDescription* offered = description(widget.kind);
    TimelineProvider* provider = offered ? m_parts.extension.provider(widget.kind) : nullptr;
    auto content = provider ? m_parts.extension.makeContent(widget.kind) : nullptr;
    if (!content) {
        qCInfo(hostLog) << "The widget plug-in does not offer" << widget.kind << "; the widget stays in the file";
        return;
    }
    const WidgetFamily family = shownFamily(widget, *offered);
    auto shown = std::make_unique<Shown>();
    shown->window =
        std::make_unique<DesktopWidgetWindow>(widget.id, *offered, std::move(content), m_parts.windows, m_parts.clock);
    DesktopWidgetWindow& window = *shown->window;
    // The size has to be set before place, which reads it from the window. Both come before the
    // window is shown, so the move is not reported as settled and a clamped position does not
    // overwrite the stored one.
    window.setFamily(family);
    place(window, widget);
    const QUuid id = widget.id;
    connect(&window, &DesktopWidgetWindow::settled, this, [this, id] { storePosition(id); });
    connect(&window, &DesktopWidgetWindow::clicked, this, [this, id] { click(id); });
    connect(&window, &DesktopWidgetWindow::familyChosen, this, [this, id](WidgetFamily f) { setFamily(id, f); });
    connect(&window, &DesktopWidgetWindow::editRequested, this, [this, id] { edit(id); });
    connect(&window, &DesktopWidgetWindow::removeRequested, this, [this, id] { remove(id); });
    connect(&window, &DesktopWidgetWindow::galleryRequested, this, &DesktopWidgets::galleryRequested);
    connect(&window.content(), &WidgetContent::intentRequested, this,
        [this, id](const ipc::IntentRequest& intent, QAbstractButton* button) { runIntent(id, intent, button); });
    // Links that are not module links are dropped without a notice. The answer may arrive after
    // the widget was removed, hence the guarded pointer.
    connect(&window.content(), &WidgetContent::linkRequested, this, [this, id](const QUrl& link) {
        if (!vesk::modules::fromLink(link))
            return;
        QPointer<DesktopWidgetWindow> target = this->window(id);
        m_parts.mainProgram.sendAsync(ipc::OpenRequest{link.toString()}, this, [target](const ipc::Delivery& d) {
            if (target && (d.status != ipc::Delivery::Status::answered || !d.reply.ok()))
                target->showNotice(notOpened);
        });
    });

    TimelineContext context{family, false, familySize(family), effectiveConfiguration(widget, *offered)};
    shown->timeline = std::make_unique<WidgetTimeline>(*provider, std::move(context), m_parts.clock);
    // The reference stays valid after the move into the map, because only the owning pointer moves
    // and the object stays where it is on the heap. The connection ends with the timeline, which
    // is part of the same object.
    Shown& ref = *shown;
    connect(shown->timeline.get(), &WidgetTimeline::entryChanged, this, [this, &ref] { refresh(ref); });
    m_shown[id] = std::move(shown);
    // Draws an entry the timeline may already have; later ones arrive through entryChanged.
    refresh(ref);
    window.show();
}

void DesktopWidgets::refresh(Shown& shown)
{
    // Before there is an entry the window is left as it is.
    if (const Entry& entry = shown.timeline->entry())
        shown.window->showEntry(*entry, environment(shown.window->family()));
}

// Moves the window to its stored position, turned from the screen's y-up coordinates into Qt's.
// Without a screen the window stays where it is.
void DesktopWidgets::place(DesktopWidgetWindow& window, const PlacedWidget& widget)
{
    const auto screen = screenOf(widget.screen);
    if (!screen)
        return;
    const QSizeF size = familySize(window.family());
    const vesk::Point origin{screen->frame.origin.x + widget.position.x, screen->frame.origin.y + widget.position.y};
    QRectF rect = m_parts.screens.space().toQt(vesk::Rect{origin, vesk::Size{size.width(), size.height()}});
    // An off-screen position is clamped for the showing only; the record keeps what was stored.
    const QRectF bounds = m_parts.screens.space().toQt(screen->frame);
    // On a screen from 0 to 1920, a widget 364 wide stored at 1800 is shown at 1920 - 364 = 1556.
    // The inner max covers a screen smaller than the widget, where the upper limit would fall
    // below the lower one, which std::clamp does not allow; the widget then keeps to the left or
    // top edge.
    rect.moveLeft(std::clamp(rect.left(), bounds.left(), std::max(bounds.left(), bounds.right() - rect.width())));
    rect.moveTop(std::clamp(rect.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - rect.height())));
    window.move(rect.topLeft().toPoint());
}

// Runs once a move has settled. The widget belongs to the screen that holds its centre, so one
// dragged across an edge changes screens when more than half of it is over.
void DesktopWidgets::storePosition(const QUuid& id)
{
    PlacedWidget* widget = record(id);
    DesktopWidgetWindow* shown = window(id);
    if (!widget || !shown)
        return;
    const auto& space = m_parts.screens.space();
    const vesk::Rect frame = space.fromQt(QRectF(shown->geometry()));
    const vesk::Point centre{frame.midX(), frame.midY()};
    std::optional<screens::Screen> on;
    for (const auto& screen : m_parts.screens.screens())
        if (screen.frame.contains(centre))
            on = screen;
    // With the centre outside every screen, the position is stored relative to the recorded
    // screen, or to the first one if that is gone.
    if (!on)
        on = screenOf(widget->screen);
    if (!on)
        return;
    widget->screen = on->id;
    // Relative to the screen, so the widget keeps its place there if the screens are rearranged: a
    // left edge at 2000 on a screen starting at 1920 is stored as 80.
    widget->position = {frame.minX() - on->frame.origin.x, frame.minY() - on->frame.origin.y};
    save();
}

// Opens the link of the content, or asks the main program to reopen when the content has none. A
// request that is not answered, or is answered with an error, ends in a notice on the widget.
void DesktopWidgets::click(const QUuid& id)
{
    DesktopWidgetWindow* shown = window(id);
    if (!shown)
        return;
    QPointer<DesktopWidgetWindow> target = shown;
    auto answered = [target](const ipc::Delivery& delivery) {
        if (target && (delivery.status != ipc::Delivery::Status::answered || !delivery.reply.ok()))
            target->showNotice(notOpened);
    };
    const auto url = shown->content().url();
    if (!url) {
        m_parts.mainProgram.sendAsync(ipc::ReopenRequest{}, this, answered);
        return;
    }
    // Only the program's own module links leave the host.
    if (!vesk::modules::fromLink(*url))
        return;
    m_parts.mainProgram.sendAsync(ipc::OpenRequest{url->toString()}, this, answered);
}

void DesktopWidgets::runIntent(const QUuid& id, const ipc::IntentRequest& intent, QAbstractButton* button)
{
    QPointer<DesktopWidgetWindow> target = window(id);
    QPointer<QAbstractButton> pressed = button;
    // The intent may finish after the window or the button has gone, so both are held by guarded
    // pointers. The button is released on failure too, so that it can be pressed again.
    m_parts.intents.perform(intent.name, intent.args, [target, pressed](std::optional<vesk::VeskError> error) {
        if (!target)
            return;
        target->releaseButton(pressed);
        if (error)
            target->showNotice(error->message());
    });
}

// Opens the configuration dialog without blocking. Widgets whose description has no configuration
// are ignored.
void DesktopWidgets::edit(const QUuid& id)
{
    PlacedWidget* widget = record(id);
    DesktopWidgetWindow* shown = window(id);
    const WidgetDescription* offered = widget ? description(widget->kind) : nullptr;
    if (!shown || !offered || !offered->configuration)
        return;
    auto* dialog =
        new WidgetConfigurationDialog(*offered->configuration, effectiveConfiguration(*widget, *offered), shown);
    connect(dialog, &QDialog::accepted, this, [this, id, dialog] { configure(id, dialog->values()); });
    // The deletion waits for the event loop, so the accepted handler can still read the dialog's
    // values.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

// Places a new widget with its top-left corner at a point in Qt coordinates. If the named screen
// is unknown, the first one is recorded instead; with no screens, the position stays at its
// default. The id is returned even when the plug-in does not offer the kind and no window appears.
QUuid DesktopWidgets::add(const QString& kind, WidgetFamily family, const QString& screen, QPointF topLeft)
{
    PlacedWidget widget{QUuid::createUuid(), kind, vesk::rawText(family), screen, {}, {}};
    const auto on = screenOf(screen);
    if (on) {
        const QSizeF size = familySize(family);
        const vesk::Rect frame = m_parts.screens.space().fromQt(QRectF(topLeft, size));
        widget.screen = on->id;
        widget.position = {frame.minX() - on->frame.origin.x, frame.minY() - on->frame.origin.y};
    }
    m_placed.push_back(widget);
    show(widget);
    save();
    keepLoginItem();
    emit placedChanged();
    return widget.id;
}

// Also works for a record that has no window. Signals the hidden window still sends before its
// deletion find neither record nor window under the id and have no effect.
void DesktopWidgets::remove(const QUuid& id)
{
    std::erase_if(m_placed, [&](const PlacedWidget& w) { return w.id == id; });
    // The window may be the one whose menu asked: it goes once the menu has returned.
    if (auto it = m_shown.find(id); it != m_shown.end()) {
        it->second->window->hide();
        // Taken out of its unique pointer first, since erasing the map entry would otherwise
        // delete the window at once, while its menu is still running.
        it->second->window.release()->deleteLater();
        m_shown.erase(it);
    }
    save();
    keepLoginItem();
    emit placedChanged();
}

void DesktopWidgets::setFamily(const QUuid& id, WidgetFamily family)
{
    PlacedWidget* widget = record(id);
    const auto it = m_shown.find(id);
    if (!widget || it == m_shown.end())
        return;
    Shown& shown = *it->second;
    // The top-left corner stays: in the stored y-up space the origin moves by the change of height.
    const double oldHeight = familySize(shown.window->family()).height();
    widget->family = vesk::rawText(family);
    // From small to large the height grows from 170 to 382, so y moves by -212: a widget at y 500
    // goes to 288, and its top edge stays at 670.
    widget->position.y += oldHeight - familySize(family).height();
    shown.window->setFamily(family);
    TimelineContext context = shown.timeline->context();
    context.family = family;
    context.size = familySize(family);
    shown.timeline->setContext(std::move(context));
    // Draws the current entry in the new size at once; the environment takes the size from the
    // window, which has to be resized by then.
    refresh(shown);
    save();
}

// Stores the new values and passes them to the timeline. Nothing is drawn here; the window changes
// when the timeline reports a new entry.
void DesktopWidgets::configure(const QUuid& id, Configuration configuration)
{
    PlacedWidget* widget = record(id);
    const auto it = m_shown.find(id);
    if (!widget || it == m_shown.end())
        return;
    // A copy, because the values are moved into the context further down.
    widget->configuration = configuration;
    save();
    TimelineContext context = it->second->timeline->context();
    context.configuration = std::move(configuration);
    it->second->timeline->setContext(std::move(context));
}

// Searches row by row from the top left of the visible area, 24 in from its edges and in steps of
// 16, for a place that meets no shown widget. With a small widget at (24, 24), which reaches to
// 194, the next free x in that row is 24 + 11 * 16 = 200.
QPointF DesktopWidgets::freeSpot(const screens::Screen& screen, QSizeF size) const
{
    const QRectF visible = m_parts.screens.space().toQt(screen.visibleFrame);
    const QPointF start = visible.topLeft() + QPointF(24, 24);
    std::vector<QRectF> taken;
    for (const auto& [id, shown] : m_shown)
        taken.push_back(QRectF(shown->window->geometry()));
    for (double y = start.y(); y + size.height() <= visible.bottom(); y += 16)
        for (double x = start.x(); x + size.width() <= visible.right(); x += 16) {
            const QRectF spot(QPointF(x, y), size);
            if (std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(spot); }))
                return spot.topLeft();
        }
    // A full screen still gets an answer, one that may overlap other widgets.
    return start;
}

// Reloads the timelines of the given kinds; an empty list means all of them.
void DesktopWidgets::reload(const std::vector<QString>& kinds)
{
    for (auto& [id, shown] : m_shown) {
        const PlacedWidget* widget = record(id);
        if (!widget)
            continue;
        if (kinds.empty() || std::find(kinds.begin(), kinds.end(), widget->kind) != kinds.end())
            shown->timeline->reload();
    }
}

void DesktopWidgets::askAgain()
{
    reload({});
}

// Writes the whole list, so widgets the plug-in does not offer at present keep their records.
void DesktopWidgets::save()
{
    m_parts.store.save(m_placed);
}

// Keeps the host starting at login exactly while at least one widget has a window, so it must run
// after m_shown has changed. Records without a window do not count. The item is touched only when
// its status differs from what is wanted, and a failure is only logged.
void DesktopWidgets::keepLoginItem()
{
    const bool wanted = !m_shown.empty();
    const auto status = m_parts.login.status();
    std::optional<QString> failure;
    if (wanted && status != login::LoginItems::Status::enabled)
        failure = m_parts.login.registerItem();
    else if (!wanted && status == login::LoginItems::Status::enabled)
        failure = m_parts.login.unregisterItem();
    if (failure)
        qCWarning(hostLog) << "The widgets' login item could not be changed:" << *failure;
}

} // namespace platform::widgets
