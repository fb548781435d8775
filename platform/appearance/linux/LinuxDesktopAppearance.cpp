/*
 * Works out the desktop's colour scheme and motion setting without blocking the caller. refresh()
 * opens a Round and sends its portal reads; when the last is in, portalDone() starts gsettings for
 * the GNOME keys still open, and finish() weighs the answers and calls update(). The callbacks
 * share the Round through a shared_ptr, and its pending count tells when a stage is complete. A
 * newer refresh() raises m_generation, and an older round then ends without touching the look.
 */
#include "platform/appearance/linux/LinuxDesktopAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <map>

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

// The answers of one round of reads, keyed by "group key" for the portal and by key for gsettings.
struct LinuxDesktopAppearance::Round {
    int generation = 0;
    // Counts the portal reads first and is then reused for the tool runs; a read lowers it once,
    // whether it succeeds or fails.
    int pending = 0;
    std::map<QString, QVariant> portal;
    std::map<QString, QString> gsettings;

    // A failed read stores nothing, so a missing entry means no answer.
    std::optional<QVariant> fromPortal(const QString& group, const QString& key) const
    {
        const auto it = portal.find(group + u' ' + key);
        return it == portal.end() ? std::nullopt : std::optional<QVariant>(it->second);
    }
    // A GNOME interface key: the portal's value, else the tool's.
    std::optional<QString> gnome(const QString& key) const
    {
        if (auto value = fromPortal(gnomeGroup, key))
            return value->toString();
        const auto it = gsettings.find(key);
        return it == gsettings.end() ? std::nullopt : std::optional<QString>(it->second);
    }
};

LinuxDesktopAppearance::LinuxDesktopAppearance(QDBusConnection bus, QString gsettingsProgram, QObject* parent)
    : DesktopAppearance(parent),
      m_bus(std::move(bus)),
      m_gsettings(gsettingsProgram.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gsettings"))
                                             : std::move(gsettingsProgram)),
      m_watcher(portalService, m_bus, QDBusServiceWatcher::WatchForRegistration)
{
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

LinuxDesktopAppearance::~LinuxDesktopAppearance()
{
    // A read still running is ended, not left to Qt, which would warn and leave the child behind.
    for (QProcess* process : findChildren<QProcess*>()) {
        // Cut off first, since waitForFinished() can emit finished, and the handler would then run
        // on an object being destroyed.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

// Asked of the portal and, where it has no answer, of the tool. The count in refresh() includes
// these three.
const QString gnomeKeys[] = {
    QStringLiteral("color-scheme"), QStringLiteral("gtk-theme"), QStringLiteral("enable-animations")};

void LinuxDesktopAppearance::refresh()
{
    auto round = std::make_shared<Round>();
    round->generation = ++m_generation;
    // Without a bus the portal stage is skipped with nothing stored, so the tool is asked for all
    // the GNOME keys.
    if (!m_bus.isConnected()) {
        portalDone(round);
        return;
    }
    // One appearance key, three GNOME keys and one KDE key. This must match the readPortal() calls
    // below: too high and the round never ends, too low and portalDone() runs before all answers
    // are in.
    round->pending = 5;
    readPortal(round, appearanceGroup, QStringLiteral("color-scheme"));
    for (const QString& key : gnomeKeys)
        readPortal(round, gnomeGroup, key);
    readPortal(round, kdeGroup, QStringLiteral("AnimationDurationFactor"));
}

void LinuxDesktopAppearance::readPortal(const std::shared_ptr<Round>& round, const QString& group, const QString& key)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << group << key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 1000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, round, name = group + u' ' + key](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusMessage reply = done->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                round->portal[name] = unwrap(reply.arguments().constFirst());
            // Lowered on errors and timeouts too, so a portal that does not answer still lets the
            // round move on to the tool.
            if (--round->pending == 0)
                portalDone(round);
        });
}

