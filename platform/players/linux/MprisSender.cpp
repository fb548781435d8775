/*
 * Turns events into blocking D-Bus calls to one player and their answers into replies. send first
 * has resolve find the unique name whose process and desktop entry fit the target, then sendTo
 * picks get, set or a playback command by event class and id. get and set read the property
 * specifier, and levelOf tells which object it points into. Reads that share a nonzero operation
 * number can share one GetAll answer. A missing property ends as a noSuchProperty reply, while
 * other D-Bus failures leave as PlayerError; notRunning also drops the remembered name.
 */
#include "platform/players/linux/MprisSender.h"

#include "platform/players/PlayersLog.h"
#include "platform/players/linux/MprisPlayers.h"

#include "platform/players/linux/MprisNames.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QUrl>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::players {

namespace {

using namespace mpris;
// Bounds a single call, not a whole event: finding a player for the first time takes several calls
// in a row, and each may wait this long.
constexpr int callTimeoutMs = 800;
constexpr qint64 maxCoverFileBytes = 24'000'001; // one past the cover limit, so an oversize file stays oversize

// Codes of the two players' properties, as the link's dictionaries name them.
constexpr FourCode musicShuffle = four("pShE");
constexpr FourCode musicRepeat = four("pRpt");
constexpr FourCode musicTrackURL = four("pURL");
constexpr FourCode spotifyShuffle = four("Shuffle");
constexpr FourCode spotifyRepeat = four("LoopStatus");
constexpr FourCode spotifyTrackURL = four("xesam:url");

// Sorts a D-Bus error into the codes callers act on: no answer becomes timedOut, a vanished name
// becomes notRunning, on which send forgets the player. Anything else is logged and thrown as -1
// with the player's message, or the error name if the message is empty.
[[noreturn]] void throwFor(const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        throw PlayerError(PlayerError::timedOut, QStringLiteral("The player did not answer in time."));
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || name == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        throw PlayerError(PlayerError::notRunning, QStringLiteral("The player is not running."));
    qCWarning(lcPlayers) << "A player refused a call:" << name << reply.errorMessage();
    throw PlayerError(-1, reply.errorMessage().isEmpty() ? name : reply.errorMessage());
}

// Tells errors that mean the player lacks the thing asked for from real failures. playerProperty
// also relies on this to fall back to single reads when GetAll is refused.
bool isMissingProperty(const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownProperty")
        || name == QLatin1String("org.freedesktop.DBus.Error.NotSupported")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
}

// Carries a missing property from the readers up to sendTo, which answers noSuchProperty. It is
// not a PlayerError, so a new caller of the readers outside sendTo must catch it itself.
struct MissingProperty {};

// Qt hands over a dictionary nested in a reply still in wire form, as a QDBusArgument, which toMap
// would turn into an empty map; it has to be streamed out.
QVariantMap metadataOf(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        QVariantMap map;
        value.value<QDBusArgument>() >> map;
        return map;
    }
    return value.toMap();
}

