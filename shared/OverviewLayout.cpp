/*
 * Keeps the four overview dials filled and distinct, first at construction and then through swaps
 * or replacements.
 */
#include "shared/OverviewLayout.h"

#include <algorithm>

namespace vesk {

OverviewLayout::OverviewLayout(const std::vector<Module>& given)
{
    std::vector<Module> candidates = given;
    // The instruments are four distinct choices, so appending them guarantees enough candidates:
    // gpu, gpu, timer becomes gpu, audio, power, network.
    candidates.insert(candidates.end(), modules::instruments.begin(), modules::instruments.end());
    for (Module module : candidates) {
        if (m_modules.size() == slotCount)
            break;
        if (isChoice(module) && std::ranges::find(m_modules, module) == m_modules.end())
            m_modules.push_back(module);
    }
}

bool OverviewLayout::isChoice(Module module)
{
    return std::ranges::find(choices, module) != choices.end();
}

void OverviewLayout::select(Module module, int slot)
{
    if (slot < 0 || slot >= static_cast<int>(m_modules.size()) || !isChoice(module))
        return;
    const auto index = static_cast<std::size_t>(slot);
    if (m_modules[index] == module)
        return;
    const auto other = std::ranges::find(m_modules, module);
    // Swapping avoids a duplicate: choosing network for slot 0 of audio, power, network, storage
    // gives network, power, audio, storage.
    if (other != m_modules.end())
        std::swap(*other, m_modules[index]);
    else
        m_modules[index] = module;
}

} // namespace vesk
