#pragma once

#include "app/services/AssistantService.h"
#include "platform/screens/Screen.h"
#include "shared/Geometry.h"
#include "shared/VeskFinish.h"

#include <QObject>

#include <optional>

namespace vesk {

// The floating assistant window. It is not built yet: showing it only announces the request.
// Main thread only.
class AssistantPanel final : public QObject {
    Q_OBJECT

public:
    // There is no window yet: the controls that open it stay disabled.
    static constexpr bool available = false;

    explicit AssistantPanel(QObject* parent = nullptr) : QObject(parent) {}

    // Opens the window on the screen, attached under the notch when a rectangle is given.
    void show(AssistantService& assistant, VeskFinish finish, const std::optional<Rect>& notch,
        const platform::screens::Screen& screen)
    {
        emit showRequested(&assistant, finish, notch, screen);
    }

signals:
    void showRequested(AssistantService* assistant, VeskFinish finish, const std::optional<Rect>& notch,
        const platform::screens::Screen& screen);
};

} // namespace vesk
