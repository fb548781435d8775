/*
 * Filters the given URLs down to existing local files, asks the push service which devices can
 * take them and opens a menu of those devices. Picking one starts a push, whose id leads from the
 * service's end signal back to the device name for the notice. A new sending replaces the tracked
 * one, yet a push already under way keeps its name and still gets its notice.
 */
#include "app/tools/sending/AirDropSender.h"

#include <QCursor>
#include <QFileInfo>
#include <QMenu>

namespace vesk {

AirDropSender::AirDropSender(platform::bluetooth::ObjectPush& push, QObject* parent) : QObject(parent), m_push(push)
{
    connect(&m_push, &platform::bluetooth::ObjectPush::ended, this, &AirDropSender::ended);
}

AirDropSender::~AirDropSender()
{
    delete m_chooser;
}

QMenu* AirDropSender::chooser() const
{
    return m_chooser;
}

bool AirDropSender::send(const std::vector<QUrl>& urls)
{
    if (urls.empty())
        return false;
    // Object Push carries files only; a file that is gone cannot be sent.
    std::vector<QUrl> files;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files.push_back(url);
    if (files.empty())
        return false;
    const platform::bluetooth::PushSurvey survey = m_push.survey();
    if (!survey.available || survey.targets.empty())
        return false;

    // Reached after every check has passed, so a refused call leaves the earlier sending tracked.
    finish();
    m_open = files;
    m_files.clear();
    for (const QUrl& url : files)
        m_files.push_back(url.toLocalFile());

    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("bluetooth-chooser"));
    menu->addAction(QStringLiteral("Send over Bluetooth"))->setEnabled(false);
    for (const auto& target : survey.targets)
        connect(menu->addAction(target.name), &QAction::triggered, this, [this, target] { choose(target); });
    // A chosen item hides the menu before it triggers, so the dismissal is judged after Qt's own
    // activation has run.
    connect(
        menu, &QMenu::aboutToHide, this,
        [this, menu = QPointer(menu)] {
            // After a choice, or once a newer menu is up, m_chooser no longer equals this menu and
            // its late dismissal is ignored.
            if (menu && menu == m_chooser) {
                m_chooser = nullptr;
                menu->deleteLater();
                finish();
            }
        },
        Qt::QueuedConnection);
    m_chooser = menu;
    menu->popup(QCursor::pos());
    return true;
}

void AirDropSender::choose(const platform::bluetooth::PushTarget& target)
{
    QMenu* menu = m_chooser;
    if (!menu)
        return;
    // Cleared before hiding, so the queued dismissal handler does not take the choice for a
    // cancellation and drop the files.
    m_chooser = nullptr;
    menu->hide();
    menu->deleteLater();
    m_sending = m_push.push(target, m_files);
    m_devices[m_sending] = target.name;
}

void AirDropSender::ended(quint64 push, bool sent)
{
    const auto device = m_devices.find(push);
    if (device == m_devices.end())
        return;
    const QString name = device->second;
    m_devices.erase(device);
    // If push 7 runs while a new send resets m_sending to 0, the end of 7 leaves the newer files
    // alone.
    if (push == m_sending)
        finish();
    if (sent)
        emit noticed(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Sent to ") + name);
    else
        emit noticed(
            QStringLiteral("xmark.circle.fill"), QStringLiteral("Couldn’t send to ") + name + QStringLiteral("."));
}

void AirDropSender::finish()
{
    if (QMenu* menu = m_chooser) {
        // Its dismissal belongs to the sending being replaced.
        m_chooser = nullptr;
        menu->hide();
        menu->deleteLater();
    }
    m_sending = 0;
    m_files.clear();
    if (m_open.empty())
        return;
    m_open.clear();
}

} // namespace vesk
