#pragma once

#include <QJsonObject>
#include <QPluginLoader>
#include <QString>

#include <optional>

namespace platform::widgets {

class WidgetExtension;

// Loads one widget plug-in and reads its Info record from the plug-in's metadata.
class WidgetHost {
public:
    explicit WidgetHost(const QString& pluginPath);
    ~WidgetHost();

    bool load();
    QString errorString() const { return m_error; }
    // The record in the plug-in's metadata; absent until loaded.
    std::optional<QJsonObject> metadataInfo() const;
    WidgetExtension* extension() const { return m_extension; }

private:
    QPluginLoader m_loader;
    WidgetExtension* m_extension = nullptr;
    QString m_error;
};

} // namespace platform::widgets
