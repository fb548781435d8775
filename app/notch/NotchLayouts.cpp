// The notch layouts: loading, the one update path and its operations, the clean-up after a
// removal, and the layouts assigned to sound outputs.
#include "app/notch/NotchLayouts.h"

#include "app/desk/DeskSceneLibrary.h"
#include "app/notch/NotchLog.h"
#include "app/desk/DeskSessions.h"
#include "app/desk/SmartLayoutSettings.h"
#include "app/settings/DeskShortcuts.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "shared/Json.h"
#include "shared/Observed.h"
#include "shared/VeskError.h"

#include <QLoggingCategory>

#include <algorithm>

namespace vesk {

namespace {

bool names(const NotchPresets& presets, const QString& id)
{
    return std::ranges::any_of(presets.all(), [&](const NotchPreset& preset) { return preset.id == id; });
}

} // namespace

// Stored values go straight into the members, so loading emits no signal, saves no presets and
// switches no desk scene.
NotchLayouts::NotchLayouts(Platform platform, DeskSceneLibrary& deskScenes, QObject* parent)
    : QObject(parent), m_clock(platform.clock), m_defaults(platform.defaults), m_deskScenes(deskScenes)
{
    m_presets = loadPresets();
    // Output layouts that are missing or do not decode leave m_outputLayouts default-constructed.
    if (const auto stored = m_defaults.data(outputLayoutsKey)) {
        if (auto layouts = decode<OutputLayouts>(*stored))
            m_outputLayouts = std::move(*layouts);
    }
    m_smartLayouts = std::make_unique<SmartLayoutSettings>(m_defaults, smartLayoutsKey);
    m_shortcuts = std::make_unique<DeskShortcuts>(m_defaults, platform.workspace);
}

NotchLayouts::~NotchLayouts() = default;

// Until this is called, and again once the model is destroyed, removePreset skips the desk
// sessions.
void NotchLayouts::install(VeskModel& model)
{
    m_model = &model;
}

NotchPresets NotchLayouts::loadPresets() const
{
    // Presets that do not decode are treated like absent ones and fall through to the older list.
    if (const auto stored = m_defaults.data(presetsKey)) {
        if (auto presets = decode<NotchPresets>(*stored))
            return std::move(*presets);
    }
    // The older module list only seeds the manual layout; it stays stored as it was.
    std::vector<Module> modules(modules::instruments.begin(), modules::instruments.end());
    // An older list replaces the instruments even when it is empty or holds only unknown names;
    // PanelLayout then gets no modules.
    if (const auto older = m_defaults.textList(olderModulesKey)) {
        modules.clear();
        for (const auto& raw : *older) {
            if (const auto module = fromRawText<Module>(raw))
                modules.push_back(*module);
        }
    }
    return NotchPresets(PanelLayout(modules));
}

// Runs change on a copy before returning, so callers may capture locals by reference. The copy is
// compared and encoded before anything is altered: an unchanged result does nothing, and a failed
// encoding leaves the members, the store and the desk as they were.
void NotchLayouts::updatePresets(const std::function<void(NotchPresets&)>& change)
{
    NotchPresets next = m_presets;
    change(next);
    if (next == m_presets)
        return;
    QByteArray data;
    try {
        data = encode(next);
    } catch (const VeskError& error) {
        qCWarning(lcNotch) << "The notch layouts could not be encoded:" << error.what();
        return;
    }
    // Compared here because m_presets still holds the old layout.
    const bool modulesChanged = next.layout() != m_presets.layout();
    m_defaults.setData(presetsKey, data);
    const NotchPresets previous = m_presets;
    // Assigned before the desk switch: the desk it applies may set the notch modules, and that
    // nested change must start from these presets, not from the ones being replaced.
    assignObserved(this, m_presets, next, &NotchLayouts::presetsChanged);
    // A nested change may have replaced and stored m_presets by the time this returns, so next can
    // be out of date below and must not be written back.
    m_deskScenes.switchScene(previous, next);
    if (modulesChanged)
        emit layoutChanged();
}

void NotchLayouts::selectPreset(const std::optional<QString>& id, bool automatic)
{
    // An automatic switch must not ask the automatic layouts to yield to it.
    if (!automatic)
        takeManualControl();
    updatePresets([&](NotchPresets& presets) { presets.select(id); });
}

void NotchLayouts::toggleModule(Module module)
{
    takeManualControl();
    PanelLayout edited = layout();
    edited.toggle(module);
    updatePresets([&](NotchPresets& presets) { presets.edit(edited); });
}

void NotchLayouts::moveModule(Module module, int by)
{
    // Manual control is requested even when the move then leaves the presets equal and
    // updatePresets stops.
    takeManualControl();
    PanelLayout edited = layout();
    edited.move(module, by);
    updatePresets([&](NotchPresets& presets) { presets.edit(edited); });
}

void NotchLayouts::savePreset(const QString& name)
{
    takeManualControl();
    updatePresets([&](NotchPresets& presets) { presets.saveCurrent(name); });
}

void NotchLayouts::saveModulesAsPreset(const QString& name, const std::vector<Module>& modules)
{
    takeManualControl();
    updatePresets([&](NotchPresets& presets) { presets.saveModules(name, modules); });
}

void NotchLayouts::updatePreset(const QString& id)
{
    takeManualControl();
    updatePresets([&](NotchPresets& presets) { presets.replaceModules(id); });
}

void NotchLayouts::renamePreset(const QString& id, const QString& name)
{
    takeManualControl();
    updatePresets([&](NotchPresets& presets) { presets.rename(id, name); });
}

void NotchLayouts::removePreset(const QString& id)
{
    takeManualControl();
    // Looked up before the removal, while the id can still be found.
    const bool custom =
        std::ranges::any_of(m_presets.custom, [&](const NotchPreset& preset) { return preset.id == id; });
    updatePresets([&](NotchPresets& presets) { presets.remove(id); });
    // A built-in layout stays, and so must everything kept for it; an unknown id has nothing kept.
    if (!custom)
        return;
    // The stores are cleaned after updatePresets, so the scenes kept under this id are still there
    // while switchScene leaves the layout.
    m_deskScenes.remove(id);
    m_shortcuts->discard(id);
    if (m_model)
        m_model->deskSessions().forget(id);
    auto layouts = m_outputLayouts;
    layouts.removePreset(id);
    assignObserved(this, m_outputLayouts, std::move(layouts), &NotchLayouts::outputLayoutsChanged);
    persistOutputLayouts();
    m_smartLayouts->removeLayout(id);
    // Requested last, so a listener finds the assignments and rules already without this id.
    scheduleSmartLayoutReview();
}

void NotchLayouts::replaceDeskModules(const std::vector<Module>& modules)
{
    const PanelLayout edited(modules);
    updatePresets([&](NotchPresets& presets) { presets.edit(edited); });
}

// Replaces the presets whole, yet still by way of updatePresets, so restoring equal presets does
// nothing.
void NotchLayouts::restoreDeskPresets(const NotchPresets& restored)
{
    updatePresets([&](NotchPresets& presets) { presets = restored; });
}

void NotchLayouts::setOutputLayout(const std::optional<QString>& presetID, const QString& outputUID)
{
    // Clearing passes no id and skips this check, so an output can be released whichever layout it
    // had.
    if (presetID && !names(m_presets, *presetID))
        return;
    auto layouts = m_outputLayouts;
    layouts.assign(presetID, outputUID);
    assignObserved(this, m_outputLayouts, std::move(layouts), &NotchLayouts::outputLayoutsChanged);
    persistOutputLayouts();
    // Assigning a layout also turns the automatic layouts on; clearing one leaves that setting
    // alone.
    if (presetID)
        m_smartLayouts->setEnabled(true);
    scheduleSmartLayoutReview();
}

void NotchLayouts::persistOutputLayouts()
{
    // When encoding fails, the stored value stays and the new assignments live in memory only,
    // until a later call succeeds.
    try {
        m_defaults.setData(outputLayoutsKey, encode(m_outputLayouts));
    } catch (const VeskError& error) {
        qCWarning(lcNotch) << "The output layouts could not be encoded:" << error.what();
    }
}

void NotchLayouts::takeManualControl()
{
    emit manualControlRequested();
}

void NotchLayouts::scheduleSmartLayoutReview()
{
    emit smartReviewRequested();
}

} // namespace vesk
