/*
 * Builds the answer to `--version`: found parts go to standard output, absent ones to standard
 * error, and the exit code tells whether any is absent.
 */
#include "platform/bundle/VersionReport.h"

#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstring>

namespace platform::bundle {

// The program's record is held by reference and must outlive the report; the parts are owned.
VersionReport::VersionReport(const Bundle& program, std::vector<Part> parts)
    : m_program(program), m_parts(std::move(parts))
{}

bool VersionReport::asked(int argc, char** argv)
{
    // The program's own name is skipped, and only an exact match in any later place counts.
    return std::any_of(
        argv + 1, argv + argc, [](const char* argument) { return std::strcmp(argument, "--version") == 0; });
}

QString VersionReport::versionLine(const Bundle& bundle)
{
    return QStringLiteral("%1 %2 (build %3)").arg(bundle.name(), bundle.shortVersion(), bundle.build());
}

QString VersionReport::text() const
{
    QString out = versionLine(m_program) + u'\n';
    for (const Part& part : m_parts) {
        // Left out here because `missing` reports it.
        if (!QFileInfo::exists(part.path))
            continue;
        out += part.label + QStringLiteral(": ");
        if (!part.version.isEmpty())
            out += part.version + QStringLiteral(" at ");
        out += part.path + u'\n';
    }
    return out;
}

QString VersionReport::missing() const
{
    QString out;
    for (const Part& part : m_parts) {
        if (!QFileInfo::exists(part.path))
            out += QStringLiteral("%1 is missing: no file at %2\n").arg(part.label, part.path);
    }
    return out;
}

int VersionReport::print() const
{
    // Each temporary stream flushes as its statement ends, so the report is written before the
    // missing parts.
    QTextStream(stdout) << text();
    const QString absent = missing();
    QTextStream(stderr) << absent;
    return absent.isEmpty() ? 0 : 1;
}

} // namespace platform::bundle
