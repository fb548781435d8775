/*
 * Presents a PulseAudio server's sinks as audio objects with addressed properties: each sink gets
 * a device id and a stream id, and the system object lists the devices and names the default one.
 * Server notices and the answers to questions asked on the Pulse thread fill a cache and tell
 * listeners what changed. Reads use that cache while its counters show it to be current, and
 * otherwise make a synchronous round trip. Writes wait for the server's verdict and then distrust
 * the cached state until a later answer arrives. Callers outside the Pulse thread take the
 * connection's lock to reach the cache.
 */
#include "platform/audio/linux/PulseAudioObjects.h"

#include "platform/audio/AudioLog.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

#include <atomic>
#include <cmath>
#include <map>
#include <optional>

namespace platform::audio {

namespace {

// A copy of what the server said about one sink, with its own strings, since Pulse's info
// structure is valid only during the callback that delivers it.
struct Sink {
    quint32 index = PA_INVALID_INDEX;
    ObjectID device = unknownObject;
    QString name;
    QString description;
    pa_cvolume volume{};
    bool muted = false;
};

enum class Kind { none, system, device, stream };

// What an object id resolves to. `index` is set for devices and streams, `stream` for streams
// only.
struct Target {
    Kind kind = Kind::none;
    quint32 index = PA_INVALID_INDEX;
    ObjectID stream = unknownObject;
};

struct Known {
    bool exists = false;
    bool settable = false;
};

// The properties each kind of object offers.
Known known(Kind kind, const PropertyAddress& address)
{
    // An address that is not listed here yields exists = false, and so does every address of a
    // stream object or of no object.
    if (address.element != mainElement)
        return {};
    if (kind == Kind::system) {
        if (address == address::devices)
            return {true, false};
        if (address == address::defaultOutputDevice)
            return {true, true};
    } else if (kind == Kind::device) {
        // Streams are offered in the input scope too, where the answer is an empty list instead of
        // an unknown property.
        if (address.selector == selector::streams)
            return {address.scope == scope::output || address.scope == scope::input || address.scope == scope::global,
                false};
        if ((address.selector == selector::deviceUID || address.selector == selector::name)
            && address.scope == scope::global)
            return {true, false};
        if (address == address::virtualMainVolume || address == address::mute)
            return {true, true};
    }
    return {};
}

float volumeFraction(const pa_cvolume& volume)
{
    // PA_VOLUME_NORM is 100 %. Pulse allows louder sinks, so an average of 1.5 times the norm is
    // reported as 1.0, and half the norm as 0.5.
    const double average = double(pa_cvolume_avg(&volume)) / double(PA_VOLUME_NORM);
    return float(std::min(1.0, average));
}

// The channels scaled so that their average is `fraction` of 100 %, keeping the balance.
pa_cvolume scaled(pa_cvolume volume, float fraction)
{
    // Channels at 65536 and 32768 average 49152. A fraction of 0.5 makes the target 32768, and the
    // channels become 43691 and 21845, which average 32768 again and keep their ratio of two to
    // one.
    const double target = std::round(double(std::clamp(fraction, 0.0f, 1.0f)) * double(PA_VOLUME_NORM));
    const double average = double(pa_cvolume_avg(&volume));
    for (unsigned i = 0; i < volume.channels; ++i) {
        // With every channel at zero there is no ratio to keep and nothing to divide by, so each
        // channel gets the target itself.
        const double channel = average > 0 ? std::round(double(volume.values[i]) * target / average) : target;
        // With a strong imbalance one channel can land far above the average, so it is capped at
        // the largest volume Pulse accepts.
        volume.values[i] = pa_volume_t(std::min(channel, double(PA_VOLUME_MAX)));
    }
    return volume;
}

} // namespace

// The cache of the server's sinks and default, with the questions that keep it current. Pulse
// callbacks receive a plain pointer to it, so it must outlive every operation that is still
// running.
struct PulseAudioObjects::State {
    struct Entry {
        ObjectID device = unknownObject;
        ObjectID stream = unknownObject;
        QString name;
        // Empty until the first answer is remembered, which makes that first answer count as a
        // change of both volume and mute.
        std::optional<pa_volume_t> volume; // last values seen by events, to tell what changed
        std::optional<bool> muted;
        // Stays empty for an entry made only by a synchronous query; such a sink has its ids, but
        // the cached reads do not take it for known.
        std::optional<Sink> info; // the server's latest answer about it
    };

