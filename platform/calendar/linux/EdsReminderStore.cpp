/*
 * Reads and completes tasks in Evolution Data Server on the calling thread and reports changes
 * between calls. Each request goes through `call`, which starts a time limit, takes the GLib
 * context from the watcher thread with a `Turn` and runs its work on `Lists`, the holder of the
 * bus, the source registry and the opened lists. Between calls the watcher iterates the same
 * context, so signals reach `Lists` and from there the change function. The mutex guards only the
 * hand-over flags; `Lists` has no lock and relies on one thread at a time having the context.
 */
#include "platform/calendar/linux/EdsSupport.h"

#include "platform/calendar/linux/EdsReminderStore.h"
#include "platform/calendar/CalendarLog.h"
#include "platform/calendar/linux/ReminderComponents.h"

#include <chrono>
#include <exception>
#include <condition_variable>
#include <mutex>
#include <map>
#include <set>

namespace platform::calendar {

using eds::ErrorText;
using eds::Ref;

namespace {

// Reminders due before `end`, not completed. The store reads floating times in a zone of its own,
// so the bound reaches a day further and the reader keeps what falls inside its own window.
QByteArray query(vesk::Date end)
{
    // An end of 86400 seconds becomes 172800, written as 19700103T000000Z. The range starts far
    // back so that overdue reminders match too.
    gchar* to = isodate_from_time_t(time_t(end.unixSeconds()) + 24 * 3600);
    const QByteArray text = QByteArrayLiteral("(and (not (is-completed?)) (due-in-time-range? (make-time \"")
        + "19000101T000000Z" + QByteArrayLiteral("\") (make-time \"") + to + QByteArrayLiteral("\")))");
    g_free(to);
    return text;
}

} // namespace

struct EdsReminderStore::Lists {
    struct List {
        Ref<ECalClient> client;
        Ref<ECalClientView> view;
        QString title;
    };

    EdsReminderStore* owner = nullptr;
    Ref<GDBusConnection> bus;
    Ref<ESourceRegistry> registry;
    std::map<QString, List> lists; // by source uid
    std::set<QString> unopened;    // lists whose failure to open was logged

    ~Lists() { disconnect(); }

    // Runs on the watcher thread between calls, or on the calling thread while a `Turn` begins.
    // The change function must not call back into the store from here: on the watcher thread the
    // new `Turn` would wait for the very iteration it runs in.
    void notify() { owner->m_changed(owner->m_changeContext); }

    // Handlers go first, so that nothing the view still delivers reaches this object once the list
    // is erased.
    void drop(List& list)
    {
        if (list.view) {
            g_signal_handlers_disconnect_by_data(list.view.get(), this);
            e_cal_client_view_stop(list.view.get(), nullptr);
        }
    }

    // Serves all the registry's signals alike: with the opened list forgotten, the next read
    // connects it afresh if it is enabled, and a new failure to open it is logged again.
    static void onSource(ESourceRegistry*, ESource* source, gpointer data)
    {
        auto* self = static_cast<Lists*>(data);
        if (!e_source_has_extension(source, E_SOURCE_EXTENSION_TASK_LIST))
            return;
        // A list that went away is opened again should it come back.
        const QString uid = QString::fromUtf8(e_source_get_uid(source));
        if (auto found = self->lists.find(uid); found != self->lists.end()) {
            self->drop(found->second);
            self->lists.erase(found);
        }
        self->unopened.erase(uid);
        self->notify();
    }

    static void onObjects(ECalClientView*, gpointer, gpointer data) { static_cast<Lists*>(data)->notify(); }

