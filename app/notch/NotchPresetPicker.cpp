/*
 * Keeps a menu's entries in step with the layouts by rebuilding all of them from scratch, and
 * passes a triggered entry's id back to the layouts as a choice made by hand.
 */
#include "app/notch/NotchPresetPicker.h"

#include "app/notch/NotchLayouts.h"
#include "shared/Text.h"

#include <QActionGroup>
#include <QMenu>

namespace vesk {

NotchPresetPicker::NotchPresetPicker(NotchLayouts& layouts, QMenu& menu)
    : QObject(&menu), m_layouts(&layouts), m_menu(menu)
{
    connect(&menu, &QMenu::aboutToShow, this, &NotchPresetPicker::rebuild);
    // Queued: the chosen item must outlive its own signal.
    connect(&layouts, &NotchLayouts::presetsChanged, this, &NotchPresetPicker::rebuild, Qt::QueuedConnection);
    rebuild();
}

void NotchPresetPicker::rebuild()
{
    // Clearing deletes the actions the menu owns, but the group is a child of this object and
    // would pile up without its own delete.
    m_menu.clear();
    delete m_group;
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    if (!m_layouts)
        return;
    m_menu.addSection(title);
    const auto& presets = m_layouts->presets();
    auto add = [this, &presets](const QString& name, const std::optional<QString>& id) {
        auto* action = m_menu.addAction(Text::literalMnemonics(name));
        action->setCheckable(true);
        // The manual entry's id is nullopt, so it is the one checked while no layout is selected.
        action->setChecked(presets.selectedID == id);
        m_group->addAction(action);
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_layouts)
                m_layouts->selectPreset(id, false);
        });
    };
    for (const auto& preset : presets.all())
        add(preset.name, preset.id);
    add(manualTitle, std::nullopt);
}

} // namespace vesk