    PulseConnection* connection = nullptr;
    ListenerRegistry* listeners = nullptr;
    std::map<quint32, Entry> sinks; // by sink index
    // Reverse lookups from object id to sink index. They must gain and lose entries together with
    // `sinks`, as entry(), forget() and clear() do.
    std::map<ObjectID, quint32> devices;
    std::map<ObjectID, quint32> streams;
    // Each sink takes two ids in a row: the first becomes device 2 with stream 3, the next device
    // 4 with stream 5. clear() does not reset the counter, so an id from before a reconnect does
    // not come to name another sink.
    ObjectID nextID = 2;
    std::optional<QString> defaultSink;
    // Whether `defaultSink` is the server's latest answer. The server's change notices keep it so;
    // after a change of our own, only an answer to a question asked after it counts. The server
    // answers in order, so counting the questions tells which answer that is.
    bool defaultCurrent = false;
    quint64 serverAsked = 0;
    quint64 serverAnswered = 0;
    quint64 ownChangeAfter = 0;
    // Operations this object holds a reference to, so that they can be cancelled before the state
    // goes away.
    std::vector<pa_operation*> pending;
    // The sinks' answers stand for the server's state once the list asked on connecting has come
    // and every question asked since (on a notice, or after a change of our own) is answered.
    bool listed = false;
    quint64 sinksAsked = 0;
    quint64 sinksAnswered = 0;

    // Finds the entry of a sink or makes one with fresh ids. The reference stays valid while other
    // sinks come and go, because map nodes do not move.
    Entry& entry(quint32 index)
    {
        auto found = sinks.find(index);
        if (found == sinks.end()) {
            Entry added{nextID, nextID + 1, {}, std::nullopt, std::nullopt, std::nullopt};
            nextID += 2;
            devices[added.device] = index;
            streams[added.stream] = index;
            found = sinks.emplace(index, added).first;
        }
        return found->second;
    }

    // Converts an answer and, as a side effect, registers the sink and refreshes its name. Even a
    // synchronous query can therefore hand out ids for a sink whose notice has not come yet.
    Sink sink(const pa_sink_info& info)
    {
        Entry& e = entry(info.index);
        e.name = QString::fromUtf8(info.name);
        // The description is optional in Pulse, so the sink's name stands in for it.
        return Sink{info.index, e.device, QString::fromUtf8(info.name),
            QString::fromUtf8(info.description ? info.description : info.name), info.volume, info.mute != 0};
    }

    bool sinksCurrent() const { return connection->ready() && listed && sinksAnswered == sinksAsked; }

    // A question about sinks, counted until its end (`eol`) comes.
    void askSinks(pa_operation* operation)
    {
        // A request that could not be made gets no answer. Counting it would leave the two
        // counters unequal and send every later read to the server.
        if (operation)
            ++sinksAsked;
        track(operation);
    }
    void sinksAnswer(int eol)
    {
        // Pulse calls back once per sink with eol at 0 and then once more with a positive eol, or
        // with a negative one on failure. Counting only the nonzero call gives one answer per
        // question, however many sinks it lists.
        if (eol != 0)
            ++sinksAnswered;
    }

    // Drops the sink with both of its ids. An unknown index is ignored, since a sink can be
    // removed before its details ever arrived.
    void forget(quint32 index)
    {
        const auto found = sinks.find(index);
        if (found == sinks.end())
            return;
        devices.erase(found->second.device);
        streams.erase(found->second.stream);
        sinks.erase(found);
    }

