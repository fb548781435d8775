#pragma once

#include "platform/clock/Clock.h"
#include "shared/Module.h"
#include "shared/NotchPresets.h"
#include "shared/OutputLayouts.h"
#include "shared/PanelLayout.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::defaults {
class Defaults;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class DeskSceneLibrary;
class DeskShortcuts;
class SmartLayoutSettings;
class VeskModel;

// The notch layouts: the presets and their one update path, the layouts assigned to sound outputs,
// the automatic layouts' rules, and the app shortcuts kept per layout. Main thread only.
class NotchLayouts final : public QObject {
    Q_OBJECT

public:
    static inline const QString presetsKey = QStringLiteral("vesk-panel-modules-presets");
    static inline const QString olderModulesKey = QStringLiteral("vesk-panel-modules");
    static inline const QString outputLayoutsKey = QStringLiteral("vesk-panel-output-layouts");
    static inline const QString smartLayoutsKey = QStringLiteral("vesk-smart-layouts-v1");

    struct Platform {
        platform::clock::Clock& clock;
        platform::defaults::Defaults& defaults;
        // Opens the app shortcuts; without it none opens.
        platform::workspace::Workspace* workspace = nullptr;
    };

    // Reads the layouts and output layouts. A change of layout switches the desk scenes.
    NotchLayouts(Platform platform, DeskSceneLibrary& deskScenes, QObject* parent = nullptr);
    ~NotchLayouts() override;

    // Keeps the model weakly: its desk sessions and its sound output.
    void install(VeskModel& model);

    const NotchPresets& presets() const { return m_presets; }
    PanelLayout layout() const { return m_presets.layout(); }
    const OutputLayouts& outputLayouts() const { return m_outputLayouts; }
    SmartLayoutSettings& smartLayouts() const { return *m_smartLayouts; }
    DeskShortcuts& shortcuts() const { return *m_shortcuts; }

    // The stored layouts, else the older module list as the manual layout, else the instruments.
    NotchPresets loadPresets() const;
    // Selects a layout by id, or the manual layout for none; unless automatic, by the user's hand.
    void selectPreset(const std::optional<QString>& id, bool automatic = false);
    void toggleModule(Module module);
    void moveModule(Module module, int by);
    void savePreset(const QString& name);
    // Saves the modules as a new layout and selects it; the manual layout stays as it is.
    void saveModulesAsPreset(const QString& name, const std::vector<Module>& modules);
    void updatePreset(const QString& id);
    void renamePreset(const QString& id, const QString& name);
    // Removes a custom layout and forgets what the neighbouring stores keep for it.
    void removePreset(const QString& id);
    // For a whole desk being applied: the modules become the layout, not taken as the user's choice.
    void replaceDeskModules(const std::vector<Module>& modules);
    void restoreDeskPresets(const NotchPresets& presets);
    // Assigns a layout to a sound output (none removes the assignment); unknown ids are ignored.
    void setOutputLayout(const std::optional<QString>& presetID, const QString& outputUID);
    void persistOutputLayouts();
    // The user's own choice wins over automatic layouts: asks the panel's automatic layouts to yield.
    void takeManualControl();
    // Asks the panel's automatic layouts for a review.
    void scheduleSmartLayoutReview();

signals:
    void presetsChanged();
    // The modules in use changed; the panel is laid out again.
    void layoutChanged();
    void outputLayoutsChanged();
    // Before a change the user makes by hand, and whenever the rules' conditions may have changed.
    void manualControlRequested();
    void smartReviewRequested();

private:
    // The one update path of every change of `presets`.
    void updatePresets(const std::function<void(NotchPresets&)>& change);

    platform::clock::Clock& m_clock;
    platform::defaults::Defaults& m_defaults;
    DeskSceneLibrary& m_deskScenes;
    QPointer<VeskModel> m_model;
    NotchPresets m_presets;
    OutputLayouts m_outputLayouts;
    std::unique_ptr<SmartLayoutSettings> m_smartLayouts;
    std::unique_ptr<DeskShortcuts> m_shortcuts;
};

} // namespace vesk
