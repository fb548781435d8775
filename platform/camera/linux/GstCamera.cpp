/*
 * Finds cameras through GStreamer, chooses a capture format and runs a pipeline that delivers BGRx
 * frames as images. Starting and stopping change the pipeline's state and wait on it, while
 * GStreamer's own threads only queue calls to the session's thread. There `pull` takes the newest
 * sample, adjusts the scaling and publishes the image without copying its pixels. A device's id is
 * an index into the list made by the last look for devices, so `defaultDevice` has to run before
 * `session` unless a source description stands in.
 */
#include "platform/camera/linux/GstCamera.h"

#include "platform/camera/CameraLog.h"

// GLib's headers name struct members `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#pragma pop_macro("signals")

#include <QMetaObject>

#include <algorithm>

namespace platform::camera {

namespace {

constexpr int maxWidth = 1280;
constexpr int maxHeight = 720;
constexpr GstClockTime startPatience = 5 * GST_SECOND;

bool initialise()
{
    // The static runs its initialiser once, even with several threads calling, so a failed start
    // is remembered and logged a single time.
    static const bool ready = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error))
            return true;
        qCWarning(lcCamera) << "GStreamer does not start:" << (error ? error->message : "");
        g_clear_error(&error);
        return false;
    }();
    return ready;
}

// The largest fixed value of an int field up to `limit` (a range counts by its top end); 0 when none.
int largest(const GValue* value, int limit)
{
    if (!value)
        return 0;
    if (G_VALUE_HOLDS_INT(value)) {
        // A fixed value above the limit is rejected, not reduced, since the device cannot deliver
        // anything else. With a limit of 1280, a fixed 1920 gives 0, a range from 160 to 1920
        // gives 1280, and a list of 640, 1280 and 1920 gives 1280.
        const int v = g_value_get_int(value);
        return v <= limit ? v : 0;
    }
    if (GST_VALUE_HOLDS_INT_RANGE(value)) {
        const int low = gst_value_get_int_range_min(value);
        return low <= limit ? std::min(gst_value_get_int_range_max(value), limit) : 0;
    }
    if (GST_VALUE_HOLDS_LIST(value)) {
        int best = 0;
        for (guint i = 0; i < gst_value_list_get_size(value); ++i)
            best = std::max(best, largest(gst_value_list_get_value(value, i), limit));
        return best;
    }
    return 0;
}

// The fastest rate a framerate field offers; {0, 1} when none.
std::pair<int, int> fastest(const GValue* value)
{
    if (!value)
        return {0, 1};
    if (GST_VALUE_HOLDS_FRACTION(value))
        return {gst_value_get_fraction_numerator(value), gst_value_get_fraction_denominator(value)};
    if (GST_VALUE_HOLDS_FRACTION_RANGE(value))
        return fastest(gst_value_get_fraction_range_max(value));
    if (GST_VALUE_HOLDS_LIST(value)) {
        std::pair<int, int> best{0, 1};
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const auto each = fastest(gst_value_list_get_value(value, i));
            // Fractions are compared by cross-multiplying, in 64 bits to avoid overflow. For 30/1
            // against 30000/1001 that is 30 × 1001 = 30030 against 30000 × 1, so 30/1 wins.
            if (qint64(each.first) * best.second > qint64(best.first) * each.second)
                best = each;
        }
        return best;
    }
    return {0, 1};
}

std::optional<Failure> failureOf(GstMessage* message)
{
    if (!message)
        return std::nullopt;
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    // Error codes repeat between domains, so the domain has to match too before the code can mean
    // busy.
    const bool busy = error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY;
    qCInfo(lcCamera) << "the camera does not start:" << (error ? error->message : "") << (debug ? debug : "");
    g_clear_error(&error);
    g_free(debug);
    return busy ? Failure::busy : Failure::noDevice;
}

} // namespace

struct GstSessionCallbacks {
    static GstFlowReturn newSample(GstAppSink*, gpointer data)
    {
        auto* session = static_cast<GstSession*>(data);
        // The sink keeps only the newest sample; one hand-over at a time takes whichever is newest then.
        if (!session->m_pulling.exchange(true))
            QMetaObject::invokeMethod(
                session, [session] { session->pull(); }, Qt::QueuedConnection);
        return GST_FLOW_OK;
    }