    void clear()
    {
        sinks.clear();
        devices.clear();
        streams.clear();
        defaultSink.reset();
        defaultCurrent = false;
        // The counters restart together; resetting just one side would make old and new questions
        // impossible to match.
        serverAsked = serverAnswered = ownChangeAfter = 0;
        listed = false;
        sinksAsked = sinksAnswered = 0;
    }

    void track(pa_operation* operation)
    {
        // Finished operations are released whenever a new one is tracked, which keeps the list
        // from growing with every notice.
        std::erase_if(pending, [](pa_operation* o) {
            if (pa_operation_get_state(o) == PA_OPERATION_RUNNING)
                return false;
            pa_operation_unref(o);
            return true;
        });
        if (operation)
            pending.push_back(operation);
    }

    void cancelPending()
    {
        for (pa_operation* o : pending) {
            // Cancelling keeps the callback from running later with a pointer to a destroyed
            // state. The reference is released whether or not the operation was still running.
            if (pa_operation_get_state(o) == PA_OPERATION_RUNNING)
                pa_operation_cancel(o);
            pa_operation_unref(o);
        }
        pending.clear();
    }

    // The two lists run in parallel: the value at a position belongs to the address at the same
    // position.
    struct Changes {
        std::vector<PropertyAddress> addresses;
        std::vector<PropertyData> values; // as a read would answer them
    };

    // Remembers a sink's values; says which of its addresses changed since the last time, and to what.
    Changes remember(Entry& e, const pa_sink_info& info)
    {
        Changes changes;
        const pa_volume_t volume = pa_cvolume_avg(&info.volume);
        // Compares the averages, so a shift of balance that leaves the average alone is no change
        // to listeners, though `info` still takes the new channel volumes.
        if (e.volume != volume) {
            changes.addresses.push_back(address::virtualMainVolume);
            changes.values.emplace_back(volumeFraction(info.volume));
        }
        if (e.muted != (info.mute != 0)) {
            changes.addresses.push_back(address::mute);
            changes.values.emplace_back(quint32(info.mute != 0 ? 1 : 0));
        }
        e.volume = volume;
        e.muted = info.mute != 0;
        // sink() looks up the same entry by index, so `e` remains valid and its name is updated
        // along the way.
        e.info = sink(info);
        return changes;
    }

    // On the Pulse thread, from here on.

    // A question for the server's state, whose answer updates `defaultSink`.
    void askServer(pa_operation* operation)
    {
        if (operation)
            ++serverAsked;
        track(operation);
    }
    void answered(bool withState)
    {
        // With three questions asked before our own change, the first three answers may describe
        // the old default. Only the fourth makes 4 > 3 true and the cached value current again. A
        // failed answer is counted too, to keep the numbering in step.
        ++serverAnswered;
        defaultCurrent = withState && serverAnswered > ownChangeAfter;
    }

    void connected(pa_context* context)
    {
        // Sink indices belong to one server connection, so whatever an earlier one left is dropped
        // before the new list is asked for.
        clear();
        askSinks(pa_context_get_sink_info_list(
            context,
            [](pa_context* c, const pa_sink_info* info, int eol, void* data) {
                auto* self = static_cast<State*>(data);
                self->sinksAnswer(eol);
                // Only a list that ended well counts. After a failed one `listed` stays false and
                // reads go to the server.
                if (eol > 0)
                    self->listed = true;
                if (info)
                    self->remember(self->entry(info->index), *info);
                else if (eol)
                    self->askServer(pa_context_get_server_info(
                        c,
                        [](pa_context*, const pa_server_info* server, void* data) {
                            auto* self = static_cast<State*>(data);
                            self->answered(server != nullptr);
                            self->defaultSink =
                                QString::fromUtf8(server && server->default_sink_name ? server->default_sink_name : "");
                            // One notice covers both properties, whether or not the server info
                            // arrived, so that listeners read again after a reconnect.
                            self->listeners->notify(systemObject, {address::devices, address::defaultOutputDevice});
                        },
                        self));
            },
            this));
    }

