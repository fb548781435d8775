#pragma once

#include "shared/design/Animation.h"

#include <QWidget>

namespace vesk {

// A progress spinner: spokes fading around a circle, turning on the clock's frames while it is on
// screen (held still under reduce motion). Drawn in the window's secondary ink, or white on the
// dark assistant window.
class AssistantSpinner final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spokes = 8;

    AssistantSpinner(platform::clock::Clock& clock, double side, bool onDark, QWidget* parent = nullptr);
    ~AssistantSpinner() override;

    int phase() const { return m_phase; }
    bool turning() const { return m_turning != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Animator m_animator;
    bool m_onDark;
    int m_phase = 0;
    int m_turning = 0;
};

} // namespace vesk
