#pragma once

#include "platform/widgets/Timeline.h"
#include "platform/widgets/WidgetDescription.h"

#include <QJsonObject>
#include <QtPlugin>

#include <memory>
#include <vector>

namespace platform::intents {
class IntentRegistry;
}

namespace platform::widgets {

class WidgetCenter;
class WidgetContent;

// What the widget host asks of a widget plug-in.
class WidgetExtension {
public:
    virtual ~WidgetExtension() = default;
    // The plug-in's Info record as its own code reads it.
    virtual QJsonObject bundleInfo() const = 0;
    // Adds the intents the widgets' buttons run to the host's registry; the reloads they ask for
    // go to `widgets`. Both outlive the plug-in's use of them.
    virtual void registerIntents(intents::IntentRegistry& registry, WidgetCenter& widgets) = 0;

    // The widgets offered, in the order the gallery shows them.
    virtual std::vector<WidgetDescription> widgets() const = 0;
    // The provider of a kind `widgets` names, owned by the plug-in; none for another kind.
    virtual TimelineProvider* provider(const QString& kind) = 0;
    // A new content view for the kind; none for another kind.
    virtual std::unique_ptr<WidgetContent> makeContent(const QString& kind) = 0;
};

} // namespace platform::widgets

#define VESK_WIDGET_EXTENSION_IID "gr.marovin.vesk.WidgetExtension/3"
Q_DECLARE_INTERFACE(platform::widgets::WidgetExtension, VESK_WIDGET_EXTENSION_IID)
