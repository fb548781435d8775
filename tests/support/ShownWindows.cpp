/*
 * Finds the windows on an X display by running `xwininfo` and parsing its text. `shownWindows`
 * lists the whole tree once, then asks about each named window separately to drop those not
 * viewable. `shownWindow` searches that result for a name and a minimum size.
 */
#include "tests/support/ShownWindows.h"

#include <QProcess>
#include <QRegularExpression>

namespace vesk::test {

namespace {

QString xwininfo(const QProcessEnvironment& display, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(display);
    process.start(QStringLiteral("xwininfo"), arguments);
    // This also fails when the program cannot be started. The empty result then reads as a display
    // with no windows.
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

std::vector<ShownWindow> shownWindows(const QProcessEnvironment& display)
{
    const QString tree = xwininfo(display, {QStringLiteral("-root"), QStringLiteral("-tree")});
    // '     0x1a00007 "Tallowmere": ("tallowmere" "Tallowmere")  200x32+860+0  +860+0'
    static const QRegularExpression row(QString::fromLatin1(
        R"re((0x[0-9a-f]+) "([^"]*)":.*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+([+-]-?\d+)([+-]-?\d+)\s*$)re"));
    std::vector<ShownWindow> shown;
    for (const QString& line : tree.split(u'\n')) {
        // The row above yields id 0x1a00007, name Tallowmere, size 200 by 32 and the last offset
        // pair, +860 and +0, which is relative to the root.
        const auto m = row.match(line);
        if (!m.hasMatch())
            continue;
        // The tree lists unmapped windows as well, and its rows do not tell them apart.
        if (!xwininfo(display, {QStringLiteral("-id"), m.captured(1)})
                 .contains(QStringLiteral("Map State: IsViewable")))
            continue;
        // Only the plus is dropped, so "+860" gives 860 and "+-5" gives -5.
        const auto coordinate = [](QString text) { return text.remove(u'+').toInt(); };
        shown.push_back({m.captured(1), m.captured(2),
            QRect(coordinate(m.captured(5)), coordinate(m.captured(6)), m.captured(3).toInt(), m.captured(4).toInt())});
    }
    return shown;
}

std::optional<ShownWindow> shownWindow(const QProcessEnvironment& display, const QString& name, const QSize& minimum)
{
    for (ShownWindow& window : shownWindows(display))
        if (window.name == name && window.frame.width() >= minimum.width() && window.frame.height() >= minimum.height())
            return std::move(window);
    return std::nullopt;
}

} // namespace vesk::test
