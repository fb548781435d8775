/*
 * Searches the kernel's sensor folders for the processor's temperature and gives the hottest
 * plausible reading. read() tries the labelled hardware monitors first and turns to the thermal
 * zones only when none of them gave a value. A missing file, unreadable text or value out of range
 * counts as no reading, so one bad sensor does not spoil the others.
 */
#include "app/tools/load/ProcessorTemperature.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace vesk::ProcessorTemperature {

namespace {

// Trimming removes the newline the kernel adds, without which the exact comparisons of labels and
// types would fail.
QByteArray readLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(256).trimmed();
}

// Millidegrees as the kernel writes them; kept only within the plausible range.
std::optional<double> degrees(const QString& path)
{
    // "45500" gives 45.5; an empty or non-numeric text clears ok, and "0" falls below the range.
    bool ok = false;
    const double value = readLine(path).toLongLong(&ok) / 1000.0;
    if (!ok || value < 1.0 || value > 130.0)
        return std::nullopt;
    return value;
}

void keepHottest(std::optional<double>& hottest, std::optional<double> value)
{
    if (value && (!hottest || *value > *hottest))
        hottest = value;
}

bool dieLabel(const QByteArray& label)
{
    // Anchored at both ends and limited to digits, so "Package id 0" matches while "Core 0" does
    // not.
    static const QRegularExpression package(QStringLiteral("^Package id \\d+$"));
    return label == "Tdie" || label == "Tctl" || package.match(QString::fromUtf8(label)).hasMatch();
}

} // namespace

std::optional<double> read(const QString& sys)
{
    std::optional<double> hottest;
    const QDir hwmon(sys + QStringLiteral("/class/hwmon"));
    for (const QString& monitor : hwmon.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(hwmon.filePath(monitor));
        for (const QString& label : folder.entryList({QStringLiteral("temp*_label")}, QDir::Files, QDir::Name)) {
            if (!dieLabel(readLine(folder.filePath(label))))
                continue;
            // The label and its value share a number: "temp1_label" leads to "temp1_input".
            QString input = label;
            input.replace(QStringLiteral("_label"), QStringLiteral("_input"));
            keepHottest(hottest, degrees(folder.filePath(input)));
        }
    }
    if (hottest)
        return hottest;
    const QDir thermal(sys + QStringLiteral("/class/thermal"));
    for (const QString& zone : thermal.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs, QDir::Name)) {
        if (readLine(thermal.filePath(zone + QStringLiteral("/type"))) == "x86_pkg_temp")
            keepHottest(hottest, degrees(thermal.filePath(zone + QStringLiteral("/temp"))));
    }
    return hottest;
}

} // namespace vesk::ProcessorTemperature
