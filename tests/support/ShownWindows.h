#pragma once

// The windows an X display shows, as X clients (xwininfo) report them from outside the programs that
// own them: for tests and benchmarks that run the built programs.
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace vesk::test {

struct ShownWindow {
    QString id; // "0x1a00007"
    QString name;
    QRect frame; // in the root's pixels
};

// The named windows of the display `display` names (DISPLAY) that are mapped and viewable.
std::vector<ShownWindow> shownWindows(const QProcessEnvironment& display);
// The first shown window called `name` whose frame has at least `minimum` as its size.
std::optional<ShownWindow> shownWindow(
    const QProcessEnvironment& display, const QString& name, const QSize& minimum = QSize(1, 1));

} // namespace vesk::test
