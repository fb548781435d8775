#pragma once

#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace vesk::test {

// A stand-in for the command-line tool in the test home's ~/.local/bin: a shell script that records
// its arguments, working folder, PATH and standard input under ~/fake, then writes the scripted
// standard error and output and exits with the scripted status. With `hold` it stays running after
// its output until it is ended.
struct FakeClaude {
    explicit FakeClaude(QByteArray out = {}, QByteArray err = {}, int exit = 0)
        : out(std::move(out)), err(std::move(err)), exit(exit)
    {}

    QByteArray out;
    QByteArray err;
    int exit = 0;
    bool hold = false;

    static QString folder() { return TestEnvironment::current().home() + QStringLiteral("/fake"); }
    static QString bin() { return TestEnvironment::current().home() + QStringLiteral("/.local/bin"); }
    static QString path() { return bin() + QStringLiteral("/claude"); }

    // Writes the script and its output files; `at` is where the script goes.
    void install(const QString& at = path()) const
    {
        QDir().mkpath(folder());
        QDir().mkpath(QFileInfo(at).path());
        write(folder() + QStringLiteral("/out"), out);
        write(folder() + QStringLiteral("/err"), err);
        const QString f = folder();
        QByteArray script = "#!/bin/sh\n";
        script += "f='" + QFile::encodeName(f) + "'\n";
        script += "printf '%s' \"$0\" > \"$f/program\"\n";
        script += "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$f/args\"\n";
        script += "pwd -P > \"$f/cwd\"\n";
        script += "printf '%s' \"$PATH\" > \"$f/path\"\n";
        script += "cat > \"$f/stdin\"\n";
        script += "cat \"$f/err\" >&2\n";
        script += "cat \"$f/out\"\n";
        if (hold)
            script += "exec sleep 60\n";
        script += "exit " + QByteArray::number(exit) + "\n";
        write(at, script);
        QFile::setPermissions(at, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static QByteArray recorded(const char* name)
    {
        QFile file(folder() + u'/' + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList arguments()
    {
        QStringList list;
        const QByteArray all = recorded("args");
        for (const QByteArray& a : all.split('\0'))
            list << QString::fromUtf8(a);
        list.removeLast(); // after the last terminator
        return list;
    }

    // The stream lines of a text delta and of a result.
    static QByteArray delta(const QString& text)
    {
        return R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":")"
            + escaped(text) + "\"}}}\n";
    }
    static QByteArray result(const QString& text, bool error = false)
    {
        return R"({"type":"result","result":")" + escaped(text) + "\",\"is_error\":" + (error ? "true" : "false")
            + "}\n";
    }

private:
    static QByteArray escaped(const QString& text)
    {
        QByteArray bytes = text.toUtf8();
        bytes.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n");
        return bytes;
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
};

} // namespace vesk::test
