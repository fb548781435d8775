#pragma once

#include "platform/bluetooth/ObjectPush.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <functional>

#include <map>
#include <set>

class QDBusPendingCall;

namespace platform::bluetooth {

// Object Push through obexd on the session bus (one client session per push, its files queued in
// order) and BlueZ on the system bus (adapters and paired devices). Every call gets 5 s; a peer
// that takes longer counts as failing.
class ObexObjectPush final : public ObjectPush {
    Q_OBJECT

public:
    // On the user's session bus and the system bus.
    explicit ObexObjectPush(QObject* parent = nullptr);
    ObexObjectPush(QDBusConnection session, QDBusConnection system, QObject* parent = nullptr);
    ~ObexObjectPush() override;

    PushSurvey survey() override;
    quint64 push(const PushTarget& target, const std::vector<QString>& files) override;

    static constexpr int callTimeout = 5000; // ms

private slots:
    void onPropertiesChanged(const QDBusMessage& message);

private:
    struct Sending {
        QString session; // the client session's path once made
        std::vector<QString> files;
        std::size_t queued = 0;              // files SendFile has answered for
        std::set<QString> transfers;         // their transfer objects
        std::map<QString, QString> statuses; // by transfer path, as last told
    };

    // Runs `then` with the reply, or ends the push as failed on an error or a timeout.
    void call(quint64 id, const QDBusMessage& message, std::function<void(const QDBusMessage&)> then);
    void sendNext(quint64 id);
    void settle(quint64 id);
    void end(quint64 id, bool sent);

    QDBusConnection m_session;
    QDBusConnection m_system;
    std::map<quint64, Sending> m_sendings;
    quint64 m_last = 0;
};

} // namespace platform::bluetooth
