/*
 * Finds the built-in panel's backlight in sysfs, reads its level as a fraction and sets it through
 * logind over D-Bus. Nothing is cached: level() and setLevel() each run builtIn() anew, so a
 * device that comes or goes is noticed at the next call. The root only redirects the reads; a
 * write goes to the system bus whatever the root is.
 */
#include "platform/power/linux/SysBacklight.h"

#include "platform/power/PowerLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace platform::power {

namespace {

// A write waits this long for logind at most; a key press must not hang on it.
constexpr int writeTimeoutMs = 2000;

std::optional<qint64> readNumber(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 value = file.read(64).trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(64).trimmed());
}

// The backlight's parent device is a built-in display connector ("card0-eDP-1").
bool onBuiltInConnector(const QString& deviceDir)
{
    static const QRegularExpression builtIn(QStringLiteral("^card\\d+-(eDP|LVDS|DSI)-"));
    const QFileInfo device(deviceDir + QStringLiteral("/device"));
    if (!device.exists())
        return false;
    // The "device" link is resolved and the last part of its target tested. "card0-eDP-1" matches
    // and "card0-DP-1" does not; a link to the graphics card itself fails too and leaves the
    // choice to the type.
    return builtIn.match(QFileInfo(device.canonicalFilePath()).fileName()).hasMatch();
}

} // namespace

SysBacklight::SysBacklight(QString root) : m_root(std::move(root)) {}

std::optional<SysBacklight::Device> SysBacklight::builtIn() const
{
    const QString base = m_root + QStringLiteral("/class/backlight");
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    std::optional<QString> chosen;
    for (const QString& name : names)
        if (onBuiltInConnector(base + QLatin1Char('/') + name)) {
            chosen = name;
            break;
        }
    // Types form the outer loop, so rank beats name order: a firmware device sorted last still
    // wins over a raw one sorted first.
    for (const QString& type : {QStringLiteral("firmware"), QStringLiteral("platform"), QStringLiteral("raw")}) {
        if (chosen)
            break;
        for (const QString& name : names)
            if (readText(base + QLatin1Char('/') + name + QStringLiteral("/type")) == type) {
                chosen = name;
                break;
            }
    }
    if (!chosen)
        return std::nullopt;
    const QString dir = base + QLatin1Char('/') + *chosen;
    const auto brightness = readNumber(dir + QStringLiteral("/brightness"));
    const auto max = readNumber(dir + QStringLiteral("/max_brightness"));
    // Refusing a maximum of 0 here lets level() divide without a check.
    if (!brightness || !max || *max <= 0 || *brightness < 0)
        return std::nullopt;
    return Device{*chosen, *brightness, *max};
}

std::optional<double> SysBacklight::level() const
{
    const auto device = builtIn();
    if (!device)
        return std::nullopt;
    return std::clamp(double(device->brightness) / double(device->maxBrightness), 0.0, 1.0);
}

bool SysBacklight::setLevel(double level)
{
    const auto device = builtIn();
    // Clamping does not remove a NaN, so it has to be refused before the conversion to an integer.
    if (!device || !std::isfinite(level))
        return false;
    // SetBrightness takes an unsigned 32-bit number in the device's own steps: 0.5 of 255 is
    // 127.5, sent as 128.
    const auto value = quint32(std::lround(std::clamp(level, 0.0, 1.0) * double(device->maxBrightness)));
    // The session this process runs in; logind also knows it as "auto".
    const QString session = qEnvironmentVariable("XDG_SESSION_ID", QStringLiteral("auto"));
    // The id becomes part of a D-Bus object path, whose elements allow just these characters. A
    // variable that is set but empty fails here instead of falling back to "auto".
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!safe.match(session).hasMatch())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1/session/") + session, QStringLiteral("org.freedesktop.login1.Session"),
        QStringLiteral("SetBrightness"));
    call << QStringLiteral("backlight") << device->name << value;
    // Blocks the calling thread until the answer or the timeout; a timeout and a missing bus both
    // come back as an error message.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, writeTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCInfo(lcPower) << "the login manager did not set the brightness:" << reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace platform::power
