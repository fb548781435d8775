#pragma once

#include "shared/Module.h"
#include "shared/NotchPreset.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}

namespace vesk {

class NotchLayouts;

// The notch layout editor: the layout menu and "Save layout…", the name field or the delete
// confirmation, and one row per module to add, remove and reorder. It keeps no layout of its own:
// every change goes to the notch layouts, and it redraws from their presets and layout.
// Main thread only.
class NotchLayoutEditor final : public QWidget {
    Q_OBJECT

public:
    // Which name is being typed: a new layout's, or a custom layout's new one.
    struct PresetNameEdit {
        enum class Kind { save, rename };
        Kind kind = Kind::save;
        QString id; // the renamed layout
        bool operator==(const PresetNameEdit&) const = default;
    };

    NotchLayoutEditor(NotchLayouts& layouts, platform::clock::Clock& clock, platform::executor::Executor& executor,
        QWidget* parent = nullptr);

    const std::optional<PresetNameEdit>& nameEdit() const { return m_nameEdit; }
    const QString& presetName() const { return m_presetName; }
    const std::optional<NotchPreset>& presetToRemove() const { return m_presetToRemove; }
    // Back to idle, as when editing ends; the typed name stays.
    void reset();
    void setVisible(bool visible) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* presetBar();
    QWidget* presetNameEditor(const PresetNameEdit& edit);
    QWidget* deleteConfirmation(const NotchPreset& preset);
    QWidget* editorRow(Module module, std::optional<int> position, int count);
    QAbstractButton* move(Module module, int offset, bool disabled);
    void saveName(const PresetNameEdit& edit);
    bool canSaveName() const;
    void startNaming(PresetNameEdit edit, const QString& name);
    void confirmRemoval(const NotchPreset& preset);

    QPointer<NotchLayouts> m_layouts;
    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    std::optional<PresetNameEdit> m_nameEdit;
    QString m_presetName;
    std::optional<NotchPreset> m_presetToRemove;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_rows = nullptr;
    QAbstractButton* m_saveButton = nullptr;
    bool m_rebuildPending = false;
    bool m_stale = false; // a change came while hidden
};

} // namespace vesk
