#pragma once

#include "app/desk/SmartLayoutSettings.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QToolButton;

namespace vesk {

class AccentSymbol;
class FittedLabel;
class QuickPanelController;
class VeskModel;

// The "Automatic layouts" card: the on switch, the notice banner, one picker per rule, how the
// rules work together, and the remember-desktop switch under "Layout memory", closed on every new
// card. Every control calls the panel's or the rules' own operations.
class SmartLayoutsView final : public QWidget {
    Q_OBJECT

public:
    SmartLayoutsView(VeskModel& model, QuickPanelController& panel, QWidget* parent = nullptr);

    bool advanced() const { return m_advanced; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct RuleRow {
        QWidget* row = nullptr;
        AccentSymbol* symbol = nullptr;
        FittedLabel* title = nullptr;
        FittedLabel* detail = nullptr;
        QComboBox* picker = nullptr;
    };

    RuleRow makeRow(const QString& symbol, const QString& title, const QString& detail, const QString& id);
    // The picker's options and its selection, without telling it as a choice.
    void fill(QComboBox& picker, const std::optional<QString>& selected);
    void choose(const RuleRow& row, std::optional<SmartLayoutSettings::Rule> rule);
    void setAdvanced(bool advanced);
    void refresh();

    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_panel;
    bool m_advanced = false;

    QCheckBox* m_enabled = nullptr;
    AccentSymbol* m_headerSymbol = nullptr;
    QWidget* m_rules = nullptr;
    RuleRow m_focus;
    RuleRow m_display;
    RuleRow m_audio;
    RuleRow m_battery;
    FittedLabel* m_overlap = nullptr;
    FittedLabel* m_offNote = nullptr;
    QToolButton* m_memoryToggle = nullptr;
    QWidget* m_memory = nullptr;
    QCheckBox* m_remember = nullptr;
    // The uid the audio row edits; none without an output.
    std::optional<QString> m_output;
};

} // namespace vesk