    // Keeps the present connection while the registry answers. Otherwise it builds everything anew
    // and returns false at the first step that fails, with `registry` left null so that the next
    // call starts over.
    bool connect(GCancellable* cancellable)
    {
        if (registry && eds::registryAnswers(bus.get(), cancellable))
            return true;
        disconnect();
        ErrorText error;
        bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error.error));
        if (!bus) {
            qCInfo(lcCalendar) << "No session bus for the task lists:" << error.text();
            return false;
        }
        // The process must outlive a session bus that goes away.
        g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
        if (!eds::registryAnswers(bus.get(), cancellable))
            return false;
        registry.reset(e_source_registry_new_sync(cancellable, &error.error));
        if (!registry) {
            qCInfo(lcCalendar) << "The task lists' source registry does not answer:" << error.text();
            return false;
        }
        for (const char* name : {"source-added", "source-removed", "source-enabled", "source-disabled"})
            g_signal_connect(registry.get(), name, G_CALLBACK(onSource), this);
        return true;
    }

    // Opens the source's list on first use; null when that fails. The pointer survives the adding
    // of other lists, since map nodes do not move, but ends when its own entry is erased.
    List* list(ESource* source, GCancellable* cancellable)
    {
        const QString uid = QString::fromUtf8(e_source_get_uid(source));
        if (auto found = lists.find(uid); found != lists.end())
            return &found->second;
        ErrorText error;
        // The -1 asks not to wait until the list's backend has reached its remote server.
        Ref<EClient> connected(
            e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, guint32(-1), cancellable, &error.error));
        if (!connected) {
            if (unopened.insert(uid).second)
                qCInfo(lcCalendar) << "Task list" << uid << "cannot be opened:" << error.text();
            return nullptr;
        }
        unopened.erase(uid);
        List made{Ref<ECalClient>(E_CAL_CLIENT(connected.release())), {},
            QString::fromUtf8(e_source_get_display_name(source))};
        // Every change of the list, once its view has started, is a change of the store.
        ECalClientView* view = nullptr;
        // The query #t matches every object. A view that cannot be made or started costs the list
        // only its change signals; it can still be read.
        if (e_cal_client_get_view_sync(made.client.get(), "#t", &view, cancellable, &error.error)) {
            made.view.reset(view);
            // Without flags the view reports later changes only, not the objects already there, so
            // opening a list does not itself count as a change.
            e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
            for (const char* name : {"objects-added", "objects-modified", "objects-removed"})
                g_signal_connect(view, name, G_CALLBACK(onObjects), this);
            e_cal_client_view_start(view, &error.error);
        }
        if (error.error)
            qCInfo(lcCalendar) << "Task list" << uid << "tells no changes:" << error.text();
        return &lists.emplace(uid, std::move(made)).first->second;
    }

    // Tolerates single failures: if one of three lists fails, the reminders of the other two are
    // returned; if all three fail, it throws; with no list enabled, the result is empty. Reminders
    // due up to a day past `end` may be among the results, as the query's margin is not trimmed
    // here.
    std::vector<StoreReminder> read(vesk::Date end, GCancellable* cancellable)
    {
        if (!connect(cancellable))
            throw StoreError("The task lists' source registry does not answer.");
        const QByteArray sexp = query(end);
        std::vector<StoreReminder> found;
        GList* sources = e_source_registry_list_enabled(registry.get(), E_SOURCE_EXTENSION_TASK_LIST);
        int failed = 0;
        int read = 0;
        for (GList* item = sources; item; item = item->next) {
            auto* source = E_SOURCE(item->data);
            const QString uid = QString::fromUtf8(e_source_get_uid(source));
            List* list = this->list(source, cancellable);
            if (!list) {
                ++failed;
                continue;
            }
            GSList* components = nullptr;
            ErrorText error;
            if (!e_cal_client_get_object_list_sync(
                    list->client.get(), sexp.constData(), &components, cancellable, &error.error)) {
                // A list that stopped answering is opened again on the next read.
                qCInfo(lcCalendar) << "Task list" << uid << "cannot be read:" << error.text();
                drop(*list);
                lists.erase(uid);
                ++failed;
                continue;
            }
            ++read;
            // Kept per list, because a TZID is first resolved by the list's own client. Failed
            // lookups are kept as null, so an unknown name is asked for once per list.
            std::map<QByteArray, ICalTimezone*> zones;
            const eds::ZoneLookup lookup = [&](const char* tzid) -> ICalTimezone* {
                const QByteArray key(tzid);
                if (auto known = zones.find(key); known != zones.end())
                    return known->second;
                ICalTimezone* zone = nullptr;
                if (!e_cal_client_get_timezone_sync(list->client.get(), tzid, &zone, cancellable, nullptr))
                    zone = nullptr;
                // A name the list does not define is tried as a TZID of libical's built-in zones,
                // then as a plain location such as Europe/Berlin.
                if (!zone)
                    zone = i_cal_timezone_get_builtin_timezone_from_tzid(tzid);
                if (!zone)
                    zone = i_cal_timezone_get_builtin_timezone(tzid);
                return zones[key] = zone;
            };
            for (GSList* c = components; c; c = c->next) {
                auto* component = static_cast<ICalComponent*>(c->data);
                // The query asks only about completion, so cancelled tasks are sorted out here.
                if (i_cal_component_isa(component) == I_CAL_VTODO_COMPONENT && eds::isIncomplete(component))
                    found.push_back(eds::reminderFrom(component, uid, list->title, lookup));
            }
            g_slist_free_full(components, g_object_unref);
        }
        g_list_free_full(sources, g_object_unref);
        if (failed > 0 && read == 0) {
            // Nothing answered: the store itself is gone, and the next read connects again.
            disconnect();
            throw StoreError("The task lists did not answer.");
        }
        return found;
    }

    // Drops the registry and every list; the next call connects again.
    void disconnect()
    {
        if (registry)
            g_signal_handlers_disconnect_by_data(registry.get(), this);
        for (auto& [uid, list] : lists)
            drop(list);
        lists.clear();
        registry.reset();
    }

    // An identifier that cannot be parsed, or whose list or task is gone, ends quietly, as nothing
    // is left to complete. A registry or list that does not answer throws instead.
    void complete(const QString& identifier, GCancellable* cancellable)
    {
        const auto address = eds::reminderAddress(identifier);
        if (!address)
            return;
        if (!connect(cancellable))
            throw StoreError("The task lists' source registry does not answer.");
        Ref<ESource> source(e_source_registry_ref_source(registry.get(), address->listUid.toUtf8().constData()));
        if (!source || !e_source_has_extension(source.get(), E_SOURCE_EXTENSION_TASK_LIST))
            return;
        List* list = this->list(source.get(), cancellable);
        if (!list)
            throw StoreError("The task list cannot be opened.");
        ICalComponent* found = nullptr;
        ErrorText error;
        if (!e_cal_client_get_object_sync(list->client.get(), address->uid.constData(),
                address->recurrenceId.isEmpty() ? nullptr : address->recurrenceId.constData(), &found, cancellable,
                &error.error)) {
            if (g_error_matches(error.error, E_CAL_CLIENT_ERROR, E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND))
                return;
            throw StoreError(error.text().toStdString());
        }
        Ref<ICalComponent> todo(found);
        if (i_cal_component_isa(todo.get()) != I_CAL_VTODO_COMPONENT)
            return;
        i_cal_component_set_status(todo.get(), I_CAL_STATUS_COMPLETED);
        // Repeated entries are removed too, so that exactly one completion time and one
        // percentage, 100, remain. Each lookup hands over a reference, which is dropped after the
        // removal.
        for (const ICalPropertyKind kind : {I_CAL_COMPLETED_PROPERTY, I_CAL_PERCENTCOMPLETE_PROPERTY}) {
            while (ICalProperty* old = i_cal_component_get_first_property(todo.get(), kind)) {
                i_cal_component_remove_property(todo.get(), old);
                g_object_unref(old);
            }
        }
        Ref<ICalTime> now(i_cal_time_new_current_with_zone(i_cal_timezone_get_utc_timezone()));
        i_cal_component_take_property(todo.get(), i_cal_property_new_completed(now.get()));
        i_cal_component_take_property(todo.get(), i_cal_property_new_percentcomplete(100));
        // With a recurrence id only that occurrence is changed, without one the whole task.
        if (!e_cal_client_modify_object_sync(list->client.get(), todo.get(),
                address->recurrenceId.isEmpty() ? E_CAL_OBJ_MOD_ALL : E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE,
                cancellable, &error.error))
            throw StoreError(error.text().toStdString());
    }
};

