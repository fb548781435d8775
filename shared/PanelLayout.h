#pragma once

#include "shared/Module.h"

#include <vector>

namespace vesk {

// The tiles of the notch panel in display order: panel modules only, none twice.
class PanelLayout {
public:
    // Keeps, in order, each panel module not already kept.
    explicit PanelLayout(
        const std::vector<Module>& modules = {modules::instruments.begin(), modules::instruments.end()});

    const std::vector<Module>& modules() const { return m_modules; }

    bool usesCompactStrip() const { return m_modules.size() > 2; }
    int columns() const { return std::max(static_cast<int>(m_modules.size()), 1); }
    int rows() const { return m_modules.empty() ? 0 : 1; }

    // Removes a present panel module, appends an absent one; any other module changes nothing.
    void toggle(Module module);
    // Swaps the module with its neighbour for an offset of +1 or -1; anything else changes nothing.
    void move(Module module, int by);

    bool operator==(const PanelLayout&) const = default;

private:
    std::vector<Module> m_modules;
};

} // namespace vesk