    void disconnected()
    {
        // Cleared before the notice, so that a listener no longer finds the lost server's devices.
        clear();
        listeners->notify(systemObject, {address::devices, address::defaultOutputDevice});
    }

    // An answer about sinks already known; listeners hear what changed.
    static void changedSink(pa_context*, const pa_sink_info* info, int eol, void* data)
    {
        auto* self = static_cast<State*>(data);
        // Counted before the early return below, because the closing call carries no sink and
        // would otherwise be missed.
        self->sinksAnswer(eol);
        // A sink removed meanwhile is not brought back.
        const auto found = info ? self->sinks.find(info->index) : self->sinks.end();
        if (found == self->sinks.end())
            return;
        // The notice carries the new values, so that no listener has to ask again.
        const auto changes = self->remember(found->second, *info);
        if (!changes.addresses.empty())
            self->listeners->notify(found->second.device, changes.addresses, changes.values);
    }

    void event(pa_context* context, unsigned event, quint32 index)
    {
        // Pulse packs what changed and how it changed into one number, so each part is masked out
        // before comparing.
        const unsigned facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const unsigned type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
            if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
                forget(index);
                listeners->notify(systemObject, {address::devices});
            } else if (type == PA_SUBSCRIPTION_EVENT_NEW) {
                askSinks(pa_context_get_sink_info_by_index(
                    context, index,
                    [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                        auto* self = static_cast<State*>(data);
                        self->sinksAnswer(eol);
                        // The closing call has no sink, nor does the answer when the sink vanished
                        // before the question reached the server. In both cases there is nothing
                        // to add.
                        if (!info)
                            return;
                        // The changes are not passed on here: the device is new to listeners, who
                        // hear of the device list instead.
                        self->remember(self->entry(info->index), *info);
                        self->listeners->notify(systemObject, {address::devices});
                    },
                    this));
            } else {
                // The notice says only that something about the sink changed; changedSink finds
                // out what by comparing the answer with the remembered values.
                askSinks(pa_context_get_sink_info_by_index(context, index, changedSink, this));
            }
        } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            askServer(pa_context_get_server_info(
                context,
                [](pa_context*, const pa_server_info* server, void* data) {
                    auto* self = static_cast<State*>(data);
                    self->answered(server != nullptr);
                    if (!server)
                        return;
                    const QString name = QString::fromUtf8(server->default_sink_name ? server->default_sink_name : "");
                    // Server notices also come for other changes, so listeners are told only when
                    // the name differs.
                    if (self->defaultSink == name)
                        return;
                    self->defaultSink = name;
                    self->listeners->notify(systemObject, {address::defaultOutputDevice});
                },
                this));
        }
    }

    // Synchronous queries, from any thread but the Pulse thread.

    Target target(ObjectID object) const
    {
        PulseConnection::Lock lock(*connection);
        if (object == systemObject)
            return {Kind::system};
        if (const auto found = devices.find(object); found != devices.end())
            return {Kind::device, found->second};
        if (const auto found = streams.find(object); found != streams.end())
            return {Kind::stream, found->second, object};
        return {};
    }

    // Which object and property an address names, or why none.
    Status resolve(ObjectID object, const PropertyAddress& address, Target& target, Known& property) const
    {
        // Checked first because the id maps are empty without a server, and a known device would
        // otherwise be reported as a bad object.
        if (!connection->ready())
            return status::notRunning;
        target = this->target(object);
        if (target.kind == Kind::none)
            return status::badObject;
        property = known(target.kind, address);
        return property.exists ? status::ok : status::unknownProperty;
    }

    ObjectID streamOf(quint32 index) const
    {
        PulseConnection::Lock lock(*connection);
        const auto found = sinks.find(index);
        return found == sinks.end() ? unknownObject : found->second.stream;
    }

    // Gathers the answer of one synchronous query. It lives on the caller's stack and is filled on
    // the Pulse thread while the caller waits in call().
    struct SinkQuery {
        State* state;
        std::vector<Sink> sinks;
        int error = 0;
    };

    static void collect(pa_context* context, const pa_sink_info* info, int eol, void* data)
    {
        auto* query = static_cast<SinkQuery*>(data);
        if (info)
            query->sinks.push_back(query->state->sink(*info));
        else if (eol < 0)
            query->error = pa_context_errno(context);
    }

    // The sinks as the server's notices left them; false when they may not tell the server's state.
    bool knownSinks(std::vector<Sink>& out) const
    {
        PulseConnection::Lock lock(*connection);
        // One unanswered question is enough to refuse: with three asked and two answered, the
        // missing answer may change any of the sinks.
        if (!sinksCurrent())
            return false;
        out.clear();
        for (const auto& [index, e] : sinks) {
            if (e.info)
                out.push_back(*e.info);
        }
        return true;
    }

    Status listSinks(std::vector<Sink>& out)
    {
        // The notices keep the list: a monitor that reads every few seconds costs the server nothing.
        if (knownSinks(out))
            return status::ok;
        SinkQuery query{this, {}, 0};
        const Status status =
            connection->call([&](pa_context* c) { return pa_context_get_sink_info_list(c, collect, &query); });
        if (status != status::ok)
            return status;
        if (query.error != 0)
            return PulseConnection::statusFromError(query.error);
        out = std::move(query.sinks);
        return status::ok;
    }

    Status sinkByIndex(quint32 index, Sink& out)
    {
        {
            PulseConnection::Lock lock(*connection);
            if (sinksCurrent()) {
                // When the cache is current, a missing sink is an answer in itself: the server no
                // longer has it, and no round trip is made.
                const auto found = sinks.find(index);
                if (found == sinks.end() || !found->second.info)
                    return status::badObject;
                out = *found->second.info;
                return status::ok;
            }
        }
        // Reached with the lock released by the end of the block above, as call() has to wait for
        // the Pulse thread to deliver the answer.
        SinkQuery query{this, {}, 0};
        const Status status = connection->call(
            [&](pa_context* c) { return pa_context_get_sink_info_by_index(c, index, collect, &query); });
        if (status != status::ok)
            return status;
        // An error from the server is translated, while an empty answer without an error means
        // there is no such sink.
        if (query.error != 0 || query.sinks.empty())
            return query.error == 0 ? status::badObject : PulseConnection::statusFromError(query.error);
        out = query.sinks.front();
        return status::ok;
    }

    // The default sink's object id as the server's notices left it; absent when they do not tell.
    std::optional<ObjectID> knownDefaultOutput() const
    {
        PulseConnection::Lock lock(*connection);
        if (!defaultCurrent || !defaultSink)
            return std::nullopt;
        if (defaultSink->isEmpty())
            return unknownObject;
        for (const auto& [index, e] : sinks) {
            if (e.name == *defaultSink)
                return e.device;
        }
        // The default is named but no cached sink carries that name, as when the sink was just
        // removed. The server has to settle it.
        return std::nullopt;
    }

    // The default sink's object id, 0 when the server has none. Answered without a round trip while
    // the server's notices tell it: a spectrum asks every second.
    Status defaultOutput(ObjectID& out)
    {
        if (const auto known = knownDefaultOutput()) {
            out = *known;
            return status::ok;
        }
        // The name is copied into a byte array because the server info is gone once the callback
        // returns, and the second query below still needs it.
        struct Query {
            QByteArray name;
            bool answered = false;
        } server;
        Status status = connection->call([&](pa_context* c) {
            return pa_context_get_server_info(
                c,
                [](pa_context*, const pa_server_info* info, void* data) {
                    auto* q = static_cast<Query*>(data);
                    q->answered = info != nullptr;
                    if (info && info->default_sink_name)
                        q->name = info->default_sink_name;
                },
                &server);
        });
        if (status != status::ok)
            return status;
        if (!server.answered)
            return status::unspecified;
        out = unknownObject;
        if (server.name.isEmpty())
            return status::ok;
        // The server reports its default by name only, so a second query turns the name into a
        // sink. collect() registers it, which gives it a device id if it had none.
        SinkQuery query{this, {}, 0};
        status = connection->call([&](pa_context* c) {
            return pa_context_get_sink_info_by_name(c, server.name.constData(), collect, &query);
        });
        if (status != status::ok)
            return status;
        // A default that names no sink (it was just removed) is no default.
        if (!query.sinks.empty())
            out = query.sinks.front().device;
        return status::ok;
    }

    // What the server said to one change. Both fields at zero mean that no verdict was recorded.
    struct Outcome {
        int success = 0;
        int error = 0;
    };
    // The server's last refusal of a change; calls come from any thread.
    std::atomic<int> lastError = 0;

    static void finished(pa_context* context, int success, void* data)
    {
        auto* outcome = static_cast<Outcome*>(data);
        outcome->success = success;
        if (!success)
            outcome->error = pa_context_errno(context);
    }

    // Runs one change to its end. A request that could not be carried out, a refusal by the server
    // and success are told apart in that order, and only a refusal updates `lastError`.
    Status change(const std::function<pa_operation*(pa_context*, Outcome*)>& start)
    {
        Outcome outcome;
        const Status status = connection->call([&](pa_context* c) { return start(c, &outcome); });
        if (status != status::ok)
            return status;
        if (!outcome.success) {
            lastError = outcome.error;
            return outcome.error == 0 ? status::unspecified : PulseConnection::statusFromError(outcome.error);
        }
        // Until the server answers a question asked after the change, reads ask it again, so that
        // a read right after a change of ours sees it.
        PulseConnection::Lock lock(*connection);
        // This raises the number of questions asked above the number answered, which makes
        // sinksCurrent() false until the list arrives. Going through changedSink also tells
        // listeners of the new values.
        askSinks(pa_context_get_sink_info_list(connection->context(), changedSink, this));
        return status::ok;
    }
};

