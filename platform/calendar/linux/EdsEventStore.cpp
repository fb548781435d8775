/*
 * Reads calendar events from Evolution Data Server over the session bus. Each public call first
 * enters the store's private main context, then reuses or rebuilds the connection. A query goes to
 * the enabled calendars one after another; the components they return are expanded into
 * occurrences, and a callback filters these and appends them to one shared result. Opened
 * calendars are cached between calls, and dropped when they or the registry stop answering so that
 * a later call opens them again.
 */
#include "platform/calendar/linux/EdsSupport.h"

#include "platform/calendar/CalendarLog.h"
#include "platform/calendar/linux/EdsEventStore.h"

#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QTimeZone>

#include <map>

namespace platform::calendar {

namespace {

using eds::ErrorText;
using eds::Ref;
using eds::registryAnswers;
using eds::text;

// Brings an address to one form so that plain string equality can match an attendee with the user.
// Surrounding blanks, a leading "mailto:" in any letter case and differences of case all
// disappear.
QString address(const QString& calendarAddress)
{
    QString plain = calendarAddress.trimmed();
    if (plain.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        plain = plain.mid(7);
    return plain.toLower();
}

// Values without a counterpart here become unknown.
ParticipantStatus participantStatus(ICalParameterPartstat status)
{
    switch (status) {
    case I_CAL_PARTSTAT_NEEDSACTION:
        return ParticipantStatus::pending;
    case I_CAL_PARTSTAT_ACCEPTED:
        return ParticipantStatus::accepted;
    case I_CAL_PARTSTAT_DECLINED:
        return ParticipantStatus::declined;
    case I_CAL_PARTSTAT_TENTATIVE:
        return ParticipantStatus::tentative;
    case I_CAL_PARTSTAT_DELEGATED:
        return ParticipantStatus::delegated;
    case I_CAL_PARTSTAT_COMPLETED:
        return ParticipantStatus::completed;
    case I_CAL_PARTSTAT_INPROCESS:
        return ParticipantStatus::inProcess;
    default:
        return ParticipantStatus::unknown;
    }
}

// A component without a status, or with one that events do not use here, gives none.
EventStatus eventStatus(ICalPropertyStatus status)
{
    switch (status) {
    case I_CAL_STATUS_CONFIRMED:
        return EventStatus::confirmed;
    case I_CAL_STATUS_TENTATIVE:
        return EventStatus::tentative;
    case I_CAL_STATUS_CANCELLED:
        return EventStatus::cancelled;
    default:
        return EventStatus::none;
    }
}

// The list is made at the first attendee property, so an event without attendees gives an absent
// list, not an empty one.
std::optional<std::vector<Participant>> attendees(ICalComponent* component, const QStringList& ownAddresses)
{
    std::optional<std::vector<Participant>> list;
    // The component itself keeps the position of this walk, so the body must not start another
    // property walk on it.
    for (Ref<ICalProperty> property(i_cal_component_get_first_property(component, I_CAL_ATTENDEE_PROPERTY)); property;
         property.reset(i_cal_component_get_next_property(component, I_CAL_ATTENDEE_PROPERTY))) {
        Participant participant;
        if (const auto value = text(i_cal_property_get_attendee(property.get())))
            participant.isCurrentUser = ownAddresses.contains(address(*value));
        // An attendee without this parameter keeps the unknown status.
        if (Ref<ICalParameter> partstat{i_cal_property_get_first_parameter(property.get(), I_CAL_PARTSTAT_PARAMETER)})
            participant.status = participantStatus(i_cal_parameter_get_partstat(partstat.get()));
        if (!list)
            list.emplace();
        list->push_back(participant);
    }
    return list;
}

std::optional<QString> url(ICalComponent* component)
{
    Ref<ICalProperty> property(i_cal_component_get_first_property(component, I_CAL_URL_PROPERTY));
    return property ? text(i_cal_property_get_url(property.get())) : std::nullopt;
}

// What one expansion needs besides the component and its occurrence.
struct Expansion {
    // Borrowed from the cached client, which must stay in the map while the expansion runs.
    const QStringList* ownAddresses;
    // Read for times that carry no zone of their own.
    ICalTimezone* localZone;
    // Places the start of all-day dates.
    QTimeZone qtZone;
    // The asked interval is half open: the start belongs to it, the end does not.
    vesk::Date start;
    vesk::Date end;
    std::vector<StoreEvent>* found;
};

// Turns a calendar time into a moment. A date without a time becomes the start of that day in the
// store's zone: 10 March in a zone one hour ahead of UTC is 9 March 23:00 UTC. A time with a zone
// is read in that zone, and a floating one in the local zone.
vesk::Date dateOf(ICalTime* time, const Expansion& expansion)
{
    if (i_cal_time_is_date(time)) {
        const QDate day(i_cal_time_get_year(time), i_cal_time_get_month(time), i_cal_time_get_day(time));
        return vesk::Date::fromQDateTime(day.startOfDay(expansion.qtZone));
    }
    ICalTimezone* zone = i_cal_time_get_timezone(time);
    return vesk::Date::fromUnix(double(i_cal_time_as_timet_with_zone(time, zone ? zone : expansion.localZone)));
}

// Called once per occurrence during an expansion. It returns TRUE for skipped occurrences as well,
// because FALSE would end the expansion and lose the ones that follow.
gboolean addOccurrence(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data, GCancellable*, GError**)
{
    const auto& expansion = *static_cast<const Expansion*>(data);
    // The store's range test counts touching ends as overlap (an all-day event of the day before
    // "occurs" at midnight); only the occurrences that overlap the asked interval are kept.
    const vesk::Date from = dateOf(start, expansion);
    // An occurrence without an end is treated as having no length.
    const vesk::Date to = end && !i_cal_time_is_null_time(end) ? dateOf(end, expansion) : from;
    // Asked for 10 March 00:00 to 11 March 00:00, an all-day event of 9 March ends exactly at the
    // start and is dropped. An event of no length at 10 March 00:00 passes through the last
    // comparison.
    if (!(from < expansion.end && (to > expansion.start || from >= expansion.start)))
        return TRUE;
    StoreEvent event;
    // Occurrences of one recurring event share this identifier; their start dates tell them apart.
    event.eventIdentifier = text(i_cal_component_get_uid(component));
    event.title = text(i_cal_component_get_summary(component));
    event.isAllDay = i_cal_time_is_date(start);
    event.startDate = from;
    event.endDate = to;
    event.status = eventStatus(i_cal_component_get_status(component));
    event.attendees = attendees(component, *expansion.ownAddresses);
    event.url = url(component);
    event.location = text(i_cal_component_get_location(component));
    event.notes = text(i_cal_component_get_description(component));
    expansion.found->push_back(std::move(event));
    return TRUE;
}

} // namespace

// What one working connection holds. Members are destroyed in reverse order, so the clients go
// before the registry and the registry before the bus.
struct EdsEventStore::Connection {
    struct Client {
        Ref<ECalClient> client;
        QStringList ownAddresses; // the account's address, for the user's own attendee entry
    };

