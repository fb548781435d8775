#pragma once

#include "shared/Json.h"

#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <utility>

namespace vesk {

// The instrument modules: dashboard sections, notch tiles, overview dials, widget kinds "vesk.<raw>"
// and the deep links the widgets open.
enum class Module {
    overview,
    audio,
    power,
    network,
    storage,
    music,
    calendar,
    cpu,
    gpu,
    cleanup,
    reminders,
    weather,
    timer,
    assistant,
    month,
    days,
};

constexpr auto vesk_raw_names(Module)
{
    return std::array{
        std::pair{Module::overview, "overview"},
        std::pair{Module::audio, "audio"},
        std::pair{Module::power, "power"},
        std::pair{Module::network, "network"},
        std::pair{Module::storage, "storage"},
        std::pair{Module::music, "music"},
        std::pair{Module::calendar, "calendar"},
        std::pair{Module::cpu, "cpu"},
        std::pair{Module::gpu, "gpu"},
        std::pair{Module::cleanup, "cleanup"},
        std::pair{Module::reminders, "reminders"},
        std::pair{Module::weather, "weather"},
        std::pair{Module::timer, "timer"},
        std::pair{Module::assistant, "assistant"},
        std::pair{Module::month, "month"},
        std::pair{Module::days, "days"},
    };
}

QString title(Module module);
QString panelTitle(Module module); // the title inside the notch panel
QString icon(Module module);       // system symbol name
QUrl link(Module module);          // telvar-vesk://open/<raw value>

namespace modules {

inline constexpr std::array allCases{Module::overview, Module::audio, Module::power, Module::network, Module::storage,
    Module::music, Module::calendar, Module::cpu, Module::gpu, Module::cleanup, Module::reminders, Module::weather,
    Module::timer, Module::assistant, Module::month, Module::days};

// The default of every list of modules.
inline constexpr std::array instruments{Module::audio, Module::power, Module::network, Module::storage};

// What the notch panel can show, in its order; overview and cleanup are not among them.
inline constexpr std::array panelModules{Module::audio, Module::power, Module::network, Module::storage, Module::music,
    Module::calendar, Module::month, Module::days, Module::reminders, Module::weather, Module::timer, Module::assistant,
    Module::cpu, Module::gpu};

bool isPanelModule(Module module);

// The module a deep link names: scheme "telvar-vesk", host "open" and exactly one path item that is a
// raw value (case matters). Query and fragment are not looked at.
std::optional<Module> fromLink(const QUrl& link);

} // namespace modules

} // namespace vesk
