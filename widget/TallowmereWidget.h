/*
 * Declares the plug-in object the host asks for widget descriptions, providers, faces and intents.
 * The widget list is made with the object, the machine behind it only when first needed.
 */
#pragma once

#include "platform/widgets/WidgetExtension.h"

#include <QObject>

#include <map>
#include <memory>

namespace vesk {

// The widget extension's entry: the widget host loads this plug-in.
class TallowmereWidget final : public QObject, public platform::widgets::WidgetExtension {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VESK_WIDGET_EXTENSION_IID FILE "Info.json")
    Q_INTERFACES(platform::widgets::WidgetExtension)

public:
    TallowmereWidget();
    // Defined in the source file, where Machine and Widgets are complete types, as their
    // unique_ptr members need for deletion.
    ~TallowmereWidget() override;

    QJsonObject bundleInfo() const override;
    void registerIntents(
        platform::intents::IntentRegistry& registry, platform::widgets::WidgetCenter& widgets) override;
    std::vector<platform::widgets::WidgetDescription> widgets() const override;
    // The object keeps ownership and returns the same provider for a repeated kind, or null for
    // one not offered.
    platform::widgets::TimelineProvider* provider(const QString& kind) override;
    std::unique_ptr<platform::widgets::WidgetContent> makeContent(const QString& kind) override;

private:
    struct Machine;
    Machine& machine();
    // Declared before m_widgets so that it is destroyed after it: the providers held there refer
    // to the machine's sources.
    std::unique_ptr<Machine> m_machine;
    struct Widgets;
    std::unique_ptr<Widgets> m_widgets;
};

} // namespace vesk
