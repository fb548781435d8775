/*
 * Lets a caller hear what one process plays, as mono float samples handed to its block on the
 * Pulse thread. Starting a tap runs bind, which asks for the sink inputs; choose picks one, apply
 * looks up its sink's monitor and connectStream records that input alone. Server notices and the
 * end of a stream lead back to bind, and a generation number discards answers that a newer request
 * or a halt has outdated. A timer fills gaps with zeros, so a running tap gets samples even when
 * nothing plays. The loop lock guards the taps; the set behind hearsProcess has its own mutex.
 */
#include "platform/audio/linux/PulseProcessTaps.h"

#include "platform/audio/AudioLog.h"

#include <QFile>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

#include <signal.h>

namespace platform::audio {

namespace {

constexpr double silenceInterval = 0.05;
// How far deliveries may move before the silence timer is put back; the timer waits that much
// longer, so it still fires no sooner than 0.06 s after the last delivery.
constexpr double silenceSlack = 0.005;
// The slack and the interval again in microseconds, for the loop's timers; they must change
// together with the values in seconds.
constexpr pa_usec_t silenceSlackUsec = 5 * PA_USEC_PER_MSEC;
constexpr pa_usec_t silenceIntervalUsec = 50 * PA_USEC_PER_MSEC;
// Used when no sink's rate could be read.
constexpr quint32 fallbackRate = 48000;
// The longest that processObject waits for a connection.
constexpr int connectionPatienceMs = 3000;

// Gaps are measured on this clock because it does not jump when the wall clock is set. 12 s and
// 500000000 ns give 12.5.
double monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One sink input as the tap chooses among them.
struct Input {
    quint32 index = PA_INVALID_INDEX;
    quint32 sink = PA_INVALID_INDEX;
    // 0 when the client states no process id or one that is not a number; choose then matches the
    // input by name at most.
    qint64 pid = 0;
    QString binary;
    QString application;
};

// Copies what is needed, since libpulse's info is valid only during the callback. A missing
// property gives a null string.
Input inputOf(const pa_sink_input_info& info)
{
    Input input;
    input.index = info.index;
    input.sink = info.sink;
    if (const char* pid = pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID))
        input.pid = QByteArray(pid).toLongLong();
    input.binary = QString::fromUtf8(pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_BINARY));
    input.application = QString::fromUtf8(pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_NAME));
    return input;
}

// Returns 0 when the process is gone or its line cannot be read, which ends the climb in
// descendsFrom.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (comm) state ppid …"; the command may hold spaces and parentheses, so read after the last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    // Skips the parenthesis and the space after it: from "1234 (my) app) S 1200 …" remains "S 1200
    // …", whose second field, 1200, is the parent.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// Climbs from parent to parent; the process itself does not count as its own descendant. The climb
// ends at process 1, at an unreadable process or after 64 steps, so it is bounded even if
// processes come and go meanwhile.
bool descendsFrom(qint64 pid, qint64 ancestor)
{
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        pid = parentOf(pid);
        if (pid == ancestor)
            return true;
    }
    return false;
}

// The process's own sink input, else one of its child processes', else one of its program's.
std::optional<Input> choose(std::vector<Input> inputs, qint32 pid, const QStringList& programNames)
{
    // The lowest index wins within each rule, whatever order the server lists them in, so repeated
    // requests settle on the same input: of 41 and 38 with the same pid, 38 is taken.
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.index < b.index; });
    for (const Input& input : inputs) {
        if (input.pid == pid)
            return input;
    }
    for (const Input& input : inputs) {
        if (input.pid > 0 && descendsFrom(input.pid, pid))
            return input;
    }
    // The inputs' order goes before the names' order. Empty names are skipped, as they would match
    // an input that states no binary or application.
    for (const Input& input : inputs) {
        for (const QString& name : programNames) {
            if (!name.isEmpty()
                && (input.binary.compare(name, Qt::CaseInsensitive) == 0
                    || input.application.compare(name, Qt::CaseInsensitive) == 0))
                return input;
        }
    }
    return std::nullopt;
}

} // namespace