EdsReminderStore::EdsReminderStore(module::ChangeFunction changed, void* context)
    : m_changed(changed), m_changeContext(context), m_context(g_main_context_new()), m_lists(std::make_unique<Lists>())
{
    m_lists->owner = this;
    m_watcher = std::thread([this] { watch(); });
}

// The flag ends the watcher's loop and the wakeup brings it out of a blocking iteration. The
// `Turn` below then dispatches what is still pending, so the change function may yet run and its
// context must outlive this destructor.
EdsReminderStore::~EdsReminderStore()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_turn.notify_all();
    g_main_context_wakeup(static_cast<GMainContext*>(m_context));
    m_watcher.join();
    {
        // The store's objects end on the context they signal on.
        Turn turn(*this);
        m_lists.reset();
    }
    g_main_context_unref(static_cast<GMainContext*>(m_context));
}

// Dispatches the lists' signals while no call holds the context.
void EdsReminderStore::watch()
{
    auto* context = static_cast<GMainContext*>(m_context);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_turn.wait(lock, [this] { return m_quit || m_calls == 0; });
        if (m_quit)
            return;
        // Set under the lock that checked `m_calls`, so a starting `Turn` is either counted before
        // the check or sees this flag and waits.
        m_watching = true;
        lock.unlock();
        // Blocks until a signal or a wakeup comes. The context remembers a wakeup sent just before
        // this line and then returns at once, so a call is not left waiting.
        g_main_context_iteration(context, TRUE);
        lock.lock();
        m_watching = false;
        m_turn.notify_all();
    }
}