    static GstBusSyncReply busMessage(GstBus*, GstMessage* message, gpointer data)
    {
        auto* session = static_cast<GstSession*>(data);
        const auto type = GST_MESSAGE_TYPE(message);
        if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_EOS)
            return GST_BUS_DROP;
        // Before the start is settled, `start` reads the failure from the bus itself.
        if (!session->m_started)
            return GST_BUS_PASS;
        QMetaObject::invokeMethod(
            session, [session] { session->broke(); }, Qt::QueuedConnection);
        return GST_BUS_DROP;
    }
};

GstCamera::GstCamera(QString source, QString sourceCaps, QObject* parent)
    : Camera(parent), m_source(std::move(source)), m_sourceCaps(std::move(sourceCaps))
{
    // GStreamer starts on the first look for a device, not with the program.
}

GstCamera::~GstCamera()
{
    forget();
}

void GstCamera::forget()
{
    // The list owns a reference to each device. Clearing it also makes ids given out earlier
    // meaningless.
    for (GstDevice* device : m_devices)
        gst_object_unref(device);
    m_devices.clear();
}

void GstCamera::requestAccess()
{
    QMetaObject::invokeMethod(
        this, [this] { emit accessAnswered(true); }, Qt::QueuedConnection);
}

std::optional<Device> GstCamera::defaultDevice()
{
    if (!initialise())
        return std::nullopt;
    if (!m_source.isEmpty())
        return Device{QStringLiteral("source"), m_source};
    forget();
    m_providers.clear();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    if (gchar** names = gst_device_monitor_get_providers(monitor)) {
        for (gchar** name = names; *name; ++name)
            m_providers << QString::fromUtf8(*name);
        g_strfreev(names);
    }
    // Without a start the monitor probes the providers once.
    GList* devices = gst_device_monitor_get_devices(monitor);
    // The references in the list pass to `m_devices`, which is why only the list itself is freed
    // below.
    for (GList* each = devices; each; each = each->next)
        m_devices.push_back(GST_DEVICE(each->data));
    g_list_free(devices);
    gst_object_unref(monitor);
    if (m_devices.empty())
        return std::nullopt;
    gchar* name = gst_device_get_display_name(m_devices.front());
    // The id is the device's position in `m_devices`, which `session` parses back into an index.
    Device d{QStringLiteral("0"), QString::fromUtf8(name)};
    g_free(name);
    return d;
}

std::shared_ptr<Session> GstCamera::session(const Device& device)
{
    if (!initialise())
        return nullptr;
    GstElement* source = nullptr;
    std::optional<CaptureFormat> format;
    if (!m_source.isEmpty()) {
        GError* error = nullptr;
        // TRUE gives the bin ghost pads for its unlinked ends, so that it can be linked like a
        // single source element.
        source = gst_parse_bin_from_description(m_source.toUtf8().constData(), TRUE, &error);
        if (error) {
            qCWarning(lcCamera) << "the source does not parse:" << error->message;
            g_clear_error(&error);
        }
        if (!m_sourceCaps.isEmpty()) {
            GstCaps* caps = gst_caps_from_string(m_sourceCaps.toUtf8().constData());
            if (!caps) {
                qCWarning(lcCamera) << "the source's caps do not parse:" << m_sourceCaps;
                // A new element has only a floating reference. Sinking it first turns that into a
                // real one, which the unref then releases.
                if (source)
                    gst_object_unref(gst_object_ref_sink(source));
                return nullptr;
            }
            format = bestFormat(caps);
            gst_caps_unref(caps);
        }
    } else {
        bool ok = false;
        const auto index = device.id.toUInt(&ok);
        // Refuses ids that are not numbers and ones beyond the list, which may have become shorter
        // since the id was given out.
        if (!ok || index >= m_devices.size())
            return nullptr;
        GstDevice* d = m_devices[index];
        source = gst_device_create_element(d, nullptr);
        if (GstCaps* caps = gst_device_get_caps(d)) {
            format = bestFormat(caps);
            gst_caps_unref(caps);
        }
    }
    if (!source)
        return nullptr;
    auto made = std::make_shared<GstSession>(source, format);
    if (!made->valid())
        return nullptr;
    return made;
}