QVariant plain(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

// An array of strings may still be in wire form; a player that gives a plain string instead yields
// a list of one.
QStringList textList(const QVariant& value)
{
    const QVariant v = plain(value);
    if (v.canConvert<QDBusArgument>()) {
        QStringList list;
        v.value<QDBusArgument>() >> list;
        return list;
    }
    return v.toStringList();
}

// The cover bytes of an art URL that names a local file or carries its data; nothing else is read.
std::optional<QByteArray> coverBytes(const QString& artUrl)
{
    if (artUrl.startsWith(QLatin1String("data:"))) {
        // For data:image/png;base64,iVBO the comma is at 21, the 21 characters before it end in
        // ;base64, and decoding starts at 22. Data in any other encoding is not read.
        const qsizetype comma = artUrl.indexOf(QLatin1Char(','));
        if (comma < 0 || !artUrl.left(comma).endsWith(QLatin1String(";base64")))
            return std::nullopt;
        // Strict decoding: one bad character gives no cover at all instead of damaged bytes.
        auto decoded =
            QByteArray::fromBase64Encoding(artUrl.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    const QUrl url(artUrl);
    if (!url.isLocalFile())
        return std::nullopt;
    // Opened without blocking and checked on the open file: a fifo would hold the open until a
    // writer came, and a check before opening could be raced.
    const int fd = ::open(QFile::encodeName(url.toLocalFile()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.read(maxCoverFileBytes);
}

enum class Level { application, track, artwork, unknown };

// Where a property specifier points: the application, its current track or the track's first artwork.
Level levelOf(const Descriptor* container)
{
    if (!container || container->kind == Descriptor::Kind::null)
        return Level::application;
    // Example: for a track's title, this container has want prop, seld pTrk and a null from. The
    // inner from gives application, so the container is the track. A container with want cArt
    // around that one gives artwork; anything else is unknown, which get and set refuse.
    const Descriptor* want = container->field(four("want"));
    const Descriptor* seld = container->field(four("seld"));
    if (want && want->code() == four("prop") && seld && seld->code() == four("pTrk")
        && levelOf(container->field(four("from"))) == Level::application)
        return Level::track;
    if (want && want->code() == four("cArt") && levelOf(container->field(four("from"))) == Level::track)
        return Level::artwork;
    return Level::unknown;
}

} // namespace

// Blocks the calling thread for up to callTimeoutMs. Failures, a timeout included, come back as an
// ErrorMessage and do not throw, so callers must test the type before they read the arguments.
QDBusMessage MprisSender::call(
    const QString& unique, const QString& interface, const QString& method, const QVariantList& arguments) const
{
    auto message = QDBusMessage::createMethodCall(unique, objectPath, interface, method);
    message.setArguments(arguments);
    return m_bus.call(message, QDBus::Block, callTimeoutMs);
}

// The unique name of the player `target` names, checked against its process; throws notRunning.
QString MprisSender::resolve(const Target& target)
{
    const auto busCall = [this](const QString& method, const QVariantList& arguments) {
        auto message = QDBusMessage::createMethodCall(busService, busPath, busService, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, callTimeoutMs);
    };
    // Asks about each unique name once and keeps the answer, which works because the bus does not
    // give a unique name out again while it runs. The reference points into m_owners, so use it
    // before the next insertion.
    const auto owner = [&](const QString& unique) -> const Owner& {
        auto it = m_owners.find(unique);
        if (it == m_owners.end()) {
            Owner learnt;
            const auto pid = busCall(QStringLiteral("GetConnectionUnixProcessID"), {unique});
            if (pid.type() == QDBusMessage::ReplyMessage && !pid.arguments().isEmpty())
                learnt.pid = pid.arguments().constFirst().toLongLong();
            auto entry = QDBusMessage::createMethodCall(unique, objectPath, propertiesInterface, QStringLiteral("Get"));
            entry << rootInterface << QStringLiteral("DesktopEntry");
            const auto answer = m_bus.call(entry, QDBus::Block, callTimeoutMs);
            if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
                learnt.desktopEntry = plain(answer.arguments().constFirst()).toString();
            it = m_owners.insert(unique, learnt);
        }
        return *it;
    };
    // Read before the bus is asked: if the generation moves on during the lookup, the stored
    // number is already behind and the next call looks again.
    const quint64 generation = m_ownersGeneration.load();
    if (!m_checkedUnique.isEmpty() && generation == m_checkedGeneration && target.pid == m_checkedTarget.pid
        && target.player == m_checkedTarget.player) {
        m_checkedTarget = target;
        return m_checkedUnique;
    }
    m_checkedTarget = target;
    // Cleared before the search, so a lookup that throws leaves no earlier player's name behind.
    m_checkedUnique.clear();
    m_checkedGeneration = generation;
    const QStringList entries = MprisPlayers::acceptedEntries(target.player);
    // Gives the unique name if its process and desktop entry both fit, else an empty string. Both
    // are needed: a second instance can have the same entry but another pid.
    const auto check = [&](const QString& name) -> QString {
        const auto reply = busCall(QStringLiteral("GetNameOwner"), {name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        const QString unique = reply.arguments().constFirst().toString();
        const Owner& known = owner(unique);
        return known.pid == target.pid && entries.contains(known.desktopEntry) ? unique : QString();
    };
    if (!m_bus.isConnected())
        throw PlayerError(PlayerError::notRunning, QStringLiteral("The player is not running."));
    // The name that a search found last is tried first, which saves listing the bus when it still
    // fits; if it does not, the loop below skips it.
    if (!m_lastPlayerName.isEmpty())
        if (QString unique = check(m_lastPlayerName); !unique.isEmpty())
            return m_checkedUnique = unique;
    const auto names = busCall(QStringLiteral("ListNames"), {});
    if (names.type() == QDBusMessage::ReplyMessage && !names.arguments().isEmpty())
        for (const QString& name : names.arguments().constFirst().toStringList()) {
            if (!name.startsWith(namePrefix) || name == m_lastPlayerName)
                continue;
            if (QString unique = check(name); !unique.isEmpty()) {
                m_lastPlayerName = name;
                return m_checkedUnique = unique;
            }
        }
    throw PlayerError(PlayerError::notRunning, QStringLiteral("The player is not running."));
}

MprisSender::MprisSender(const QDBusConnection& bus) : m_bus(bus) {}

// 0 means the player can be found, not that anyone was asked. A successful check also leaves the
// name remembered, so a send to the same target need not search again while the owners stay the
// same.
qint32 MprisSender::authorize(const Target& target)
{
    try {
        resolve(target);
        return 0;
    } catch (const PlayerError&) {
        return PlayerError::notRunning;
    }
}

QVariant MprisSender::property(const QString& unique, const QString& name) const
{
    const auto reply = call(unique, propertiesInterface, QStringLiteral("Get"), {playerInterface, name});
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (isMissingProperty(reply))
            throw MissingProperty{};
        throwFor(reply);
    }
    if (reply.arguments().isEmpty())
        throw MissingProperty{};
    return plain(reply.arguments().constFirst());
}

// Operation 0 means no grouping, so each read goes to the player. For another number the first
// read fetches the properties with GetAll and later reads use that snapshot: five reads in
// operation 7 cost one call. A read for operation 8 then replaces it, as only the latest operation
// is kept.
QVariant MprisSender::playerProperty(const QString& unique, quint64 operation, const QString& name)
{
    if (operation == 0)
        return property(unique, name);
    if (operation != m_propertiesOperation) {
        // Set before the call, so when GetAll fails it is not tried again in this operation; the
        // snapshot stays unset and later reads fall back to single Gets.
        m_propertiesOperation = operation;
        m_propertiesOfOperation.reset();
        m_metadataOfOperation.reset();
        const auto reply = call(unique, propertiesInterface, QStringLiteral("GetAll"), {playerInterface});
        if (reply.type() == QDBusMessage::ErrorMessage) {
            if (!isMissingProperty(reply))
                throwFor(reply);
        } else {
            m_propertiesOfOperation =
                reply.arguments().isEmpty() ? QVariantMap() : metadataOf(reply.arguments().constFirst());
        }
    }
    if (!m_propertiesOfOperation)
        return property(unique, name);
    const auto it = m_propertiesOfOperation->constFind(name);
    if (it == m_propertiesOfOperation->cend())
        throw MissingProperty{};
    return plain(*it);
}

QVariantMap MprisSender::metadata(const QString& unique, quint64 operation)
{
    if (operation == 0)
        return metadataOf(property(unique, QStringLiteral("Metadata")));
    if (operation != m_propertiesOperation || !m_metadataOfOperation) {
        const QVariant value = playerProperty(unique, operation, QStringLiteral("Metadata"));
        // Stored after playerProperty returns, because that call clears this field when it starts
        // a new operation.
        m_metadataOfOperation = metadataOf(value);
    }
    return *m_metadataOfOperation;
}

void MprisSender::setProperty(const QString& unique, const QString& name, const QVariant& value) const
{
    // Set takes its value as a variant, so the value must be wrapped in QDBusVariant; a bare bool
    // would go out with the wrong signature.
    const auto reply = call(unique, propertiesInterface, QStringLiteral("Set"),
        {playerInterface, name, QVariant::fromValue(QDBusVariant(value))});
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (isMissingProperty(reply))
            throw MissingProperty{};
        throwFor(reply);
    }
}

Reply MprisSender::send(const Event& event)
{
    // Outside the try, since resolve has already cleared the remembered name when it throws. A
    // timeout in sendTo keeps the name.
    const QString unique = resolve(event.target);
    try {
        return sendTo(unique, event);
    } catch (const PlayerError& error) {
        // Gone from the bus: the next operation looks again.
        if (error.code == PlayerError::notRunning)
            m_checkedUnique.clear();
        throw;
    }
}

// Events of an unknown class and reads or writes of a missing property end in the same
// noSuchProperty reply. A playback command that succeeds gives an empty Reply.
Reply MprisSender::sendTo(const QString& unique, const Event& event)
{
    try {
        if (event.eventClass == four("core") && event.eventID == four("getd"))
            return get(unique, event);
        if (event.eventClass == four("core") && event.eventID == four("setd"))
            return set(unique, event);
        if (event.eventClass == four("hook") || event.eventClass == four("spfy")) {
            QString method;
            if (event.eventID == four("Prev"))
                method = QStringLiteral("Previous");
            else if (event.eventID == four("PlPs"))
                method = QStringLiteral("PlayPause");
            else if (event.eventID == four("Next"))
                method = QStringLiteral("Next");
            else
                return Reply::error(PlayerError::noSuchProperty);
            const auto reply = call(unique, playerInterface, method, {});
            if (reply.type() == QDBusMessage::ErrorMessage)
                throwFor(reply);
            return {};
        }
    } catch (const MissingProperty&) {}
    return Reply::error(PlayerError::noSuchProperty);
}

Reply MprisSender::get(const QString& unique, const Event& event)
{
    const Descriptor* specifier = event.parameter(four("----"));
    const Descriptor* seld = specifier ? specifier->field(four("seld")) : nullptr;
    if (!seld || !seld->code())
        return Reply::error(PlayerError::noSuchProperty);
    const FourCode code = *seld->code();
    const Level level = levelOf(specifier->field(four("from")));
    const quint64 operation = event.target.operation;
    const auto metadata = [&] { return this->metadata(unique, operation); };
    const auto player = [&](const char* name) { return playerProperty(unique, operation, QString::fromLatin1(name)); };
    const auto metaText = [&](const char* key) {
        const QVariantMap map = metadata();
        const auto it = map.constFind(QString::fromLatin1(key));
        if (it == map.cend())
            throw MissingProperty{};
        return plain(*it).toString();
    };

    switch (level) {
    case Level::application:
        if (code == four("pPlS")) {
            const QString status = player("PlaybackStatus").toString();
            return Reply::result(Descriptor::enumerated(status == QLatin1String("Playing") ? four("kPSP")
                    : status == QLatin1String("Paused")                                    ? four("kPSp")
                                                                                           : four("kPSS")));
        }
        // MPRIS counts in microseconds: 83500000 becomes 83.5 seconds.
        if (code == four("pPos"))
            return Reply::result(Descriptor::real(player("Position").toLongLong() / 1e6));
        if (code == four("pStU")) {
            // Only a track with a URL and no length is answered here; a length, even beside a URL,
            // means it is not taken for a stream.
            const QVariantMap map = metadata();
            if (map.contains(QStringLiteral("mpris:length")) || !map.contains(QStringLiteral("xesam:url")))
                break;
            return Reply::result(Descriptor::text(plain(map.value(QStringLiteral("xesam:url"))).toString()));
        }
        if (code == musicShuffle || code == spotifyShuffle)
            return Reply::result(Descriptor::boolean(player("Shuffle").toBool()));
        if (code == musicRepeat || code == spotifyRepeat) {
            // spotifyRepeat is answered with a boolean, musicRepeat with one of three codes: Track
            // gives true for the first and kRp1 for the second, None gives false and kRpO.
            const QString loop = player("LoopStatus").toString();
            if (code == spotifyRepeat)
                return Reply::result(Descriptor::boolean(loop != QLatin1String("None")));
            return Reply::result(Descriptor::enumerated(loop == QLatin1String("Track") ? four("kRp1")
                    : loop == QLatin1String("Playlist")                                ? four("kAll")
                                                                                       : four("kRpO")));
        }
        break; // "pStT" among others: MPRIS has no stream title
    case Level::track:
        if (code == four("pnam"))
            return Reply::result(Descriptor::text(metaText("xesam:title")));
        if (code == four("pAlb"))
            return Reply::result(Descriptor::text(metaText("xesam:album")));
        if (code == four("pArt")) {
            const QVariantMap map = metadata();
            if (!map.contains(QStringLiteral("xesam:artist")))
                break;
            return Reply::result(
                Descriptor::text(textList(map.value(QStringLiteral("xesam:artist"))).join(QStringLiteral(", "))));
        }
        if (code == four("pDur")) {
            const QVariantMap map = metadata();
            if (!map.contains(QStringLiteral("mpris:length")))
                break;
            // A length of 215000000 is 215 seconds: 215 at one unit per second, 215000 at 1000
            // units per second.
            const double micros = plain(map.value(QStringLiteral("mpris:length"))).toDouble();
            return Reply::result(Descriptor::real(micros / 1e6 * event.target.player.durationUnitsPerSecond));
        }
        if (code == musicTrackURL || code == spotifyTrackURL)
            return Reply::result(Descriptor::text(metaText("xesam:url")));
        if (code == four("aUrl"))
            return Reply::result(Descriptor::text(metaText("mpris:artUrl")));
        break;
    case Level::artwork:
        if (code == four("pRaw"))
            if (auto bytes = coverBytes(metaText("mpris:artUrl")))
                return Reply::result(Descriptor::data(*bytes));
        break;
    case Level::unknown:
        break;
    }
    return Reply::error(PlayerError::noSuchProperty);
}

Reply MprisSender::set(const QString& unique, const Event& event)
{
    const Descriptor* specifier = event.parameter(four("----"));
    const Descriptor* seld = specifier ? specifier->field(four("seld")) : nullptr;
    const Descriptor* data = event.parameter(four("data"));
    // Only properties of the application can be set; a track or artwork container is refused
    // before any call to the player.
    if (!seld || !seld->code() || !data || levelOf(specifier->field(four("from"))) != Level::application)
        return Reply::error(PlayerError::noSuchProperty);
    const FourCode code = *seld->code();
    if (code == four("pPos")) {
        const auto seconds = data->realValue();
        // Infinity and NaN are turned away here because llround has no defined result for them.
        if (!seconds || !std::isfinite(*seconds))
            return Reply::error(-1703);
        // Read afresh, not from the operation's snapshot: SetPosition names the track it applies
        // to, and by the standard a player ignores an id that is no longer current.
        const QVariantMap map = metadataOf(property(unique, QStringLiteral("Metadata")));
        const QVariant id = plain(map.value(QStringLiteral("mpris:trackid")));
        QDBusObjectPath track = id.value<QDBusObjectPath>();
        if (track.path().isEmpty())
            track = QDBusObjectPath(id.toString());
        // The position must go out as a 64-bit integer in microseconds, so 83.5 seconds is sent as
        // 83500000.
        const auto reply = call(unique, playerInterface, QStringLiteral("SetPosition"),
            {QVariant::fromValue(track), QVariant::fromValue(qlonglong(std::llround(*seconds * 1e6)))});
        if (reply.type() == QDBusMessage::ErrorMessage)
            throwFor(reply);
        return {};
    }
    if (code == musicShuffle || code == spotifyShuffle) {
        // Tests that a boolean was given, not that it is true: false passes and turns shuffle off.
        if (!data->booleanValue())
            return Reply::error(-1703);
        setProperty(unique, QStringLiteral("Shuffle"), *data->booleanValue());
        return {};
    }
    // True writes Playlist, so a player that was on Track moves to repeating the whole list. A
    // value that is not a boolean passes on to the last reply.
    if (code == spotifyRepeat && data->booleanValue()) {
        setProperty(unique, QStringLiteral("LoopStatus"),
            *data->booleanValue() ? QStringLiteral("Playlist") : QStringLiteral("None"));
        return {};
    }
    if (code == musicRepeat && data->code()) {
        const FourCode value = *data->code();
        // The reverse of the mapping in get. An unknown code leaves loop empty and is refused, so
        // nothing is written.
        const QString loop = value == four("kRp1") ? QStringLiteral("Track")
            : value == four("kAll")                ? QStringLiteral("Playlist")
            : value == four("kRpO")                ? QStringLiteral("None")
                                                   : QString();
        if (loop.isEmpty())
            return Reply::error(-1703);
        setProperty(unique, QStringLiteral("LoopStatus"), loop);
        return {};
    }
    return Reply::error(PlayerError::noSuchProperty);
}

} // namespace platform::players