// Owned jointly by the PulseProcessTaps and the requests in flight, so a late answer still finds
// valid memory and can see from `alive` that the taps are gone.
struct PulseProcessTaps::Shared : std::enable_shared_from_this<PulseProcessTaps::Shared> {
    // Stream and timer callbacks hold a plain pointer to the tap. The map stores taps by
    // unique_ptr, so their addresses stay put, and halt must run before a tap is erased.
    struct Tap {
        Shared* shared = nullptr;
        ObjectID id = unknownObject;
        qint32 pid = 0;
        QStringList programNames;
        QByteArray name;
        quint32 rate = fallbackRate;
        TapIOBlock block;
        ObjectID ioProc = unknownObject;
        bool running = false;
        pa_stream* stream = nullptr;
        // What the stream was connected to, so that apply can tell whether a new answer changes
        // anything.
        quint32 boundInput = PA_INVALID_INDEX;
        quint32 boundSink = PA_INVALID_INDEX;
        // True while the record stream is ready, whether or not any sound comes.
        bool hearing = false;
        pa_time_event* silenceTimer = nullptr;
        // In monotonicNow's seconds; filled-in silence counts as a delivery too.
        double lastDelivery = 0;
        double silenceMoved = 0; // when the silence timer was last put back
        quint64 generation = 0;  // a newer binding request outdates older answers
        // About a tenth of a second of zeros, sent repeatedly for longer gaps. It must not be
        // empty, or deliverSilence would not end.
        std::vector<float> zeros;
    };

    explicit Shared(PulseConnection& connection) : connection(connection) {}

    PulseConnection& connection;
    bool alive = true;
    // Told when the connection becomes ready, for a tap asked for before it was.
    std::mutex readyMutex;
    std::condition_variable readyChanged;
    std::map<ObjectID, std::unique_ptr<Tap>> taps;
    // Taps and their IO blocks draw from the same counter, so an id of one kind is not also an id
    // of the other.
    ObjectID nextID = 1;
    // The running taps that hear their stream, for `hearsProcess`: the main thread asks on every
    // spectrum tick and must not wait for the loop lock, which the Pulse thread holds while it
    // delivers.
    mutable std::mutex heardLock;
    std::set<ObjectID> heard;

    // With the loop locked, after `running` or `hearing` changed.
    void noteHearing(const Tap& tap)
    {
        const std::lock_guard guard(heardLock);
        if (tap.running && tap.hearing)
            heard.insert(tap.id);
        else
            heard.erase(tap.id);
    }

    Tap* find(ObjectID id)
    {
        const auto found = taps.find(id);
        return found == taps.end() ? nullptr : found->second.get();
    }

    // All with the loop locked.
    void bind(Tap& tap);
    void apply(Tap& tap, quint64 generation, const std::optional<Input>& choice);
    void connectStream(Tap& tap, quint32 input, quint32 sink, quint32 monitor);
    void dropStream(Tap& tap);
    void deliver(Tap& tap, const void* data, std::size_t bytes);
    void deliverSilence(Tap& tap, std::size_t samples);
    void startSilence(Tap& tap);
    void stopSilence(Tap& tap);
    void halt(Tap& tap);
};

namespace {

using Tap = PulseProcessTaps::Shared::Tap;

// A binding request in flight; it keeps the taps' registry alive until its answer comes.
struct Request {
    std::shared_ptr<PulseProcessTaps::Shared> shared;
    // An id, not a pointer: the tap may be destroyed before the answer comes, and find then
    // returns null.
    ObjectID tap = unknownObject;
    quint64 generation = 0;
    std::vector<Input> inputs;
    // This and the monitor serve the second question, asked by apply; bind leaves them unset.
    Input chosen;
    std::optional<quint32> monitor;
};

pa_mainloop_api* api(PulseConnection& connection)
{
    return pa_threaded_mainloop_get_api(connection.mainloop());
}

} // namespace