std::optional<CaptureFormat> GstCamera::bestFormat(GstCaps* caps)
{
    struct Candidate {
        QString name;
        int width, height;
        std::pair<int, int> rate;
    };
    std::optional<Candidate> best;
    // Orders by picture area, then by frame rate, and on a full tie prefers raw video, which needs
    // no decoding. At 1280 × 720, JPEG at 30/1 therefore beats raw at 10/1, but raw at 30/1 beats
    // JPEG at 30/1.
    auto better = [](const Candidate& a, const Candidate& b) {
        const qint64 areaA = qint64(a.width) * a.height, areaB = qint64(b.width) * b.height;
        if (areaA != areaB)
            return areaA > areaB;
        const qint64 rateA = qint64(a.rate.first) * b.rate.second, rateB = qint64(b.rate.first) * a.rate.second;
        if (rateA != rateB)
            return rateA > rateB;
        return a.name == QStringLiteral("video/x-raw") && b.name != a.name;
    };
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        const QString name = QString::fromUtf8(gst_structure_get_name(s));
        if (name != QStringLiteral("video/x-raw") && name != QStringLiteral("image/jpeg"))
            continue;
        const int width = largest(gst_structure_get_value(s, "width"), maxWidth);
        const int height = largest(gst_structure_get_value(s, "height"), maxHeight);
        // A structure without a usable width or height within the limits cannot be pinned to a
        // size, so it is passed over.
        if (width <= 0 || height <= 0)
            continue;
        const Candidate c{name, width, height, fastest(gst_structure_get_value(s, "framerate"))};
        if (!best || better(c, *best))
            best = c;
    }
    if (!best)
        return std::nullopt;
    // Builds fixed caps such as "video/x-raw,width=1280,height=720,framerate=30/1". The rate is
    // left out when none was offered, so that the device may settle it.
    QString out = QStringLiteral("%1,width=%2,height=%3").arg(best->name).arg(best->width).arg(best->height);
    if (best->rate.first > 0)
        out += QStringLiteral(",framerate=%1/%2").arg(best->rate.first).arg(best->rate.second);
    return CaptureFormat{out, best->name == QStringLiteral("image/jpeg")};
}

