/*
 * Plays event sounds through libcanberra on one context that is opened when it is first needed.
 * play() calls open() each time, which returns at once while a context exists. A failure other
 * than a missing sound closes the context, so the next play() starts afresh. No failure reaches
 * the caller.
 */
#include "platform/sounds/linux/CanberraSounds.h"

#include "platform/sounds/SoundsLog.h"

#include <canberra.h>

namespace platform::sounds {

CanberraSounds::CanberraSounds(QString application) : m_application(std::move(application)) {}

CanberraSounds::~CanberraSounds()
{
    close();
}

bool CanberraSounds::open()
{
    if (m_context)
        return true;
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return false;
    // Held in a variable because constData() points into it and must stay valid during the call
    // below.
    const QByteArray name = m_application.toUtf8();
    // Each step runs only if the one before succeeded, so `result` keeps the first failure.
    int result = ca_context_set_driver(context, "pulse");
    if (result == CA_SUCCESS)
        result = ca_context_change_props(context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
    if (result == CA_SUCCESS)
        result = ca_context_open(context);
    if (result != CA_SUCCESS) {
        qCDebug(lcSounds) << "no sound server for event sounds:" << ca_strerror(result);
        ca_context_destroy(context);
        return false;
    }
    // Set only after a full open, so a non-null m_context means a context that was ready to play.
    m_context = context;
    return true;
}

void CanberraSounds::close()
{
    if (m_context)
        ca_context_destroy(m_context);
    m_context = nullptr;
}

void CanberraSounds::play(const Event& event)
{
    if (!open())
        return;
    const QByteArray id = event.id.toUtf8();
    const QByteArray description = event.description.toUtf8();
    const QByteArray role = event.role.toUtf8();
    // The trailing null ends the variadic list of property and value pairs.
    const int result = ca_context_play(m_context, 0, CA_PROP_EVENT_ID, id.constData(), CA_PROP_EVENT_DESCRIPTION,
        description.constData(), CA_PROP_MEDIA_ROLE, role.constData(), nullptr);
    if (result == CA_SUCCESS)
        return;
    qCDebug(lcSounds) << "event sound" << event.id << "not played:" << ca_strerror(result);
    // A lost server leaves the context unusable; the next sound opens a new one.
    if (result != CA_ERROR_NOTFOUND)
        close();
}

} // namespace platform::sounds
