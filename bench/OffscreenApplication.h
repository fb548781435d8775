#pragma once

#include <QApplication>
#include <QByteArray>

namespace vesk::bench {

// The process's one offscreen application, made on first use. It is never destroyed: by the time a
// static would be, Qt's own statics are gone, and the application's destructor needs them.
inline QApplication& offscreenApplication(const char* name)
{
    static int argc = 1;
    static QByteArray program(name);
    static char* argv[] = {program.data(), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace vesk::bench
