#pragma once

#include "platform/keys/KeyGrabs.h"

#include <QAbstractNativeEventFilter>

#include <memory>

namespace platform::keys {

// Passive grabs on the root window through Qt's own X connection: each chord is grabbed for every
// keycode of its keysym and with CapsLock and NumLock in each state; a keyboard mapping change
// grabs again on the new keycodes.
class X11KeyGrabs final : public KeyGrabs, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit X11KeyGrabs(QObject* parent = nullptr);
    ~X11KeyGrabs() override;

    bool available() const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    Grab take(const Chord& chord) override;
    void give(const Chord& chord) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::keys
