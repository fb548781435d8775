#pragma once

#include "platform/widgets/WidgetContent.h"
#include "platform/widgets/WidgetDescription.h"
#include "shared/Module.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

struct FaceSources;
struct WidgetSources;

// The widget bundle: the thirteen widgets in the order the gallery lists them.
struct Tallowmere {
    struct Widget {
        platform::widgets::WidgetDescription description;
        std::function<std::unique_ptr<platform::widgets::TimelineProvider>(WidgetSources&)> provider;
        std::function<std::unique_ptr<platform::widgets::WidgetContent>(const FaceSources&)> content;

        bool offered() const { return bool(provider) && bool(content); }
    };

    static std::vector<Widget> body();

    // The ten instrument widgets' kind, name and description, composed from their module.
    static QString kind(Module module);
    static QString displayName(Module module);
    static QString description(Module module);
};

} // namespace vesk
