#pragma once

#include "platform/clock/Clock.h"

#include <QString>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;

namespace vesk {

class ControlButton;
class DeskCompanion;
class FittedLabel;
class FocusCycleController;
class FocusDeskButton;
class FocusFace;
class InkText;
class SegmentedControl;
class VeskModel;

// The focus screen: one card to plan a cycle, start it or a single timer, follow whatever runs on
// a round face, skip a break, and see today's focused minutes and finished rounds. It keeps its
// widgets and updates them whenever the controller's plan, progress or journal changes; only the
// face's countdown moves in between. Main thread only.
class FocusExperienceView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double padding = 23;
    static constexpr double cornerRadius = 16;
    static constexpr double faceSide = 152;

    // The idle line speaks of the pet only while `pet` shows one.
    FocusExperienceView(
        VeskModel& model, platform::clock::Clock& clock, const DeskCompanion* pet = nullptr, QWidget* parent = nullptr);
    ~FocusExperienceView() override;

    // Minutes (past 59 too) and two-digit seconds, the seconds rounded up and never below 0.
    static QString time(double seconds);

    // What the face shows: the stage label, the time and the status under it.
    QString faceStage() const;
    QString faceTime() const;
    QString faceStatus() const;
    // The running title and subtitle; empty while idle.
    QString title() const;
    QString subtitle() const;
    // Whether the session options are open (they stay as they were while something runs).
    bool optionsOpen() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QWidget* header();
    QWidget* mainRow();
    QWidget* options();
    QWidget* summary();

    VeskModel& m_model;
    FocusCycleController& m_focus;
    platform::clock::Clock& m_clock;
    QPointer<const DeskCompanion> m_pet;

    FocusFace* m_face = nullptr;
    QWidget* m_idle = nullptr;
    InkText* m_planLine = nullptr;
    FittedLabel* m_roundsLine = nullptr;
    QWidget* m_running = nullptr;
    InkText* m_title = nullptr;
    FittedLabel* m_subtitle = nullptr;
    ControlButton* m_skip = nullptr;
    QWidget* m_options = nullptr;
    QAbstractButton* m_disclosure = nullptr;
    QWidget* m_optionsContent = nullptr;
    SegmentedControl* m_minutes = nullptr;
    SegmentedControl* m_breakMinutes = nullptr;
    SegmentedControl* m_rounds = nullptr;
    QCheckBox* m_automatic = nullptr;
    InkText* m_todayMinutes = nullptr;
    InkText* m_todayRounds = nullptr;
};

} // namespace vesk
