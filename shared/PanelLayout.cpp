/*
 * Maintains the ordered tile list, filtering on construction and again on each toggle so that it
 * stays unique; it may become empty.
 */
#include "shared/PanelLayout.h"

#include <algorithm>

namespace vesk {

PanelLayout::PanelLayout(const std::vector<Module>& modules)
{
    for (Module module : modules)
        if (modules::isPanelModule(module) && std::ranges::find(m_modules, module) == m_modules.end())
            m_modules.push_back(module);
}

void PanelLayout::toggle(Module module)
{
    if (!modules::isPanelModule(module))
        return;
    const auto it = std::ranges::find(m_modules, module);
    // Switching a tile off and on again moves it to the end.
    if (it != m_modules.end())
        m_modules.erase(it);
    else
        m_modules.push_back(module);
}

void PanelLayout::move(Module module, int by)
{
    if (by != 1 && by != -1)
        return;
    const auto it = std::ranges::find(m_modules, module);
    if (it == m_modules.end())
        return;
    const auto index = it - m_modules.begin();
    const auto neighbour = index + by;
    // The ends do not wrap: moving the first tile by -1 or the last by +1 does nothing.
    if (neighbour < 0 || neighbour >= static_cast<std::ptrdiff_t>(m_modules.size()))
        return;
    std::swap(m_modules[static_cast<std::size_t>(index)], m_modules[static_cast<std::size_t>(neighbour)]);
}

} // namespace vesk
