#pragma once

#include "app/desk/DeskCheckpoint.h"

#include <QObject>

#include <functional>
#include <vector>

namespace vesk {

class QuickPanelController;

// The whole desk's undo and redo: every change made through `perform` first records the desk as it
// was. At most 20 steps; never stored. Main thread only.
class DeskEditHistory final : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t limit = 20;

    explicit DeskEditHistory(QObject* parent = nullptr);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // Takes manual control, records the desk and empties the redo steps, then runs the change;
    // while the desk cannot be described the change still runs, without a step.
    void perform(QuickPanelController& panel, const std::function<void()>& change);
    // Swaps the desk for the newest step of the undo (or redo) list, keeping the desk it replaces
    // on the other list.
    void restore(QuickPanelController& panel, bool undoing);

signals:
    void undoChanged();
    void redoChanged();

private:
    std::vector<DeskCheckpoint> m_undo; // oldest first
    std::vector<DeskCheckpoint> m_redo; // newest last
};

} // namespace vesk