    Ref<GDBusConnection> bus;
    Ref<ESourceRegistry> registry;
    // A map keeps its elements in place, so a pointer to a client stays valid while others are
    // added, until its own entry is erased or the connection is reset.
    std::map<QString, Client> clients; // by source uid

    // Gives the cached client of a calendar or opens it. A failed open is not cached, so the next
    // read tries again. The pointer belongs to the map.
    Client* client(ESource* source)
    {
        const QString uid = QString::fromUtf8(e_source_get_uid(source));
        if (auto found = clients.find(uid); found != clients.end())
            return &found->second;
        ErrorText error;
        Ref<EClient> connected(
            e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error.error));
        if (!connected) {
            qCInfo(lcCalendar) << "Calendar" << uid << "cannot be opened:" << error.text();
            return nullptr;
        }
        // The reference moves from the general client type to the calendar one, without a second
        // reference being taken.
        Client made{Ref<ECalClient>(E_CAL_CLIENT(connected.release())), {}};
        gchar* value = nullptr;
        if (e_client_get_backend_property_sync(
                E_CLIENT(made.client.get()), E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, &value, nullptr, nullptr)) {
            // The property may list several addresses separated by commas, and each is brought to
            // the form that attendees are compared in.
            for (const QString& part : QString::fromUtf8(value).split(QLatin1Char(','), Qt::SkipEmptyParts))
                made.ownAddresses << address(part);
        }
        g_free(value);
        // Covers both a failed property call and an empty answer.
        if (made.ownAddresses.isEmpty())
            made.ownAddresses = identityAddresses();
        return &clients.emplace(uid, std::move(made)).first->second;
    }

