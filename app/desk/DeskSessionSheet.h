#pragma once

#include "platform/clock/Clock.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vesk {

class AccentSymbol;
class ControlButton;
class DeskSessionDial;
class FittedLabel;
class FocusDeskButton;
class QuickPanelController;
class RoundedGround;
class SegmentedControl;
class VeskModel;

// The sheet that sets up each notch layout's desk session and starts one: what runs now, the
// layout, its length, keep-awake, the layout's apps and the sessions' notice. It keeps only the
// chosen layout; recipes go through the desk sessions, starts through the panel.
class DeskSessionSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 448;

    DeskSessionSheet(VeskModel& model, QuickPanelController& panel, platform::clock::Clock& clock,
        std::function<void(const QString&)> manageShortcuts, QWidget* parent = nullptr);
    ~DeskSessionSheet() override;

    const QString& selected() const { return m_selected; }

signals:
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Option { minutes, keepAwake, launchApps };

    void write(Option option, qint64 value);
    void refresh();
    // The running card and the start button, which also follow the clock each second while shown.
    void refreshRunning();
    void tick();
    void inkSwitches();

    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_panel;
    platform::clock::Clock& m_clock;
    std::function<void(const QString&)> m_manageShortcuts;
    QString m_selected;
    platform::clock::Handle m_ticker;

    RoundedGround* m_running = nullptr;
    AccentSymbol* m_runningSymbol = nullptr;
    FittedLabel* m_runningTitle = nullptr;
    FittedLabel* m_runningSubtitle = nullptr;
    FocusDeskButton* m_focusButton = nullptr;
    DeskSessionDial* m_dial = nullptr;
    QComboBox* m_scene = nullptr;
    SegmentedControl* m_duration = nullptr;
    QCheckBox* m_awake = nullptr;
    QCheckBox* m_openApps = nullptr;
    FittedLabel* m_apps = nullptr;
    FittedLabel* m_notice = nullptr;
    ControlButton* m_start = nullptr;
};

} // namespace vesk
