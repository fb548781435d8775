#pragma once

#include <QObject>

namespace vesk {

// Whether the program is the one in front. On a desktop only a focused window makes a program
// active, and at launch the program has none: a program the user just started counts as in front
// until the desktop reports its first change of focus.
class DesktopActivity final : public QObject {
    Q_OBJECT

public:
    explicit DesktopActivity(bool inFrontAtLaunch, QObject* parent = nullptr);

    bool isActive() const;

signals:
    void becameActive();
    void resignedActive();

private:
    void stateChanged(Qt::ApplicationState state);

    bool m_inFrontAtLaunch;
    bool m_active;
};

} // namespace vesk