PulseAudioObjects::PulseAudioObjects(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection)), m_state(std::make_unique<State>())
{
    // Plain pointers are enough here: this object shares ownership of the connection and owns the
    // listeners, and both outlive the use the state makes of them.
    m_state->connection = m_connection.get();
    m_state->listeners = &m_listeners;
    PulseConnection::Observer observer;
    // Only sink and server notices are wanted; event() handles no other facility.
    observer.mask = PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER;
    observer.state = [this](bool ready) {
        if (ready)
            m_state->connected(m_connection->context());
        else
            m_state->disconnected();
    };
    observer.event = [this](unsigned event, quint32 index) { m_state->event(m_connection->context(), event, index); };
    // Under one lock, so that a connection made meanwhile is seen exactly once.
    PulseConnection::Lock lock(*m_connection);
    m_observer = m_connection->addObserver(std::move(observer));
    if (m_connection->ready())
        m_state->connected(m_connection->context());
}

PulseAudioObjects::~PulseAudioObjects()
{
    // The observer goes first, so that no further notice can start a question after the pending
    // ones have been cancelled.
    m_connection->removeObserver(m_observer);
    PulseConnection::Lock lock(*m_connection);
    m_state->cancelPending();
}

bool PulseAudioObjects::hasProperty(ObjectID object, const PropertyAddress& address)
{
    return m_connection->ready() && known(m_state->target(object).kind, address).exists;
}