// Asks the server and returns at once; the stream changes when the answers arrive. Without a
// connection it does nothing, and the state observer binds the running taps once the server is
// ready.
void PulseProcessTaps::Shared::bind(Tap& tap)
{
    pa_context* context = connection.context();
    if (!alive || !tap.running || !context || !connection.ready())
        return;
    // If a second request raises the generation from 1 to 2 before the first is answered, the
    // answer carrying 1 is ignored.
    auto* request = new Request{shared_from_this(), tap.id, ++tap.generation, {}, {}, std::nullopt};
    pa_operation* operation = pa_context_get_sink_input_info_list(
        context,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
            auto* request = static_cast<Request*>(data);
            if (eol == 0 && info) {
                request->inputs.push_back(inputOf(*info));
                return;
            }
            Shared& shared = *request->shared;
            Tap* tap = shared.alive ? shared.find(request->tap) : nullptr;
            // The callback runs once per input with eol 0 and then a last time. A negative eol
            // means the list failed, and the present stream is left as it is.
            if (eol > 0 && tap && tap->generation == request->generation)
                shared.apply(
                    *tap, request->generation, choose(std::move(request->inputs), tap->pid, tap->programNames));
            delete request;
        },
        request);
    // No callback will come, so the request has to be freed here.
    if (!operation) {
        delete request;
        return;
    }
    pa_operation_unref(operation);
}

// The second step of a bind. Without an input the stream is dropped, but the silence timer runs on
// and the block keeps getting zeros.
void PulseProcessTaps::Shared::apply(Tap& tap, quint64 generation, const std::optional<Input>& choice)
{
    if (!choice) {
        dropStream(tap);
        return;
    }
    // Notices also come for changes that do not matter here, such as volume. Keeping a live stream
    // with the same input and sink avoids a gap at each of them; a failed stream is replaced even
    // if both match.
    if (tap.stream && choice->index == tap.boundInput && choice->sink == tap.boundSink) {
        const pa_stream_state_t state = pa_stream_get_state(tap.stream);
        if (state == PA_STREAM_CREATING || state == PA_STREAM_READY)
            return;
    }
    pa_context* context = connection.context();
    if (!context)
        return;
    // The record stream goes to the monitor of the sink the input plays to.
    auto* request = new Request{shared_from_this(), tap.id, generation, {}, *choice, std::nullopt};
    pa_operation* operation = pa_context_get_sink_info_by_index(
        context, choice->sink,
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* request = static_cast<Request*>(data);
            if (eol == 0 && info) {
                request->monitor = info->monitor_source;
                return;
            }
            Shared& shared = *request->shared;
            Tap* tap = shared.alive ? shared.find(request->tap) : nullptr;
            // The generation is still that of the bind that led here, so a newer bind or a halt
            // between the two answers outdates this one as well.
            if (eol > 0 && tap && tap->generation == request->generation && tap->running && request->monitor)
                shared.connectStream(*tap, request->chosen.index, request->chosen.sink, *request->monitor);
            delete request;
        },
        request);
    if (!operation) {
        delete request;
        return;
    }
    pa_operation_unref(operation);
}

