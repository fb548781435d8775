#pragma once

#include <QJsonObject>
#include <QtPlugin>

namespace platform::widgets {

// What the widget host asks of a widget plug-in.
class WidgetExtension {
public:
    virtual ~WidgetExtension() = default;
    // The plug-in's Info record as its own code reads it.
    virtual QJsonObject bundleInfo() const = 0;
};

} // namespace platform::widgets

#define VESK_WIDGET_EXTENSION_IID "gr.marovin.vesk.WidgetExtension/1"
Q_DECLARE_INTERFACE(platform::widgets::WidgetExtension, VESK_WIDGET_EXTENSION_IID)
