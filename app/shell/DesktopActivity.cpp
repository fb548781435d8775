/*
 * Turns Qt's application state into two signals that are sent only when activity really changes.
 */
#include "app/shell/DesktopActivity.h"

#include <QGuiApplication>

namespace vesk {

DesktopActivity::DesktopActivity(bool inFrontAtLaunch, QObject* parent)
    : QObject(parent), m_inFrontAtLaunch(inFrontAtLaunch), m_active(inFrontAtLaunch)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &DesktopActivity::stateChanged);
}

bool DesktopActivity::isActive() const
{
    return m_inFrontAtLaunch || QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DesktopActivity::stateChanged(Qt::ApplicationState state)
{
    // The first report ends the launch assumption whatever it says. After a launch in front, a
    // first report of active emits nothing, since m_active already started true.
    m_inFrontAtLaunch = false;
    const bool active = state == Qt::ApplicationActive;
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        emit becameActive();
    else
        emit resignedActive();
}

} // namespace vesk
