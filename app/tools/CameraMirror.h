#pragma once

#include "platform/screens/Screen.h"
#include "shared/Geometry.h"

#include <QObject>

#include <optional>

namespace vesk {

// The camera mirror beside the notch. No camera is used yet: the mirror never opens, and a toggle
// only announces where it was asked to appear. Main thread only.
class CameraMirror final : public QObject {
    Q_OBJECT

public:
    // Nothing shows the mirror yet: the controls that open it stay disabled.
    static constexpr bool available = false;

    explicit CameraMirror(QObject* parent = nullptr) : QObject(parent) {}

    bool isOpen() const { return false; }
    // Closes an open mirror, or opens it under `below` (or centred near the top) on the screen.
    void toggle(const std::optional<Rect>& below, const platform::screens::Screen& on)
    {
        emit toggleRequested(below, on);
    }

signals:
    void isOpenChanged();
    void toggleRequested(const std::optional<Rect>& below, const platform::screens::Screen& on);
};

} // namespace vesk