Status PulseAudioObjects::isPropertySettable(ObjectID object, const PropertyAddress& address, bool& settable)
{
    Target target;
    Known property;
    if (const Status status = m_state->resolve(object, address, target, property); status != status::ok)
        return status;
    if (target.kind == Kind::device) {
        // The server allows changing any sink it still has.
        Sink sink;
        // The sink itself is not used. The lookup makes a device that has disappeared answer
        // badObject instead of settable.
        if (const Status status = m_state->sinkByIndex(target.index, sink); status != status::ok)
            return status;
    }
    settable = property.settable;
    return status::ok;
}

Status PulseAudioObjects::propertyDataSize(ObjectID object, const PropertyAddress& address, quint32& size)
{
    Target target;
    Known property;
    if (const Status status = m_state->resolve(object, address, target, property); status != status::ok)
        return status;
    if (address == address::devices) {
        // The size needs the real list, so this can cost a round trip. It may differ from a later
        // read if sinks come or go in between.
        std::vector<Sink> sinks;
        const Status status = m_state->listSinks(sinks);
        if (status == status::ok)
            size = quint32(sinks.size() * sizeof(ObjectID));
        return status;
    }
    if (address.selector == selector::streams)
        size = address.scope == scope::input ? 0 : sizeof(ObjectID);
    else if (address.selector == selector::deviceUID || address.selector == selector::name)
        size = textReferenceSize;
    else
        size = 4;
    return status::ok;
}