// Takes over `source` whether or not the pipeline can be built. The chain runs source, format
// filter, JPEG decoder, scaler, size filter, converter, sink; the filter and decoder are present
// only when the format calls for them.
GstSession::GstSession(GstElement* source, std::optional<CaptureFormat> format)
{
    GstElement* pipeline = gst_pipeline_new("camera-mirror");
    GstElement* scaler = gst_element_factory_make("videoscale", nullptr);
    GstElement* scaled = gst_element_factory_make("capsfilter", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    GstElement* filter = format ? gst_element_factory_make("capsfilter", nullptr) : nullptr;
    GstElement* decode = format && format->jpeg ? gst_element_factory_make("jpegdec", nullptr) : nullptr;
    if (!pipeline || !scaler || !scaled || !convert || !sink || (format && !filter)
        || (format && format->jpeg && !decode)) {
        qCWarning(lcCamera) << "GStreamer lacks videoscale, videoconvert, appsink or jpegdec";
        // Nothing is in the pipeline yet, so each element still has its floating reference and
        // must be released separately.
        for (GstElement* e : {pipeline, scaler, scaled, convert, sink, filter, decode, source})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return;
    }
    if (filter) {
        GstCaps* caps = gst_caps_from_string(format->caps.toUtf8().constData());
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    // Borders would letterbox the picture by a pixel where its shape does not divide evenly.
    g_object_set(scaler, "add-borders", FALSE, nullptr);
    // A frame still on its way at the old size when the shown size changes must pass, not stop the
    // stream as not negotiated.
    gst_util_set_object_arg(G_OBJECT(scaled), "caps-change-mode", "delayed");
    GstCaps* bgrx = gst_caps_from_string("video/x-raw,format=BGRx");
    // One buffer with dropping keeps the newest frame and never stalls the stream when the main
    // thread is slow. Without sync, frames are passed on as they come instead of waiting for the
    // clock.
    g_object_set(sink, "caps", bgrx, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
    gst_caps_unref(bgrx);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &GstSessionCallbacks::newSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);

    // Adding gives the elements to the pipeline, so from here releasing the pipeline releases them
    // all, as the failure path below does.
    gst_bin_add_many(GST_BIN(pipeline), source, scaler, scaled, convert, sink, nullptr);
    std::vector<GstElement*> chain{source};
    for (GstElement* e : {filter, decode})
        if (e) {
            gst_bin_add(GST_BIN(pipeline), e);
            chain.push_back(e);
        }
    // Scaling first leaves the conversion only the shown pixels.
    for (GstElement* e : {scaler, scaled, convert, sink})
        chain.push_back(e);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        if (!gst_element_link(chain[i], chain[i + 1])) {
            qCWarning(lcCamera) << "the capture pipeline does not link";
            gst_object_unref(pipeline);
            return;
        }
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, &GstSessionCallbacks::busMessage, this, nullptr);
    gst_object_unref(bus);
    // Assigned last, once everything is linked, because the other methods take a set pipeline to
    // mean a complete one. The element pointers are borrowed from the pipeline and valid only
    // while it lives.
    m_pipeline = pipeline;
    m_sink = sink;
    m_scaler = scaler;
    m_scaled = scaled;
}

GstSession::~GstSession()
{
    if (m_caps)
        gst_caps_unref(m_caps);
    if (m_info)
        gst_video_info_free(m_info);
    if (!m_pipeline)
        return;
    // The order matters: going to NULL ends the streaming threads, whose callbacks point at this
    // object, before the handler is removed and the pipeline released. Calls already queued are
    // discarded by QObject's destructor.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
}

std::optional<Failure> GstSession::start()
{
    if (!m_pipeline)
        return Failure::noDevice;
    GstBus* bus = gst_element_get_bus(m_pipeline);
    auto failed = [&]() -> std::optional<Failure> {
        GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        auto failure = failureOf(message);
        if (message)
            gst_message_unref(message);
        return failure;
    };
    std::optional<Failure> failure;
    // The first call usually only begins the change, so the second waits for its outcome, for at
    // most five seconds. Only a reported failure counts as one; running out of time does not.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE
        || gst_element_get_state(m_pipeline, nullptr, nullptr, startPatience) == GST_STATE_CHANGE_FAILURE) {
        failure = failed().value_or(Failure::noDevice);
    } else {
        // From here the bus hands failures to the main thread; one posted before is still queued.
        m_started = true;
        failure = failed();
    }
    gst_object_unref(bus);
    if (failure) {
        // Clearing the flag silences a `broke` that may already be queued, so the failure is told
        // by the return value alone. The NULL state lets go of the device.
        m_started = false;
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    }
    return failure;
}

void GstSession::stop()
{
    // Cleared first, so that errors caused by the shutdown, or still queued from before it, are
    // not reported as a broken stream.
    m_started = false;
    if (m_pipeline)
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
}

void GstSession::setShownSize(QSize pixels)
{
    if (pixels == m_shown)
        return;
    m_shown = pixels;
    // If the stream has no caps yet, `fitScale` leaves this false and `pull` tries again with each
    // frame.
    m_fitted = false;
    fitScale();
}

QSize GstSession::coverSize(QSize frame, QSize shown)
{
    // An empty result means no scaling. It also applies when just one shown side reaches the
    // frame's, as covering that side already needs the full size.
    if (frame.isEmpty() || shown.isEmpty() || (shown.width() >= frame.width() || shown.height() >= frame.height()))
        return {};
    const qint64 fw = frame.width(), fh = frame.height(), sw = shown.width(), sh = shown.height();
    // The side whose ratio is larger sets the scale; the other is rounded up so it still covers.
    if (sw * fh >= sh * fw)
        return QSize(int(sw), int(std::min(fh, (fh * sw + fw - 1) / fw)));
    return QSize(int(std::min(fw, (fw * sh + fh - 1) / fh)), int(sh));
}

// The scaled size follows the frame's own, known once the stream has its caps.
void GstSession::fitScale()
{
    if (m_fitted || !m_scaler)
        return;
    GstPad* pad = gst_element_get_static_pad(m_scaler, "sink");
    GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
    if (pad)
        gst_object_unref(pad);
    GstVideoInfo info;
    const bool known = caps && gst_video_info_from_caps(&info, caps);
    if (caps)
        gst_caps_unref(caps);
    if (!known)
        return;
    const QSize to = coverSize(QSize(info.width, info.height), m_shown);
    // Caps of any kind lift an earlier size limit, so the frames pass at their own size again.
    GstCaps* out = to.isEmpty() ? gst_caps_new_any()
                                : gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, to.width(), "height",
                                    G_TYPE_INT, to.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(m_scaled, "caps", out, nullptr);
    gst_caps_unref(out);
    m_fitted = true;
}