void PulseProcessTaps::Shared::connectStream(Tap& tap, quint32 input, quint32 sink, quint32 monitor)
{
    dropStream(tap);
    pa_context* context = connection.context();
    if (!context)
        return;
    // One channel at the tap's fixed rate, as tapFormat reports; the server converts from whatever
    // the sink uses.
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, tap.rate, 1};
    pa_stream* stream = pa_stream_new(context, tap.name.constData(), &format, nullptr);
    if (!stream)
        return;
    // Narrows the recording from everything the sink plays to this one input. It has to be set
    // before the stream is connected.
    pa_stream_set_monitor_stream(stream, input);
    pa_stream_set_state_callback(
        stream,
        [](pa_stream* stream, void* data) {
            auto* tap = static_cast<Tap*>(data);
            switch (pa_stream_get_state(stream)) {
            case PA_STREAM_READY:
                tap->hearing = true;
                tap->shared->noteHearing(*tap);
                break;
            case PA_STREAM_FAILED:
            case PA_STREAM_TERMINATED:
                // The server ends a monitor stream when its input moves or goes: look again.
                tap->hearing = false;
                tap->shared->noteHearing(*tap);
                // bind merely sends a question, so this stream is not released inside its own
                // callback; apply or dropStream does that later.
                tap->shared->bind(*tap);
                break;
            default:
                break;
            }
        },
        &tap);
    pa_stream_set_read_callback(
        stream,
        [](pa_stream* stream, size_t, void* data) {
            auto* tap = static_cast<Tap*>(data);
            // Every libpulse call checks for a fork with a system call, so peek alone tells
            // when the queue is empty.
            for (;;) {
                const void* samples = nullptr;
                size_t bytes = 0;
                if (pa_stream_peek(stream, &samples, &bytes) < 0 || bytes == 0)
                    break;
                if (samples)
                    tap->shared->deliver(*tap, samples, bytes);
                else // a hole in the stream is time without sound
                    tap->shared->deliverSilence(*tap, bytes / sizeof(float));
                // Needed after a hole as well as after samples: until the fragment is dropped,
                // peek returns the same one. An empty queue leaves the loop before this point, as
                // there is nothing to drop.
                pa_stream_drop(stream);
            }
        },
        &tap);
    // Fragments of 50 ms: the analysis asks for levels every 50 ms.
    pa_buffer_attr attributes{};
    // The value -1 leaves a setting to the server; of these, only the fragment size is chosen
    // here.
    attributes.maxlength = quint32(-1);
    attributes.tlength = quint32(-1);
    attributes.prebuf = quint32(-1);
    attributes.minreq = quint32(-1);
    // The division comes first, so the fragment holds whole samples: 48000 / 20 = 2400 samples or
    // 9600 bytes, and 44100 gives 2205 samples or 8820 bytes.
    attributes.fragsize = quint32(tap.rate / 20 * sizeof(float));
    // The device is named by its index in decimal; ten digits and the terminator fit.
    char device[16];
    std::snprintf(device, sizeof device, "%u", monitor);
    // With DONT_MOVE the server does not carry the stream over to another source; it ends, and the
    // state callback looks for the input again. ADJUST_LATENCY asks the server to fit the source's
    // latency to the fragment size.
    const auto flags = pa_stream_flags_t(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_record(stream, device, &attributes, flags) < 0) {
        qCWarning(lcAudio) << "the spectrum tap could not listen to sink input" << input << ":"
                           << pa_strerror(pa_context_errno(context));
        // tap.stream is not set yet, so dropStream would not find this stream; its callbacks and
        // its reference are given up here.
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        return;
    }
    tap.stream = stream;
    tap.boundInput = input;
    tap.boundSink = sink;
}

// Also called without a stream, where it just resets the binding and what hearsProcess reports.
void PulseProcessTaps::Shared::dropStream(Tap& tap)
{
    tap.hearing = false;
    noteHearing(tap);
    tap.boundInput = PA_INVALID_INDEX;
    tap.boundSink = PA_INVALID_INDEX;
    if (!tap.stream)
        return;
    // The callbacks go first: the end of the stream would otherwise be taken for a lost input and
    // start another bind, and the tap may be about to be erased.
    pa_stream_set_state_callback(tap.stream, nullptr, nullptr);
    pa_stream_set_read_callback(tap.stream, nullptr, nullptr);
    const pa_stream_state_t state = pa_stream_get_state(tap.stream);
    // A stream that has failed or ended has nothing left to disconnect and just loses its
    // reference.
    if (state == PA_STREAM_CREATING || state == PA_STREAM_READY)
        pa_stream_disconnect(tap.stream);
    pa_stream_unref(tap.stream);
    tap.stream = nullptr;
}