Status PulseAudioObjects::propertyData(
    ObjectID object, const PropertyAddress& address, quint32& ioSize, PropertyData& data)
{
    Target target;
    Known property;
    if (const Status status = m_state->resolve(object, address, target, property); status != status::ok)
        return status;

    // A list is cut to the whole ids that fit, so room for two and a half ids returns two. Any
    // other value must fit entirely. On success `ioSize` becomes the size actually returned; on
    // failure neither output is touched.
    auto answer = [&](PropertyData value) {
        if (auto* ids = std::get_if<std::vector<ObjectID>>(&value))
            ids->resize(std::min<std::size_t>(ids->size(), ioSize / sizeof(ObjectID)));
        else if (ioSize < dataSize(value))
            return status::badPropertySize;
        ioSize = dataSize(value);
        data = std::move(value);
        return status::ok;
    };

    if (address == address::devices) {
        std::vector<Sink> sinks;
        if (const Status status = m_state->listSinks(sinks); status != status::ok)
            return status;
        std::vector<ObjectID> ids;
        for (const Sink& sink : sinks)
            ids.push_back(sink.device);
        return answer(std::move(ids));
    }
    if (address == address::defaultOutputDevice) {
        ObjectID device = unknownObject;
        if (const Status status = m_state->defaultOutput(device); status != status::ok)
            return status;
        return answer(quint32(device));
    }
    if (address.selector == selector::streams) {
        std::vector<ObjectID> ids;
        // Answered from the id maps without asking the server. A sink forgotten since resolve()
        // gives an empty list.
        const ObjectID stream = m_state->streamOf(target.index);
        if (address.scope != scope::input && stream != unknownObject)
            ids.push_back(stream);
        return answer(std::move(ids));
    }
    Sink sink;
    if (const Status status = m_state->sinkByIndex(target.index, sink); status != status::ok)
        return status;
    switch (address.selector) {
    case selector::deviceUID:
        return answer(sink.name);
    case selector::name:
        return answer(sink.description);
    case selector::virtualMainVolume:
        return answer(volumeFraction(sink.volume));
    // Only mute is left: resolve() has already turned away the selectors a device does not offer.
    default:
        return answer(quint32(sink.muted ? 1 : 0));
    }
}

