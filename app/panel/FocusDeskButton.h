#pragma once

#include "platform/clock/Clock.h"

#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class QHBoxLayout;

namespace vesk {

class VeskModel;

// Starts, pauses, resumes and ends a focus timer. Idle it is a menu of ways to start; while
// something runs it is a row with the time left, pause or resume, and end. Every press engages
// first.
class FocusDeskButton : public QWidget {
    Q_OBJECT

public:
    static constexpr double timeWidth = 43; // the least width of the time left

    FocusDeskButton(VeskModel& model, platform::clock::Clock& clock, std::function<void()> engage = {},
        const QString& idleTitle = QStringLiteral("Start focus"), bool offersCycle = true, QWidget* parent = nullptr);
    ~FocusDeskButton() override;

    // The idle menu, its items made afresh each time it opens; none while something runs.
    QMenu* menu() const;
    // The time the row shows; empty while idle.
    QString timeText() const;

private:
    void rebuild();
    void fillMenu(QMenu& menu);
    void buildRunning();

    VeskModel& m_model;
    platform::clock::Clock& m_clock;
    std::function<void()> m_engage;
    QString m_idleTitle;
    bool m_offersCycle;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace vesk
