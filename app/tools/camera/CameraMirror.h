#pragma once

#include "platform/camera/Camera.h"
#include "platform/screens/Screen.h"
#include "shared/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace platform::executor {
class Executor;
}
namespace platform::screens {
class Screens;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

class CameraMirrorView;
class QuickPanelWindow;

// The camera mirror: a small floating window under the notch that shows the camera's picture
// mirrored, to check one's look before a call. One per program. Main thread only; the capture
// session starts and stops on one serial worker.
class CameraMirror final : public QObject {
    Q_OBJECT

public:
    static constexpr double width = 320;
    static constexpr double height = 200;
    static constexpr double gapBelowRect = 10;
    static constexpr double gapBelowTop = 12;
    static inline const QString title = QStringLiteral("Tallowmere Mirror");

    struct Platform {
        platform::camera::Camera& camera;
        // One worker: every start and stop of a session runs there in order.
        platform::executor::Executor& cameraQueue;
        platform::screens::Screens& screens;
        platform::windows::Windows& windows;
    };

    explicit CameraMirror(Platform platform, QObject* parent = nullptr);
    ~CameraMirror() override;

    bool isOpen() const { return m_open; }
    // Why the mirror last could not open; cleared when it opens.
    std::optional<QString> message() const { return m_message; }

    // Closes an open mirror; else asks for the camera when needed and opens under `below` on the
    // screen (the main screen when none).
    void toggle(const std::optional<Rect>& below, const std::optional<platform::screens::Screen>& on);
    void close();

    // The window's origin in y-up points: centred under the rectangle, else under the top of the
    // screen's visible frame, else (0, 0).
    static Point origin(const std::optional<Rect>& below, const std::optional<platform::screens::Screen>& screen);

    QuickPanelWindow* window() const;
    CameraMirrorView* view() const;

signals:
    void isOpenChanged();
    void messageChanged();
    // Each time the mirror could not open or had to close, with its reason (also when the reason
    // is the same as before).
    void couldNotOpen(const QString& message);

private:
    void show(const std::optional<Rect>& below, const std::optional<platform::screens::Screen>& on);
    void setOpen(bool open);
    void setMessage(std::optional<QString> message);
    void refuse(const QString& message);
    void failed(platform::camera::Failure failure);

    platform::camera::Camera& m_camera;
    platform::executor::Executor& m_queue;
    platform::screens::Screens& m_screens;
    platform::windows::Windows& m_windows;
    bool m_open = false;
    std::optional<QString> m_message;
    QPointer<QuickPanelWindow> m_window;
    std::shared_ptr<platform::camera::Session> m_session;
    // Where a mirror waiting for the permission answer opens.
    struct Pending {
        std::optional<Rect> below;
        std::optional<platform::screens::Screen> on;
    };
    std::optional<Pending> m_pending;
};

} // namespace vesk
