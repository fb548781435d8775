/*
 * Keeps two stacks of desk checkpoints and moves between them: a change pushes the desk as it was,
 * and a restore trades the current desk for a stored one.
 */
#include "app/mydesk/DeskEditHistory.h"

#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"

namespace vesk {

DeskEditHistory::DeskEditHistory(QObject* parent) : QObject(parent) {}

void DeskEditHistory::perform(QuickPanelController& panel, const std::function<void()>& change)
{
    panel.layouts().takeManualControl();
    if (auto checkpoint = DeskCheckpoint::capture(panel)) {
        m_undo.push_back(std::move(*checkpoint));
        // The 21st push drops the oldest step from the front, which leaves 20.
        if (m_undo.size() > limit)
            m_undo.erase(m_undo.begin(), m_undo.end() - limit);
        emit undoChanged();
        if (!m_redo.empty()) {
            m_redo.clear();
            emit redoChanged();
        }
    }
    if (change)
        change();
}

void DeskEditHistory::restore(QuickPanelController& panel, bool undoing)
{
    panel.layouts().takeManualControl();
    auto now = DeskCheckpoint::capture(panel);
    if (!now)
        return;
    auto& from = undoing ? m_undo : m_redo;
    auto& to = undoing ? m_redo : m_undo;
    if (from.empty())
        return;
    // The step is moved out and both lists are settled before the desk itself changes.
    const DeskCheckpoint taken = std::move(from.back());
    from.pop_back();
    to.push_back(std::move(*now));
    emit undoChanged();
    emit redoChanged();
    taken.restore(panel, false);
}

} // namespace vesk
