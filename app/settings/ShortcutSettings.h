#pragma once

#include "app/settings/AppShortcut.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace platform::executor {
class Executor;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class ControlButton;
class InkText;
class QuickPanelController;
class ShortcutPicker;
class SymbolButton;

// One shortcut of the tab: its application's icon, its name and a button that removes it.
class ShortcutRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int iconSide = 24;

    explicit ShortcutRow(QWidget* parent = nullptr);

    // Shows the shortcut; no icon for an application no longer installed.
    void set(const AppShortcut& shortcut, const platform::workspace::Workspace& workspace);
    const AppShortcut& shortcut() const { return m_shortcut; }
    bool hasIcon() const;
    SymbolButton& removeButton() const { return *m_remove; }

signals:
    void removeRequested(const AppShortcut& shortcut);

private:
    AppShortcut m_shortcut;
    QLabel* m_icon;
    QLabel* m_name;
    SymbolButton* m_remove;
};

// The Shortcuts tab of the settings window: a notch layout chosen in a picker, its app shortcuts
// with a remove button each, "Add application…" for the application sheet and the store's last
// message. Each time it comes on screen it shows the layout a request names, else the one in use;
// a request written while it is on screen is honoured at once. Main thread only.
class ShortcutSettings final : public QWidget {
    Q_OBJECT

public:
    static inline const QString manualTitle = QStringLiteral("Manual Layout");

    ShortcutSettings(QuickPanelController& controller, const platform::workspace::Workspace& workspace,
        platform::executor::Executor& executor, QWidget* parent = nullptr);
    ~ShortcutSettings() override;

    // The layout shown: absent for the manual layout.
    const std::optional<QString>& shownLayout() const { return m_layout; }
    void showLayout(const std::optional<QString>& layout);
    // The open application sheet, if any.
    ShortcutPicker* picker() const { return m_picker; }
    // Opens the application sheet, as "Add application…" does.
    void presentPicker();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeRequest(bool appearing);
    void syncLayouts();
    void syncShortcuts();
    void syncMessage();
    void closePicker();

    QPointer<QuickPanelController> m_controller;
    const platform::workspace::Workspace& m_workspace;
    platform::executor::Executor& m_executor;
    std::optional<QString> m_layout;

    QComboBox* m_layouts;
    InkText* m_hint;
    QVBoxLayout* m_rowsColumn;
    std::vector<ShortcutRow*> m_rows;
    ControlButton* m_add;
    QLabel* m_message;
    QPointer<ShortcutPicker> m_picker;
};

} // namespace vesk
