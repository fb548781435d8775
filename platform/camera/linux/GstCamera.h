#pragma once

#include "platform/camera/Camera.h"

#include <QStringList>

#include <atomic>
#include <vector>

typedef struct _GstCaps GstCaps;
typedef struct _GstDevice GstDevice;
typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;
typedef struct _GstVideoInfo GstVideoInfo;

namespace platform::camera {

// The format asked of a device: its largest size up to 1280 × 720, then its fastest rate, raw
// before JPEG at a tie.
struct CaptureFormat {
    QString caps; // "video/x-raw,width=1280,height=720,framerate=30/1"
    bool jpeg = false;
    bool operator==(const CaptureFormat&) const = default;
};

// Cameras through GStreamer: devices from the device monitor's video sources (V4L2 and PipeWire
// alike), each captured as source ! videoscale ! videoconvert ! BGRx ! appsink keeping the newest
// frame, scaled down to the size it is shown at.
class GstCamera final : public Camera {
    Q_OBJECT

public:
    // `source` describes an element that stands for the one device (a test's videotestsrc), and
    // `sourceCaps` what that device offers, from which its format is chosen as for a real device
    // (empty: the source's own). Without a source, the machine's cameras.
    explicit GstCamera(QString source = {}, QString sourceCaps = {}, QObject* parent = nullptr);
    ~GstCamera() override;

    // No camera permission exists outside a sandbox.
    Authorization authorization() const override { return Authorization::authorized; }
    void requestAccess() override;
    std::optional<Device> defaultDevice() override;
    std::shared_ptr<Session> session(const Device& device) override;

    // The device providers the monitor probed at the last look.
    QStringList providers() const { return m_providers; }
    // None when the caps offer no video at all.
    static std::optional<CaptureFormat> bestFormat(GstCaps* caps);

private:
    void forget();

    QString m_source;
    QString m_sourceCaps;
    std::vector<GstDevice*> m_devices; // from the last look, referenced
    QStringList m_providers;
};

// One pipeline. Its bus reports errors from GStreamer's threads; those after the start close it.
class GstSession final : public Session {
    Q_OBJECT

public:
    // Takes the source element; `format` none keeps the source's own caps.
    GstSession(GstElement* source, std::optional<CaptureFormat> format);
    ~GstSession() override;

    bool valid() const { return m_pipeline != nullptr; }
    std::optional<Failure> start() override;
    void stop() override;
    void setShownSize(QSize pixels) override;

    // The smallest size with the frame's shape that covers `shown`, never larger than the frame;
    // empty when the frame stays as it is.
    static QSize coverSize(QSize frame, QSize shown);

    // Frames handed over so far, for measurements.
    quint64 frames() const { return m_frames; }
    // The sample's picture when its caps say BGRx of a sane size and its buffer holds all of it;
    // else none.
    static std::optional<QImage> imageOf(GstSample* sample);
    // The same, with the caps already read into `info`.
    static std::optional<QImage> imageOf(GstSample* sample, const GstVideoInfo& info);

private:
    void pull();
    void broke();
    void fitScale();

    GstElement* m_pipeline = nullptr;
    GstElement* m_sink = nullptr;
    GstElement* m_scaler = nullptr;
    GstElement* m_scaled = nullptr; // the caps after the scaler
    QSize m_shown;
    bool m_fitted = true; // the scaled caps follow m_shown
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_pulling = false;
    quint64 m_frames = 0;
    // The last samples' caps, held, and what they say: they change only when the stream does.
    GstCaps* m_caps = nullptr;
    GstVideoInfo* m_info = nullptr;

    friend struct GstSessionCallbacks;
};

} // namespace platform::camera
