#pragma once

#include <QString>
#include <QStringList>

namespace vesk {

// The user's Shortcuts through their command-line tool. Linux has no Shortcuts, so the program
// makes this with no tool: it lists none and runs nothing.
class ShortcutsTool final {
public:
    explicit ShortcutsTool(QString program = {}) : m_program(std::move(program)) {}

    // The names the tool lists, one a line, in its order; empty when it cannot be started. Waits for
    // the tool to end, so it is called off the main thread.
    QStringList names() const;
    // Asks the tool to run the named Shortcut, without input, and returns at once.
    void run(const QString& name) const;

private:
    QString m_program;
};

} // namespace vesk