void LinuxDesktopAppearance::portalDone(const std::shared_ptr<Round>& round)
{
    // A newer refresh() has taken over, so this round's answers may be out of date and no tool is
    // started.
    if (round->generation != m_generation)
        return;
    // The tool answers only for what the portal left open; all are counted before any may end.
    QStringList open;
    // With no tool found, nothing is listed as open and the round finishes on the portal's answers
    // alone.
    if (!m_gsettings.isEmpty())
        for (const QString& key : gnomeKeys)
            if (!round->fromPortal(gnomeGroup, key))
                open << key;
    if (open.isEmpty())
        return finish(*round);
    round->pending = static_cast<int>(open.size());
    for (const QString& key : open)
        readGsettings(round, key);
}

void LinuxDesktopAppearance::readGsettings(const std::shared_ptr<Round>& round, const QString& key)
{
    auto* process = new QProcess(this);
    const auto done = [this, round, process, key](bool ok) {
        // The property lets only the first report count, so one process cannot lower pending
        // twice.
        if (!process->property("done").isNull())
            return;
        process->setProperty("done", true);
        if (ok) {
            QString text = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
            // Strings come in single quotes: 'Adwaita-dark' has 14 characters and mid(1, 12)
            // leaves the bare name.
            if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
                text = text.mid(1, text.size() - 2);
            round->gsettings[key] = text;
        }
        process->deleteLater();
        if (--round->pending == 0 && round->generation == m_generation)
            finish(*round);
    };
    connect(process, &QProcess::finished, this, [process, done](int code, QProcess::ExitStatus status) {
        done(status == QProcess::NormalExit && code == 0 && process->error() == QProcess::UnknownError);
    });
    // A program that cannot start never emits finished, so its read is counted here. A crash does
    // emit finished and is left to the handler above.
    connect(process, &QProcess::errorOccurred, this, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(false);
    });
    process->start(m_gsettings, {QStringLiteral("get"), gnomeGroup, key});
}

void LinuxDesktopAppearance::finish(const Round& round)
{
    std::optional<ColorScheme> scheme;
    if (auto value = round.fromPortal(appearanceGroup, QStringLiteral("color-scheme"));
        value && value->canConvert<uint>()) {
        // 1 prefers dark, 2 prefers light, 0 states no preference.
        const uint preference = value->toUInt();
        if (preference == 1)
            scheme = ColorScheme::dark;
        else if (preference == 2)
            scheme = ColorScheme::light;
    }
    // Reached when the portal gave 0, another number or nothing usable; an explicit 1 or 2
    // overrides the GNOME keys.
    if (!scheme) {
        if (const auto named = round.gnome(QStringLiteral("color-scheme")); named == u"prefer-dark")
            scheme = ColorScheme::dark;
        else if (named == u"prefer-light")
            scheme = ColorScheme::light;
    }
    // Older desktops only name a dark theme.
    if (const auto theme = round.gnome(QStringLiteral("gtk-theme")); !scheme && theme && !theme->isEmpty())
        scheme = theme->endsWith(QStringLiteral("-dark"), Qt::CaseInsensitive) ? ColorScheme::dark : ColorScheme::light;

    // Sources in order: GNOME's boolean from the portal, KDE's factor, then GNOME's text. A factor
    // of 0 means no animations, 0.5 still means on.
    std::optional<bool> animations;
    if (auto value = round.fromPortal(gnomeGroup, QStringLiteral("enable-animations"));
        value && value->typeId() == QMetaType::Bool)
        animations = value->toBool();
    else if (auto factor = round.fromPortal(kdeGroup, QStringLiteral("AnimationDurationFactor"));
             factor && factor->canConvert<double>())
        animations = factor->toDouble() > 0;
    else if (const auto text = round.gnome(QStringLiteral("enable-animations")); text == u"true" || text == u"false")
        animations = *text == u"true";

    // Set before update() emits, so a slot already sees the look as answered.
    m_answered = true;
    update(scheme.value_or(ColorScheme::light), !animations.value_or(true));
}

void LinuxDesktopAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant&)
{
    // The value sent along is ignored: a full round applies the order of sources again. Of the KDE
    // group only the animation factor matters.
    if (group == appearanceGroup || group == gnomeGroup || (group == kdeGroup && key == u"AnimationDurationFactor"))
        refresh();
}

void LinuxDesktopAppearance::update(ColorScheme scheme, bool reduceMotion)
{
    // Compared first, then both fields are stored before either signal, so slots see a matching
    // pair.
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
