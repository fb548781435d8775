#pragma once

// The machine's cameras live in a module of their own: GStreamer and the libraries it brings load on
// the first use of the camera, never at start-up, so a run that shows no mirror maps none of them.
// Both sides are built together from this header; nothing else calls the module.

#include "platform/camera/Camera.h"

namespace platform::camera::module {

// What one capture tells, on the main thread; `context` is the caller's.
struct SessionEvents {
    void (*frame)(void* context, const QImage& frame);
    void (*failed)(void* context, Failure failure);
    void* context;
};

// One capture, as the module gives it: the calls are a session's.
class SessionBackend {
public:
    virtual ~SessionBackend() = default;

    virtual std::optional<Failure> start() = 0;
    virtual void stop() = 0;
    virtual void setShownSize(QSize pixels) = 0;
};

// The cameras, as the module gives them. Main thread only.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;

    virtual Authorization authorization() = 0;
    // Answers through the make function's `answered`.
    virtual void requestAccess() = 0;
    virtual std::optional<Device> defaultDevice() = 0;
    // Null when the device's input cannot be made.
    virtual SessionBackend* session(const Device& device, SessionEvents events) = 0;
};

using AnswerFunction = void (*)(void* context, bool granted);
// Makes the cameras; `source` and `sourceCaps` stand one element in for the device, as a test's
// videotestsrc (empty: the machine's cameras).
using MakeFunction = CameraBackend* (*)(const char* source, const char* sourceCaps, AnswerFunction answered,
    void* context);
inline constexpr const char* makeSymbol = "tallowmere_camera";
inline constexpr const char* fileName = "libtallowmere-camera.so";

} // namespace platform::camera::module

extern "C" platform::camera::module::CameraBackend* tallowmere_camera(
    const char* source, const char* sourceCaps, platform::camera::module::AnswerFunction answered, void* context);