void PulseProcessTaps::Shared::deliver(Tap& tap, const void* data, std::size_t bytes)
{
    tap.lastDelivery = monotonicNow();
    // While samples flow the silence timer stays out of the way instead of waking the thread. A
    // restart writes to the loop's wake-up pipe, and the server hands over several fragments at
    // once, so the timer moves once per batch, not per fragment.
    if (tap.silenceTimer && tap.lastDelivery - tap.silenceMoved >= silenceSlack) {
        tap.silenceMoved = tap.lastDelivery;
        timeval next;
        pa_gettimeofday(&next);
        // 50 + 10 + 5 = 65 ms. If the timer is put back at 0 ms and the next delivery at 4 ms
        // leaves it alone, it fires at 65 ms, which is 61 ms after that delivery.
        pa_timeval_add(&next, silenceIntervalUsec + silenceIntervalUsec / 5 + silenceSlackUsec);
        api(connection)->time_restart(tap.silenceTimer, &next);
    }
    if (!tap.running || !tap.block)
        return;
    // The samples belong to the stream or to the tap's zeros, so the block must copy what it wants
    // to keep. It runs with the loop locked on the Pulse thread and must not call methods that
    // take a Lock.
    const TapBuffer buffer{1, quint32(bytes), data};
    tap.block(&buffer, 1);
}

// Splits long gaps into pieces the size of the zeros: at 48000 Hz a full second is ten deliveries
// of 4800 samples. A count of 0 delivers nothing.
void PulseProcessTaps::Shared::deliverSilence(Tap& tap, std::size_t samples)
{
    while (samples > 0) {
        const std::size_t chunk = std::min(samples, tap.zeros.size());
        deliver(tap, tap.zeros.data(), chunk * sizeof(float));
        samples -= chunk;
    }
}

// Expects no timer to exist, which start ensures by returning early for a running tap. The first
// gap is counted from now.
void PulseProcessTaps::Shared::startSilence(Tap& tap)
{
    tap.lastDelivery = monotonicNow();
    timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, silenceIntervalUsec);
    tap.silenceTimer =
        api(connection)
            ->time_new(
                api(connection), &when,
                [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data) {
                    auto* tap = static_cast<Tap*>(data);
                    const double now = monotonicNow();
                    // A gap of 0.05 s at 48000 Hz gives 2400 zeros; one of 3 s is cut to 48000. If
                    // the timer comes slightly early, nothing is sent and lastDelivery stays, so
                    // the next firing covers the whole gap.
                    const double missed = now - tap->lastDelivery;
                    // Nothing came for a while: a silent or corked player, or none at all. At most a
                    // second of silence at once; the analysis keeps far less.
                    if (missed >= silenceInterval)
                        tap->shared->deliverSilence(*tap, std::size_t(std::min(missed, 1.0) * tap->rate));
                    timeval next;
                    pa_gettimeofday(&next);
                    pa_timeval_add(&next, silenceIntervalUsec);
                    // deliver may just have moved this same event to 65 ms. This later restart
                    // overrides it, so lasting silence is filled every 50 ms.
                    api->time_restart(event, &next);
                },
                &tap);
}

// The event holds a pointer to the tap, so it has to be freed before the tap is erased. Stopping
// twice does nothing more.
void PulseProcessTaps::Shared::stopSilence(Tap& tap)
{
    if (!tap.silenceTimer)
        return;
    api(connection)->time_free(tap.silenceTimer);
    tap.silenceTimer = nullptr;
}

// May be called on a tap that is already stopped. Raising the generation makes answers still on
// their way count for nothing, even if the tap is started again at once.
void PulseProcessTaps::Shared::halt(Tap& tap)
{
    tap.running = false;
    ++tap.generation;
    stopSilence(tap);
    dropStream(tap);
}

