#pragma once

#include "shared/Module.h"

#include <array>
#include <vector>

namespace vesk {

// The four dials of the overview: always four distinct modules, each one of `choices`.
class OverviewLayout {
public:
    static constexpr int slotCount = 4;
    static constexpr std::array choices{Module::audio, Module::power, Module::network, Module::storage, Module::music,
        Module::calendar, Module::cpu, Module::gpu, Module::cleanup, Module::weather};

    // The valid given modules first, then the instruments not yet present, cut to four.
    explicit OverviewLayout(
        const std::vector<Module>& modules = {modules::instruments.begin(), modules::instruments.end()});

    const std::vector<Module>& modules() const { return m_modules; }

    // Puts the module into the slot; a module already shown elsewhere swaps places with it.
    void select(Module module, int slot);

    static bool isChoice(Module module);

    bool operator==(const OverviewLayout&) const = default;

private:
    std::vector<Module> m_modules;
};

} // namespace vesk
