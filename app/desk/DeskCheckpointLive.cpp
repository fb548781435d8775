// Taking and putting back a checkpoint of the live desk; apart from the record's own form, which
// the decoders' fuzz targets build without the panel.
#include "app/desk/DeskCheckpoint.h"

#include "app/desk/DeskSceneLibrary.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"

namespace vesk {

std::optional<DeskCheckpoint> DeskCheckpoint::capture(QuickPanelController& panel)
{
    DeskSceneLibrary& library = panel.deskScenes();
    auto live = library.snapshot();
    if (!live)
        return std::nullopt;
    return DeskCheckpoint{std::move(*live), panel.layouts().presets(), library.memory(),
        panel.placement().opensOnHover(), panel.glances().showsGlances()};
}

void DeskCheckpoint::restore(QuickPanelController& panel, bool keepWindow) const
{
    const QPointer<QuickPanelController> guard = &panel;
    DeskSceneLibrary& library = panel.deskScenes();
    // The presets' own switch would apply a remembered desk, window included, before this one.
    library.withoutSwitching([&] { panel.layouts().restoreDeskPresets(presets); });
    if (!guard)
        return;
    library.restoreMemory(memory);
    DeskArrangement desk = arrangement;
    if (keepWindow)
        desk.dashboard.reset();
    library.apply(desk);
    if (!guard)
        return;
    panel.placement().setOpensOnHover(hover);
    panel.glances().setShowsGlances(glances);
}

} // namespace vesk