PulseProcessTaps::PulseProcessTaps(std::shared_ptr<PulseConnection> connection)
    : m_connection(std::move(connection)), m_shared(std::make_shared<Shared>(*m_connection))
{
    PulseConnection::Observer observer;
    observer.mask = PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SINK;
    // The observers hold a plain pointer to the shared state, which stays valid because the
    // destructor removes them first.
    observer.state = [shared = m_shared.get()](bool ready) {
        {
            // The empty locked section closes a gap: processObject tests ready() while holding
            // this mutex, so it either sees the new state or is already waiting when the
            // notification comes.
            const std::lock_guard guard(shared->readyMutex);
        }
        shared->readyChanged.notify_all();
        for (auto& [id, tap] : shared->taps) {
            if (!tap->running)
                continue;
            if (ready)
                shared->bind(*tap);
            else
                shared->dropStream(*tap); // the stream went with the connection
        }
    };
    observer.event = [shared = m_shared.get()](unsigned event, quint32) {
        const unsigned facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility != PA_SUBSCRIPTION_EVENT_SINK_INPUT && facility != PA_SUBSCRIPTION_EVENT_SINK)
            return;
        // The notice does not say which tap it concerns, so each running one asks again; apply
        // keeps the streams whose input and sink are unchanged.
        for (auto& [id, tap] : shared->taps) {
            if (tap->running)
                shared->bind(*tap);
        }
    };
    m_observer = m_connection->addObserver(std::move(observer));
}

PulseProcessTaps::~PulseProcessTaps()
{
    // Removing the observer first means that no notice can start a bind while the taps are being
    // halted.
    m_connection->removeObserver(m_observer);
    const PulseConnection::Lock lock(*m_connection);
    for (auto& [id, tap] : m_shared->taps)
        m_shared->halt(*tap);
    m_shared->taps.clear();
    // Answers still on their way find the registry empty and dead.
    m_shared->alive = false;
}

// Must not be called on the Pulse thread, which has to be free to make the connection being waited
// for. The process object is the pid itself, and createTap reads it back as one.
Status PulseProcessTaps::processObject(qint32 pid, ObjectID& process)
{
    // A program that starts its spectrum at once may ask before its first connection is made.
    {
        std::unique_lock lock(m_shared->readyMutex);
        m_shared->readyChanged.wait_for(
            lock, std::chrono::milliseconds(connectionPatienceMs), [&] { return m_connection->ready(); });
    }
    if (!m_connection->ready())
        return status::notRunning;
    // Signal 0 sends nothing and just tests whether the process exists; EPERM means that it does
    // but belongs to another user. Values of 0 and below would address process groups.
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM))
        return status::badObject;
    process = ObjectID(pid);
    return status::ok;
}

Status PulseProcessTaps::createTap(const TapDescription& description, ObjectID& tap)
{
    // The rate of the sink the player plays to now, else of the default sink.
    std::vector<Input> inputs;
    Status status = m_connection->call([&](pa_context* c) {
        return pa_context_get_sink_input_info_list(
            c,
            [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
                if (eol == 0 && info)
                    static_cast<std::vector<Input>*>(data)->push_back(inputOf(*info));
            },
            &inputs);
    });
    if (status != status::ok)
        return status;
    // Chosen here for the rate alone; start chooses again, as the inputs may have changed by then.
    const auto chosen = choose(inputs, qint32(description.process), description.programNames);
    // Stays empty when a question below fails, so a failure there costs the sink's own rate and
    // not the tap.
    std::optional<quint32> rate;
    auto readRate = [](pa_context*, const pa_sink_info* info, int eol, void* data) {
        if (eol == 0 && info)
            *static_cast<std::optional<quint32>*>(data) = info->sample_spec.rate;
    };
    if (chosen) {
        m_connection->call(
            [&](pa_context* c) { return pa_context_get_sink_info_by_index(c, chosen->sink, readRate, &rate); });
    } else {
        QByteArray defaultSink;
        m_connection->call([&](pa_context* c) {
            return pa_context_get_server_info(
                c,
                [](pa_context*, const pa_server_info* info, void* data) {
                    if (info && info->default_sink_name)
                        *static_cast<QByteArray*>(data) = info->default_sink_name;
                },
                &defaultSink);
        });
        if (!defaultSink.isEmpty())
            m_connection->call([&](pa_context* c) {
                return pa_context_get_sink_info_by_name(c, defaultSink.constData(), readRate, &rate);
            });
    }

    // Taken after the calls above, since they wait for the Pulse thread and it cannot answer while
    // the lock is held here.
    const PulseConnection::Lock lock(*m_connection);
    auto made = std::make_unique<Shared::Tap>();
    made->shared = m_shared.get();
    made->id = m_shared->nextID++;
    made->pid = qint32(description.process);
    made->programNames = description.programNames;
    made->name = description.name.toUtf8();
    // Fixed for the tap's life, even if the player later moves to a sink with another rate.
    made->rate = rate.value_or(fallbackRate);
    // 48000 Hz gives 4800 zeros; rates below 2560 Hz get 256, so the buffer is never empty.
    made->zeros.assign(std::max<quint32>(made->rate / 10, 256), 0.0f);
    tap = made->id;
    m_shared->taps.emplace(tap, std::move(made));
    return status::ok;
}