    // The user's mail identities, for a calendar without an account address of its own (a local
    // one): invitations saved into it name the user by one of these.
    QStringList identityAddresses() const
    {
        QStringList addresses;
        GList* identities = e_source_registry_list_enabled(registry.get(), E_SOURCE_EXTENSION_MAIL_IDENTITY);
        for (GList* item = identities; item; item = item->next) {
            auto* identity = static_cast<ESourceMailIdentity*>(
                e_source_get_extension(E_SOURCE(item->data), E_SOURCE_EXTENSION_MAIL_IDENTITY));
            // The address is copied out here because the sources behind it are released below.
            if (const auto value = text(e_source_mail_identity_get_address(identity)))
                addresses << address(*value);
        }
        g_list_free_full(identities, g_object_unref);
        return addresses;
    }
};

// Makes the store's own main context the calling thread's default for one call, and dispatches
// what its objects received since the last call, so that nothing of it runs on another thread.
class EdsEventStore::OnThisThread {
public:
    // Executor calls may land on different threads, so the context is pushed anew for each call.
    // GLib objects created while it is the default deliver their events to it.
    explicit OnThisThread(void* context) : m_context(static_cast<GMainContext*>(context))
    {
        g_main_context_push_thread_default(m_context);
        // FALSE keeps the iteration from blocking: the loop handles what is already waiting and
        // ends when nothing is ready.
        while (g_main_context_iteration(m_context, FALSE)) {}
    }
    // The pop must happen on the thread that pushed, in reverse order, which a local variable in
    // the calling method ensures.
    ~OnThisThread() { g_main_context_pop_thread_default(m_context); }
    OnThisThread(const OnThisThread&) = delete;
    OnThisThread& operator=(const OnThisThread&) = delete;

private:
    GMainContext* m_context;
};

// Only the context is made here; the bus and the registry wait for the first call.
EdsEventStore::EdsEventStore(QByteArray zoneId)
    : m_zoneId(zoneId.isEmpty() ? QTimeZone::systemTimeZoneId() : std::move(zoneId)), m_context(g_main_context_new())
{}

EdsEventStore::~EdsEventStore()
{
    {
        // The connection's objects are released with their context as the default. The inner block
        // then pops the context before its last reference is given up below.
        OnThisThread scope(m_context);
        m_connection.reset();
    }
    g_main_context_unref(static_cast<GMainContext*>(m_context));
}

// Makes sure there is a connection that answers, reusing the present one when it does. Callers
// must already hold an OnThisThread scope, so that new objects belong to the store's context.
bool EdsEventStore::connect()
{
    if (m_connection && registryAnswers(m_connection->bus.get()))
        return true;
    // A connection that no longer answers takes its cached clients with it, since they belong to
    // the old registry.
    m_connection.reset();
    // Built in a local variable and stored at the end, so an early return leaves no half-made
    // connection behind.
    auto connection = std::make_unique<Connection>();
    ErrorText error;
    connection->bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error.error));
    if (!connection->bus) {
        qCInfo(lcCalendar) << "No session bus for the calendar store:" << error.text();
        return false;
    }
    // The process must outlive a session bus that goes away.
    g_dbus_connection_set_exit_on_close(connection->bus.get(), FALSE);
    if (!registryAnswers(connection->bus.get()))
        return false;
    connection->registry.reset(e_source_registry_new_sync(nullptr, &error.error));
    if (!connection->registry) {
        qCInfo(lcCalendar) << "The calendar store's source registry does not answer:" << error.text();
        return false;
    }
    m_connection = std::move(connection);
    return true;
}

