#pragma once

#include "platform/widgets/WidgetFamily.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform::widgets {

// One switch of a widget's configuration.
struct ConfigurationParameter {
    QString name; // the key the provider reads
    QString title;
    bool defaultValue = true;
    bool operator==(const ConfigurationParameter&) const = default;
};

// What the user can set on one placed widget.
struct ConfigurationDescription {
    QString title;
    QString description;
    std::vector<ConfigurationParameter> parameters;
    bool operator==(const ConfigurationDescription&) const = default;
};

// A widget a plug-in offers.
struct WidgetDescription {
    QString kind; // the name reloads go by
    QString name;
    QString description;
    std::vector<WidgetFamily> families;
    bool contentMargins = true;
    std::optional<ConfigurationDescription> configuration;

    bool supports(WidgetFamily family) const;
    bool operator==(const WidgetDescription&) const = default;
};

} // namespace platform::widgets
