#pragma once

#include "platform/widgets/WidgetExtension.h"

#include <QObject>

namespace vesk {

// The widget extension's entry: the widget host loads this plug-in.
class TallowmereWidget final : public QObject, public platform::widgets::WidgetExtension {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VESK_WIDGET_EXTENSION_IID FILE "Info.json")
    Q_INTERFACES(platform::widgets::WidgetExtension)

public:
    QJsonObject bundleInfo() const override;
};

} // namespace vesk
