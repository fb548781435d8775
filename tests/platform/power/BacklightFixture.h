/*
 * Builds what the backlight tests run against: a sysfs tree of backlight devices on disk, and a
 * mock logind that records brightness writes. makeSysRoot turns device descriptions into class
 * folders, each linked to a parent folder, and laptopSysRoot is a ready two-device tree.
 * LogindSession has to be started before its method is added or its calls are read, because
 * start() stores the session object path that the later mock calls go to. Starting it also sets
 * environment variables of the whole process, which the code under test then sees.
 */
#pragma once

// Backlight devices under a fixture "/sys": each with its type, levels and the parent device its
// "device" link names (a display connector such as "card0-eDP-1", or an ACPI device).
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vesk::test {

// The levels are raw bytes, not numbers, so that a test can write text that does not parse, such
// as "x".
struct FixtureBacklight {
    QString name;
    QString type;
    QString parent;
    QByteArray brightness;
    QByteArray maxBrightness;
};

inline QString makeSysRoot(const QString& name, const std::vector<FixtureBacklight>& devices)
{
    const QString root = TestEnvironment::current().makeFolder(name);
    for (const auto& d : devices) {
        // Devices may share a parent, since mkpath also succeeds on a folder that exists.
        const QString parent = root + QStringLiteral("/devices/") + d.parent;
        const QString dir = root + QStringLiteral("/class/backlight/") + d.name;
        QDir().mkpath(parent);
        QDir().mkpath(dir);
        const auto put = [&](const QString& file, const QByteArray& bytes) {
            QFile f(dir + QLatin1Char('/') + file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes + '\n');
        };
        put(QStringLiteral("type"), d.type.toLatin1());
        put(QStringLiteral("brightness"), d.brightness);
        put(QStringLiteral("max_brightness"), d.maxBrightness);
        // An EXPECT, because ASSERT returns without a value, which a function returning QString
        // cannot do. symlink fails when the link is already there, so a device name may occur once
        // in a list.
        EXPECT_EQ(
            ::symlink(parent.toLocal8Bit().constData(), (dir + QStringLiteral("/device")).toLocal8Bit().constData()),
            0);
    }
    return root;
}

// A laptop's panel: intel_backlight on the eDP connector, max 1000, now 300.
inline QString laptopSysRoot()
{
    return makeSysRoot(QStringLiteral("laptop"),
        {{QStringLiteral("acpi_video0"), QStringLiteral("firmware"), QStringLiteral("LNXVIDEO:00"), "7", "15"},
            {QStringLiteral("intel_backlight"), QStringLiteral("raw"), QStringLiteral("card0-eDP-1"), "300", "1000"}});
}

// python3-dbusmock's logind on a private system bus with one session, "c1", of this user, which is
// this process's session; `addSetBrightness` gives it the method, whose calls the test then reads.
class LogindSession {
public:
    bool start()
    {
        if (!m_bus.start() || !m_bus.startTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1")))
            return fail(m_bus.error());
        // Has to come before the first bus() call: Qt opens its system bus connection once and
        // then reuses it, so an address set later would not be picked up.
        m_bus.exportEnvironment();
        qputenv("XDG_SESSION_ID", "c1");
        QDBusInterface manager(service, QStringLiteral("/org/freedesktop/login1"), mockInterface, bus());
        const QDBusMessage seat = manager.call(QStringLiteral("AddSeat"), QStringLiteral("seat0"));
        if (seat.type() == QDBusMessage::ErrorMessage)
            return fail(seat.errorMessage());
        // The argument types decide the D-Bus signature, here "ssusb"; a plain int for the user id
        // would be sent as "i".
        const QDBusReply<QString> session = manager.call(QStringLiteral("AddSession"), QStringLiteral("c1"),
            QStringLiteral("seat0"), quint32(::getuid()), QStringLiteral("user"), true);
        if (!session.isValid())
            return fail(session.error().message());
        m_session = session.value();
        return true;
    }

    bool addSetBrightness()
    {
        // Takes two strings and an unsigned number and returns nothing. Until this has run, a
        // SetBrightness call on the session is answered with an error.
        const QDBusMessage added =
            mock().call(QStringLiteral("AddMethod"), QStringLiteral("org.freedesktop.login1.Session"),
                QStringLiteral("SetBrightness"), QStringLiteral("ssu"), QString(), QString());
        return added.type() != QDBusMessage::ErrorMessage || fail(added.errorMessage());
    }

    // The arguments of each SetBrightness call so far.
    std::vector<QVariantList> brightnessCalls()
    {
        std::vector<QVariantList> out;
        const QDBusMessage calls = mock().call(QStringLiteral("GetMethodCalls"), QStringLiteral("SetBrightness"));
        // An error reply gives an empty list, the same as no calls.
        if (calls.type() == QDBusMessage::ErrorMessage || calls.arguments().isEmpty())
            return out;
        const auto argument = calls.arguments().constFirst().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            // The time is not used, but the fields of the structure come in order, so it has to be
            // read to reach the arguments.
            quint64 time = 0;
            QVariantList args;
            argument.beginStructure();
            argument >> time >> args;
            argument.endStructure();
            out.push_back(args);
        }
        argument.endArray();
        return out;
    }

    QString error() const { return m_error; }

private:
    static inline const QString service = QStringLiteral("org.freedesktop.login1");
    static inline const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
    static QDBusConnection bus() { return QDBusConnection::systemBus(); }
    // Built anew for each use, because m_session is empty until start() has succeeded.
    QDBusInterface mock() const { return QDBusInterface(service, m_session, mockInterface, bus()); }
    bool fail(const QString& error)
    {
        m_error = error;
        return false;
    }

    PrivateBus m_bus{PrivateBus::Kind::system};
    QString m_session;
    QString m_error;
};

} // namespace vesk::test
