/*
 * Drives a mocked Bluetooth service on a private bus by running a short Python script once for
 * each step. The public methods turn their arguments into text, and run hands the step's name and
 * that text to the script, which picks the matching branch. The bus has to be started and exported
 * before anything else, because each Python process finds it through the environment it inherits.
 * Then the template and its adapter must be up before devices are added. A failed call returns
 * false and leaves its reason in m_error.
 */
#include "tests/support/BluezMock.h"

#include <QFile>
#include <QProcess>

namespace vesk::test {

namespace {

// One step against the mock, through dbus-python as the template's own tests drive it.
const char* const script = R"(
import sys, dbus
bus = dbus.SystemBus()
def obj(path, iface): return dbus.Interface(bus.get_object('org.bluez', path), iface)
bluez = obj('/', 'org.bluez.Mock')
def path(address): return '/org/bluez/hci0/dev_' + address.replace(':', '_').upper()
step, args = sys.argv[1], sys.argv[2:]
if step == 'adapter':
    bluez.AddAdapter('hci0', 'my-computer')
elif step == 'add':
    p = bluez.AddDevice('hci0', args[0], args[1])
    obj(p, 'org.freedesktop.DBus.Mock').UpdateProperties('org.bluez.Device1',
        {'Class': dbus.UInt32(int(args[2])), 'Icon': dbus.String(args[3])})
elif step == 'battery':
    props = {'Percentage': dbus.Byte(int(args[1]))}
    obj(path(args[0]), 'org.freedesktop.DBus.Mock').AddProperties('org.bluez.Battery1', props)
    obj('/', 'org.freedesktop.DBus.Mock').EmitSignal('org.freedesktop.DBus.ObjectManager', 'InterfacesAdded',
        'oa{sa{sv}}', [dbus.ObjectPath(path(args[0])), {'org.bluez.Battery1': props}])
elif step == 'pair':
    bluez.PairDevice('hci0', args[0], dbus.UInt32(int(args[1])))
elif step == 'power':
    obj('/org/bluez/hci0', 'org.freedesktop.DBus.Mock').UpdateProperties('org.bluez.Adapter1',
        {'Powered': dbus.Boolean(args[0] == 'on')})
elif step == 'connect':
    bluez.ConnectDevice('hci0', args[0])
elif step == 'disconnect':
    bluez.DisconnectDevice('hci0', args[0])
)";

} // namespace

BluezMock::BluezMock() = default;

bool BluezMock::startBus()
{
    if (!m_bus.start()) {
        m_error = m_bus.error();
        return false;
    }
    m_bus.exportEnvironment();
    return true;
}

bool BluezMock::start()
{
    // The adapter step talks to the service that the template provides, so it can run only once
    // that has started.
    if (!m_bus.startTemplate(QStringLiteral("bluez5"), QStringLiteral("org.bluez"))) {
        m_error = m_bus.error();
        return false;
    }
    return run({QStringLiteral("adapter")});
}

// The class and icon are set by a second call, after AddDevice has returned the path of the new
// object.
bool BluezMock::addDevice(const QString& address, const QString& name, quint32 deviceClass, const QString& icon)
{
    return run({QStringLiteral("add"), address, name, QString::number(deviceClass), icon});
}

// The device must have been added before, since its object path is built from the address: aa:bb
// becomes dev_AA_BB. The script adds the properties and then emits InterfacesAdded itself to
// announce the new interface. The percentage travels as one byte, so it must lie within 0 to 255.
bool BluezMock::addBattery(const QString& address, int percent)
{
    return run({QStringLiteral("battery"), address, QString::number(percent)});
}

bool BluezMock::pair(const QString& address, quint32 deviceClass)
{
    return run({QStringLiteral("pair"), address, QString::number(deviceClass)});
}

bool BluezMock::setPowered(bool on)
{
    return run({QStringLiteral("power"), on ? QStringLiteral("on") : QStringLiteral("off")});
}

bool BluezMock::connect(const QString& address)
{
    return run({QStringLiteral("connect"), address});
}

bool BluezMock::disconnect(const QString& address)
{
    return run({QStringLiteral("disconnect"), address});
}

bool BluezMock::run(const QStringList& command)
{
    QProcess python;
    // Python writes its traceback to standard error; merging the channels lets the readAll below
    // put it into m_error.
    python.setProcessChannelMode(QProcess::MergedChannels);
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    python.start(interpreter, QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + command);
    // False from waitForFinished covers both a failed start and a step that takes over 30 seconds.
    // The exit code means something only after a normal exit, so the status is tested first.
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        m_error = command.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromLocal8Bit(python.readAll());
        return false;
    }
    return true;
}

} // namespace vesk::test
