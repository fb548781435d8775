#pragma once

#include "platform/bluetooth/ObjectPush.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <map>
#include <vector>

class QMenu;

namespace vesk {

// Sends files to a paired phone or computer nearby over Bluetooth: a small menu of the devices
// that take files opens at the pointer, and the chosen one gets them in order. One per program,
// made by its composition root. Main thread only.
class AirDropSender final : public QObject {
    Q_OBJECT

public:
    explicit AirDropSender(platform::bluetooth::ObjectPush& push, QObject* parent = nullptr);
    ~AirDropSender() override;

    // True when the device menu opened for the files among `urls`; false, changing nothing, when
    // the list is empty, holds no file that is still there, Bluetooth sending is off or no paired
    // device takes files. Web links are never sent: a list of links alone answers false.
    bool send(const std::vector<QUrl>& urls);

    // The files of the latest sending, from `send` until its transfers end or the menu goes
    // without a choice. Nothing is granted for them: they are only kept track of.
    const std::vector<QUrl>& open() const { return m_open; }
    // The device menu while it is up.
    QMenu* chooser() const;

signals:
    // The end of a sending's transfers, for the notch: "Sent to …" or "Couldn’t send to ….".
    void noticed(const QString& symbol, const QString& text);

private:
    void finish();
    void choose(const platform::bluetooth::PushTarget& target);
    void ended(quint64 push, bool sent);

    platform::bluetooth::ObjectPush& m_push;
    std::vector<QUrl> m_open;
    std::vector<QString> m_files; // of the latest sending, for the chosen device
    QPointer<QMenu> m_chooser;
    quint64 m_sending = 0;                // the tracked push; 0 while none runs
    std::map<quint64, QString> m_devices; // names of the pushes under way, for their notices
};

} // namespace vesk