// Takes the context from the watcher for one call on the calling thread, and dispatches what its
// objects received meanwhile, so that nothing of it runs on two threads at once.
EdsReminderStore::Turn::Turn(EdsReminderStore& store) : m_store(store)
{
    auto* context = static_cast<GMainContext*>(store.m_context);
    std::unique_lock lock(store.m_mutex);
    ++store.m_calls;
    g_main_context_wakeup(context);
    store.m_turn.wait(lock, [&] { return !store.m_watching; });
    lock.unlock();
    // Pushing takes ownership of the context, so the watcher must be out of it by now. Objects
    // created during the call adopt this context and signal on it.
    g_main_context_push_thread_default(context);
    // Does not block. Lists whose source went away are forgotten here, before the call's work
    // looks them up.
    while (g_main_context_iteration(context, FALSE)) {}
}

EdsReminderStore::Turn::~Turn()
{
    // The context is given up before the count falls; the other way round, the watcher could try
    // to iterate it while this thread still owned it.
    g_main_context_pop_thread_default(static_cast<GMainContext*>(m_store.m_context));
    {
        std::lock_guard lock(m_store.m_mutex);
        --m_store.m_calls;
    }
    m_store.m_turn.notify_all();
}

template <typename Work>
auto EdsReminderStore::call(Work work)
{
    // Calls come one at a time; the limit cancels a call that hangs, so its caller gets an error.
    Ref<GCancellable> cancellable(g_cancellable_new());
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // The clock starts before the `Turn`, so waiting for the context counts towards the limit,
    // which covers the whole call and not each list.
    std::thread limit([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::milliseconds(callLimitMs), [&] { return done; }))
            g_cancellable_cancel(cancellable.get());
    });
    // Needed on both ways out, since destroying a thread that was not joined ends the process.
    const auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_all();
        limit.join();
    };
    try {
        Turn turn(*this);
        auto result = work(*m_lists, cancellable.get());
        finish();
        return result;
    } catch (...) {
        finish();
        throw;
    }
}

// Asking connects as well, so it may start the registry service and take as long as any other
// call.
AuthorizationStatus EdsReminderStore::authorizationStatus()
{
    return requestFullAccess() ? AuthorizationStatus::fullAccess : AuthorizationStatus::unknown;
}

bool EdsReminderStore::requestFullAccess()
{
    return call([](Lists& lists, GCancellable* cancellable) { return lists.connect(cancellable); });
}

std::vector<StoreReminder> EdsReminderStore::incompleteReminders(vesk::Date end)
{
    return call([end](Lists& lists, GCancellable* cancellable) { return lists.read(end, cancellable); });
}

void EdsReminderStore::complete(const QString& identifier)
{
    call([&identifier](Lists& lists, GCancellable* cancellable) {
        lists.complete(identifier, cancellable);
        // `call` keeps the result in a variable, so its work must return a value.
        return true;
    });
}

} // namespace platform::calendar