Status PulseProcessTaps::tapFormat(ObjectID tap, TapFormat& format)
{
    const PulseConnection::Lock lock(*m_connection);
    const Tap* found = m_shared->find(tap);
    if (!found)
        return status::badObject;
    format = TapFormat{tapformat::linearPCM, tapformat::isFloat, 32, 1, double(found->rate)};
    return status::ok;
}

// A tap has one block at a time: a second is refused until destroyIOBlock has removed the first.
Status PulseProcessTaps::createIOBlock(ObjectID tap, TapIOBlock block, ObjectID& ioProc)
{
    const PulseConnection::Lock lock(*m_connection);
    Tap* found = m_shared->find(tap);
    if (!found || found->block)
        return status::badObject;
    found->block = std::move(block);
    found->ioProc = m_shared->nextID++;
    ioProc = found->ioProc;
    return status::ok;
}

Status PulseProcessTaps::start(ObjectID tap, ObjectID ioProc)
{
    const PulseConnection::Lock lock(*m_connection);
    Tap* found = m_shared->find(tap);
    // A tap without a block has unknownObject as its ioProc, so that value has to be refused apart
    // from the comparison.
    if (!found || found->ioProc != ioProc || ioProc == unknownObject)
        return status::badObject;
    // The tap is not marked as running, so it does not start by itself when the server appears;
    // the caller has to try again.
    if (!m_connection->ready())
        return status::notRunning;
    // Going on would make a second silence timer and lose the pointer to the first.
    if (found->running)
        return status::ok;
    found->running = true;
    // Started whether or not an input is found, so the block is fed from the beginning.
    m_shared->startSilence(*found);
    m_shared->bind(*found);
    return status::ok;
}

// Deliveries run with the loop locked, so once this returns the block is not called again until
// the next start.
Status PulseProcessTaps::stop(ObjectID tap, ObjectID ioProc)
{
    const PulseConnection::Lock lock(*m_connection);
    Tap* found = m_shared->find(tap);
    if (!found || found->ioProc != ioProc)
        return status::badObject;
    m_shared->halt(*found);
    return status::ok;
}

Status PulseProcessTaps::destroyIOBlock(ObjectID tap, ObjectID ioProc)
{
    const PulseConnection::Lock lock(*m_connection);
    Tap* found = m_shared->find(tap);
    if (!found || found->ioProc != ioProc)
        return status::badObject;
    m_shared->halt(*found);
    found->block = nullptr;
    found->ioProc = unknownObject;
    return status::ok;
}

Status PulseProcessTaps::destroyTap(ObjectID tap)
{
    const PulseConnection::Lock lock(*m_connection);
    Tap* found = m_shared->find(tap);
    if (!found)
        return status::badObject;
    // Halting first frees the timer and the stream, whose callbacks point to the tap erased next.
    m_shared->halt(*found);
    m_shared->taps.erase(tap);
    return status::ok;
}

// Tells whether a record stream is ready, not whether sound is heard; a stopped or unknown tap
// gives false.
bool PulseProcessTaps::hearsProcess(ObjectID tap) const
{
    const std::lock_guard guard(m_shared->heardLock);
    return m_shared->heard.count(tap) > 0;
}

} // namespace platform::audio