Status PulseAudioObjects::setPropertyData(
    ObjectID object, const PropertyAddress& address, quint32 size, const PropertyData& data)
{
    Target target;
    Known property;
    if (const Status status = m_state->resolve(object, address, target, property); status != status::ok)
        return status;
    if (!property.settable)
        return status::illegalOperation;

    if (address == address::defaultOutputDevice) {
        const auto* id = std::get_if<quint32>(&data);
        if (!id || size != sizeof(quint32))
            return status::badPropertySize;
        // The value is an object id chosen by the caller, so it is resolved like any other; a
        // stream or the system object is refused.
        const Target chosen = m_state->target(*id);
        if (chosen.kind != Kind::device)
            return status::badObject;
        Sink sink;
        if (const Status status = m_state->sinkByIndex(chosen.index, sink); status != status::ok)
            return status;
        // Pulse sets the default by name, not by index. The bytes are held here because the
        // request below uses them through a pointer.
        const QByteArray name = sink.name.toUtf8();
        return m_state->change([&](pa_context* c, State::Outcome* outcome) {
            // Under the loop lock: read from the server until an answer given after this change.
            m_state->defaultCurrent = false;
            // Noted before the request is sent, so that every question asked up to now counts as
            // older than the change.
            m_state->ownChangeAfter = m_state->serverAsked;
            return pa_context_set_default_sink(c, name.constData(), State::finished, outcome);
        });
    }
    if (address == address::virtualMainVolume) {
        const auto* fraction = std::get_if<float>(&data);
        if (!fraction || size != sizeof(float))
            return status::badPropertySize;
        // NaN would pass through the clamp in scaled() and reach the conversion to an integer
        // volume. Finite values outside the range are accepted and clamped, so 1.5 sets 100 %.
        if (!std::isfinite(*fraction))
            return status::illegalOperation;
        Sink sink;
        // The present channel volumes are needed because the new ones are scaled from them to keep
        // the balance.
        if (const Status status = m_state->sinkByIndex(target.index, sink); status != status::ok)
            return status;
        const pa_cvolume volume = scaled(sink.volume, *fraction);
        return m_state->change([&](pa_context* c, State::Outcome* outcome) {
            return pa_context_set_sink_volume_by_index(c, target.index, &volume, State::finished, outcome);
        });
    }
    // Mute is the only settable property left at this point. Any nonzero value mutes.
    const auto* muted = std::get_if<quint32>(&data);
    if (!muted || size != sizeof(quint32))
        return status::badPropertySize;
    return m_state->change([&](pa_context* c, State::Outcome* outcome) {
        return pa_context_set_sink_mute_by_index(c, target.index, *muted != 0, State::finished, outcome);
    });
}

Status PulseAudioObjects::addPropertyListener(
    ObjectID object, const PropertyAddress& address, const ListenerBlock& block)
{
    // The system object is there even without a server, so that its listeners hear the server come.
    if (object != systemObject && m_state->target(object).kind == Kind::none)
        return status::badObject;
    // Only the object is checked, not whether it offers the property at this address.
    return m_listeners.add(object, address, block);
}

Status PulseAudioObjects::removePropertyListener(
    ObjectID object, const PropertyAddress& address, const ListenerBlock& block)
{
    // The object is not looked up, so a listener can still be removed after its sink has gone.
    return m_listeners.remove(object, address, block);
}

QString PulseAudioObjects::errorText(Status status) const
{
    // Read once into a local, since another thread may store a new refusal between the comparison
    // and the use. The server's own words are used only if that refusal maps to the status asked
    // about.
    const int last = m_state->lastError;
    if (last != 0 && PulseConnection::statusFromError(last) == status)
        return QString::fromUtf8(pa_strerror(last));
    // A status the server did not give in words itself: the server's text of the error it stands for.
    switch (status) {
    case status::notRunning:
        return QString::fromUtf8(pa_strerror(PA_ERR_CONNECTIONREFUSED));
    case status::permissions:
        return QString::fromUtf8(pa_strerror(PA_ERR_ACCESS));
    case status::badObject:
        return QString::fromUtf8(pa_strerror(PA_ERR_NOENTITY));
    case status::illegalOperation:
    case status::badPropertySize:
        return QString::fromUtf8(pa_strerror(PA_ERR_INVALID));
    case status::unsupportedOperation:
        return QString::fromUtf8(pa_strerror(PA_ERR_NOTSUPPORTED));
    default:
        return QString::fromUtf8(pa_strerror(PA_ERR_UNKNOWN));
    }
}

} // namespace platform::audio
