#pragma once

#include "platform/bundle/Bundle.h"

#include <QString>

#include <vector>

namespace platform::bundle {

// What `--version` prints: the program's name, version and build, then each part of the install tree
// the program starts or loads, where it found it from its own folder. A user reading it after an
// install sees which copy runs and whether a part is missing.
class VersionReport {
public:
    struct Part {
        QString label;
        QString path;
        QString version = {}; // the part's own version line, when it carries one
    };

    VersionReport(const Bundle& program, std::vector<Part> parts);

    // True when the command line asks for the version, which a program answers before it needs a display.
    static bool asked(int argc, char** argv);
    // "Tallowmere 1.0.0 (build 812)"
    static QString versionLine(const Bundle& bundle);

    // The lines for standard output: the version, then "label: path" for each part found.
    QString text() const;
    // One line for each part that is not there.
    QString missing() const;

    // Writes both to standard output and error; what the program exits with, 0 when every part is there.
    int print() const;

private:
    const Bundle& m_program;
    std::vector<Part> m_parts;
};

} // namespace platform::bundle
