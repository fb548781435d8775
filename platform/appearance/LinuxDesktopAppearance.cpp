/*
 * Works out the desktop's colour scheme and motion setting with blocking reads. The constructor, a
 * matching SettingChanged signal and the portal's registration on the bus all run refresh(), which
 * asks the portal first, falls back to the gsettings tool and hands both results to update(). That
 * stores them and signals only what changed. Each portal call may wait up to a second, so a slow
 * desktop holds up the calling thread.
 */
#include "platform/appearance/LinuxDesktopAppearance.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

namespace platform::appearance {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");

// The portal answers Read with a variant inside a variant; peel every layer.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

LinuxDesktopAppearance::LinuxDesktopAppearance(QDBusConnection bus, QString gsettingsProgram, QObject* parent)
    : DesktopAppearance(parent), m_bus(std::move(bus)),
      m_gsettings(gsettingsProgram.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gsettings"))
                                             : std::move(gsettingsProgram)),
      m_watcher(portalService, m_bus, QDBusServiceWatcher::WatchForRegistration)
{
    // Without a bus the look is still read once, since readGsettings() needs none; it is just not
    // followed afterwards.
    if (m_bus.isConnected()) {
        // The slot's argument type must be known before the bus can match the signal to it.
        qRegisterMetaType<QDBusVariant>();
        // Any sender: the portal may hand its name to a new owner when it restarts.
        m_bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(settingChanged(QString, QString, QDBusVariant)));
        connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { refresh(); });
    }
    refresh();
}

std::optional<QVariant> LinuxDesktopAppearance::readPortal(const QString& group, const QString& key) const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << group << key;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 1000);
    // An error reply, which is also what a timeout gives, and an empty reply both count as no
    // answer, so the caller tries its next source.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrap(reply.arguments().constFirst());
}

std::optional<QString> LinuxDesktopAppearance::readGsettings(const QString& schema, const QString& key) const
{
    if (m_gsettings.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(m_gsettings, {QStringLiteral("get"), schema, key});
    // A tool that cannot start, runs past a second, crashes or exits with an error gives no
    // answer. It is killed and waited for so that no child is still running when the local
    // QProcess is destroyed.
    if (!process.waitForFinished(1000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    QString text = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // The tool prints strings in single quotes: 'prefer-dark' arrives as 13 characters and mid(1,
    // 11) drops the quotes. A bare true is left alone.
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        text = text.mid(1, text.size() - 2);
    return text;
}

std::optional<ColorScheme> LinuxDesktopAppearance::gnomeScheme() const
{
    auto read = [this](const QString& key) -> std::optional<QString> {
        if (auto value = readPortal(gnomeGroup, key))
            return value->toString();
        return readGsettings(gnomeGroup, key);
    };
    if (const auto scheme = read(QStringLiteral("color-scheme"))) {
        // Any other value, such as "default", states no choice here and falls through to the theme
        // name.
        if (*scheme == u"prefer-dark")
            return ColorScheme::dark;
        if (*scheme == u"prefer-light")
            return ColorScheme::light;
    }
    // Older desktops only name a dark theme.
    if (const auto theme = read(QStringLiteral("gtk-theme")); theme && !theme->isEmpty())
        return theme->endsWith(QStringLiteral("-dark"), Qt::CaseInsensitive) ? ColorScheme::dark : ColorScheme::light;
    return std::nullopt;
}

std::optional<bool> LinuxDesktopAppearance::gnomeAnimations() const
{
    // Only a real boolean is accepted here; any other type moves on to the KDE factor, where 0
    // means no animations and 0.5 still counts as on.
    if (auto value = readPortal(gnomeGroup, QStringLiteral("enable-animations")); value && value->typeId() == QMetaType::Bool)
        return value->toBool();
    if (auto factor = readPortal(kdeGroup, QStringLiteral("AnimationDurationFactor")); factor && factor->canConvert<double>())
        return factor->toDouble() > 0;
    if (auto text = readGsettings(gnomeGroup, QStringLiteral("enable-animations"))) {
        if (*text == u"true")
            return true;
        if (*text == u"false")
            return false;
    }
    return std::nullopt;
}

void LinuxDesktopAppearance::refresh()
{
    std::optional<ColorScheme> scheme;
    if (auto value = readPortal(appearanceGroup, QStringLiteral("color-scheme")); value && value->canConvert<uint>()) {
        // 1 prefers dark, 2 prefers light, 0 states no preference.
        const uint preference = value->toUInt();
        if (preference == 1)
            scheme = ColorScheme::dark;
        else if (preference == 2)
            scheme = ColorScheme::light;
    }
    if (!scheme)
        scheme = gnomeScheme();
    // With no answer from any source the result is light with motion: animations default to true,
    // and the negation makes reduceMotion false.
    update(scheme.value_or(ColorScheme::light), !gnomeAnimations().value_or(true));
}

// The value sent along is ignored and everything is read again, because the result depends on
// several keys in order of precedence.
void LinuxDesktopAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant&)
{
    if (group == appearanceGroup || group == gnomeGroup || (group == kdeGroup && key == u"AnimationDurationFactor"))
        refresh();
}

void LinuxDesktopAppearance::update(ColorScheme scheme, bool reduceMotion)
{
    // Both fields are stored before either signal goes out, so a slot that reads the other
    // property already sees its new value.
    const bool schemeChanged = scheme != m_scheme;
    const bool motionChanged = reduceMotion != m_reduceMotion;
    m_scheme = scheme;
    m_reduceMotion = reduceMotion;
    if (schemeChanged)
        emit colorSchemeChanged();
    if (motionChanged)
        emit reduceMotionChanged();
}

} // namespace platform::appearance