void GstSession::broke()
{
    if (!m_started)
        return;
    emit failed(Failure::noDevice);
}

void GstSession::pull()
{
    // Cleared before the sample is taken. A frame arriving after that queues another call, whereas
    // clearing it afterwards could leave a new frame waiting with no call to fetch it.
    m_pulling = false;
    fitScale();
    // The zero timeout keeps the main thread from waiting; no sample simply means there is nothing
    // to show.
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 0);
    if (!sample)
        return;
    GstCaps* caps = gst_sample_get_caps(sample);
    // Comparing pointers is enough to notice a change, because the reference held on `m_caps`
    // keeps its address from being reused. The parsed info is thus made once per caps, not once
    // per frame.
    if (caps != m_caps) {
        if (m_caps)
            gst_caps_unref(m_caps);
        m_caps = caps ? gst_caps_ref(caps) : nullptr;
        if (!m_info)
            m_info = gst_video_info_new();
        if (!caps || !gst_video_info_from_caps(m_info, caps)) {
            // With no info, frames carrying these caps are dropped until different caps arrive.
            gst_video_info_free(m_info);
            m_info = nullptr;
        }
    }
    std::optional<QImage> image = m_info ? imageOf(sample, *m_info) : std::nullopt;
    // The image holds its own reference to the buffer, so the sample can go now.
    gst_sample_unref(sample);
    if (!image) {
        qCInfo(lcCamera) << "a frame that does not match its caps was dropped";
        return;
    }
    ++m_frames;
    setFrame(std::move(*image));
}

std::optional<QImage> GstSession::imageOf(GstSample* sample)
{
    GstCaps* caps = gst_sample_get_caps(sample);
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps))
        return std::nullopt;
    return imageOf(sample, info);
}

std::optional<QImage> GstSession::imageOf(GstSample* sample, const GstVideoInfo& info)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    // Read nothing the caps do not vouch for.
    if (!buffer || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx || info.width <= 0 || info.height <= 0
        || info.width > 8192 || info.height > 8192)
        return std::nullopt;
    // On the heap because the mapping has to outlive this call, for as long as the image uses the
    // pixels.
    auto* held = new GstMapInfo;
    if (!gst_buffer_map(buffer, held, GST_MAP_READ)) {
        delete held;
        return std::nullopt;
    }
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    const gsize offset = GST_VIDEO_INFO_PLANE_OFFSET(&info, 0);
    // The last row needs only its pixels, not a full stride. At 1280 × 720 with a stride of 5120
    // that is 5120 × 719 + 5120 = 3686400 bytes. The stride test comes first, so a negative stride
    // never reaches the unsigned sum.
    if (stride < info.width * 4 || held->size < offset + gsize(stride) * (info.height - 1) + gsize(info.width) * 4) {
        gst_buffer_unmap(buffer, held);
        delete held;
        return std::nullopt;
    }
    // The picture reads the buffer in place, which stays mapped and referenced while any copy of
    // the image lives. BGRx in memory is Qt's 32-bit RGB on a little-endian machine.
    struct Hold {
        GstBuffer* buffer;
        GstMapInfo* map;
    };
    auto* hold = new Hold{gst_buffer_ref(buffer), held};
    // Built on const data, the image is read-only over the buffer: changing it makes Qt copy the
    // pixels first. Qt runs the cleanup when the last copy sharing them goes.
    return QImage(
        static_cast<const uchar*>(held->data + offset), info.width, info.height, stride, QImage::Format_RGB32,
        [](void* data) {
            auto* hold = static_cast<Hold*>(data);
            // Unmapping needs both the buffer and its map, so it precedes the unref and the
            // deletes.
            gst_buffer_unmap(hold->buffer, hold->map);
            gst_buffer_unref(hold->buffer);
            delete hold->map;
            delete hold;
        },
        hold);
}

} // namespace platform::camera
