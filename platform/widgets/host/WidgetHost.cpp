#include "platform/widgets/host/WidgetHost.h"

#include "platform/widgets/WidgetExtension.h"

namespace platform::widgets {

WidgetHost::WidgetHost(const QString& pluginPath) : m_loader(pluginPath) {}

WidgetHost::~WidgetHost()
{
    // The plug-in's readers and their threads end with its instance, before the process does; its
    // code stays loaded, as whatever it left queued may still name it.
    if (m_extension)
        delete m_loader.instance();
}

bool WidgetHost::load()
{
    const auto iid = m_loader.metaData().value(QStringLiteral("IID")).toString();
    if (iid != QLatin1String(VESK_WIDGET_EXTENSION_IID)) {
        m_error = m_loader.fileName().isEmpty() || m_loader.metaData().isEmpty()
            ? QStringLiteral("No widget plug-in at %1: %2").arg(m_loader.fileName(), m_loader.errorString())
            : QStringLiteral("%1 is not a Tallowmere widget plug-in.").arg(m_loader.fileName());
        return false;
    }
    m_extension = qobject_cast<WidgetExtension*>(m_loader.instance());
    if (!m_extension) {
        m_error = m_loader.errorString();
        return false;
    }
    return true;
}

std::optional<QJsonObject> WidgetHost::metadataInfo() const
{
    const auto meta = m_loader.metaData().value(QStringLiteral("MetaData"));
    if (!meta.isObject())
        return std::nullopt;
    return meta.toObject();
}

} // namespace platform::widgets
