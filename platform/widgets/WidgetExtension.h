#pragma once

#include <QJsonObject>
#include <QtPlugin>

namespace platform::intents {
class IntentRegistry;
}

namespace platform::widgets {

class WidgetCenter;

// What the widget host asks of a widget plug-in.
class WidgetExtension {
public:
    virtual ~WidgetExtension() = default;
    // The plug-in's Info record as its own code reads it.
    virtual QJsonObject bundleInfo() const = 0;
    // Adds the intents the widgets' buttons run to the host's registry; the reloads they ask for
    // go to `widgets`. Both outlive the plug-in's use of them.
    virtual void registerIntents(intents::IntentRegistry& registry, WidgetCenter& widgets) = 0;
};

} // namespace platform::widgets

#define VESK_WIDGET_EXTENSION_IID "gr.marovin.vesk.WidgetExtension/2"
Q_DECLARE_INTERFACE(platform::widgets::WidgetExtension, VESK_WIDGET_EXTENSION_IID)