AuthorizationStatus EdsEventStore::authorizationStatus()
{
    // The status follows from whether the store can be reached: full access when it can, unknown
    // when it cannot.
    OnThisThread scope(m_context);
    return connect() ? AuthorizationStatus::fullAccess : AuthorizationStatus::unknown;
}

bool EdsEventStore::requestFullAccess()
{
    OnThisThread scope(m_context);
    return connect();
}

std::vector<StoreEvent> EdsEventStore::events(vesk::Date start, vesk::Date end)
{
    OnThisThread scope(m_context);
    if (!connect())
        throw StoreError("The calendar store's source registry does not answer.");
    const time_t from = time_t(start.unixSeconds());
    const time_t to = time_t(end.unixSeconds());
    gchar* isoFrom = isodate_from_time_t(from);
    gchar* isoTo = isodate_from_time_t(to);
    // The zone is passed along so that the store reads floating times as this code does. The text
    // is copied into the query, so both date strings can be freed right after.
    gchar* query = g_strdup_printf(
        "(occur-in-time-range? (make-time \"%s\") (make-time \"%s\") \"%s\")", isoFrom, isoTo, m_zoneId.constData());
    g_free(isoFrom);
    g_free(isoTo);

    ICalTimezone* localZone = i_cal_timezone_get_builtin_timezone(m_zoneId.constData());
    // A zone id that the library does not know falls back to UTC for floating times.
    if (!localZone)
        localZone = i_cal_timezone_get_utc_timezone();
    // Filled calendar by calendar and not sorted by date.
    std::vector<StoreEvent> found;
    GList* sources = e_source_registry_list_enabled(m_connection->registry.get(), E_SOURCE_EXTENSION_CALENDAR);
    int failed = 0;
    int read = 0;
    for (GList* item = sources; item; item = item->next) {
        auto* source = E_SOURCE(item->data);
        auto* client = m_connection->client(source);
        if (!client) {
            ++failed;
            continue;
        }
        GSList* components = nullptr;
        ErrorText error;
        if (!e_cal_client_get_object_list_sync(client->client.get(), query, &components, nullptr, &error.error)) {
            // A calendar that stopped answering is opened again on the next read.
            qCInfo(lcCalendar) << "Calendar" << e_source_get_uid(source) << "cannot be read:" << error.text();
            // This destroys the entry that the client pointer refers to, so the pointer must not
            // be used after it.
            m_connection->clients.erase(QString::fromUtf8(e_source_get_uid(source)));
            ++failed;
            continue;
        }
        ++read;
        Expansion expansion{&client->ownAddresses, localZone, QTimeZone(m_zoneId), start, end, &found};
        for (GSList* c = components; c; c = c->next) {
            auto* component = static_cast<ICalComponent*>(c->data);
            // Occurrences that were changed one by one come with their recurring event.
            Ref<ICalTime> recurrence(i_cal_component_get_recurrenceid(component));
            // Expanding them here as well would list the same occurrence twice.
            if (recurrence && !i_cal_time_is_null_time(recurrence.get()))
                continue;
            // The callback runs before this call returns, so the expansion can live on the stack
            // and collect straight into the result.
            e_cal_client_generate_instances_for_object_sync(
                client->client.get(), component, from, to, nullptr, addOccurrence, &expansion);
        }
        g_slist_free_full(components, g_object_unref);
    }
    g_list_free_full(sources, g_object_unref);
    g_free(query);
    // With three calendars, one read and two failures still give a partial result. No enabled
    // calendar at all gives an empty list, not an error.
    if (failed > 0 && read == 0) {
        // Nothing answered: the store itself is gone, and the next read connects again.
        m_connection.reset();
        throw StoreError("The calendar store did not answer.");
    }
    return found;
}

} // namespace platform::calendar
