#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vesk::test {

// A fresh HOME and XDG folders for one test; made by the shared test main before every test.
class TestEnvironment {
public:
    TestEnvironment();

    QString home() const { return m_dir.path(); }
    QString configHome() const { return home() + QStringLiteral("/.config"); }
    QString dataHome() const { return home() + QStringLiteral("/.local/share"); }
    QString cacheHome() const { return home() + QStringLiteral("/.cache"); }
    QString runtimeDir() const { return home() + QStringLiteral("/run"); }
    // A new empty folder inside this test's home.
    QString makeFolder(const QString& name) const;

    static TestEnvironment& current();

private:
    QTemporaryDir m_dir;
};

// Where a view test saves what it rendered (build/renders/<name>.png).
QString renderPath(const QString& name);

} // namespace vesk::test
