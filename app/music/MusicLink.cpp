/*
 * Talks to the music players through events and turns the replies into one reading, or one action
 * into one event. The public operations queue a task on the actor and pass its result to the
 * caller's callback; what read and perform throw travels there as an exception pointer. The tasks
 * share one state, whose current target must be set before an event is built. A reading asks for
 * the player state first, then the track's properties one by one, and for Apple Music the cover
 * last, which is cached between readings.
 */
#include "app/music/MusicLink.h"

#include "app/music/MusicLinkError.h"
#include "app/music/MusicTrackLink.h"
#include "app/music/SpotifyArtwork.h"
#include "platform/clock/Clock.h"
#include "platform/executor/Executor.h"
#include "platform/players/Players.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace vesk {

using platform::players::Descriptor;
using platform::players::four;
using platform::players::FourCode;
using platform::players::fourOf;

namespace {

// The keyword under which an event carries the object it acts on and a reply carries its answer.
constexpr FourCode directObject = four("----");

// An object specifier for one property of `container` (the application when absent).
Descriptor property(FourCode code, const std::optional<Descriptor>& container = std::nullopt)
{
    Descriptor d = Descriptor::record({
        {four("want"), Descriptor::type(four("prop"))},
        {four("form"), Descriptor::enumerated(four("prop"))},
        {four("seld"), Descriptor::type(code)},
        {four("from"), container.value_or(Descriptor::null())},
    });
    // The coercion is tried on a copy, so that a refusal leaves the plain record to return.
    Descriptor coerced = d;
    return coerced.coerceToObjectSpecifier() ? coerced : d;
}

// Artwork is an element of the track, not a property, so it is chosen by index, and the index
// counts from 1.
Descriptor firstArtwork(const Descriptor& track)
{
    Descriptor d = Descriptor::record({
        {four("want"), Descriptor::type(four("cArt"))},
        {four("form"), Descriptor::enumerated(four("indx"))},
        {four("seld"), Descriptor::integer(1)},
        {four("from"), track},
    });
    Descriptor coerced = d;
    return coerced.coerceToObjectSpecifier() ? coerced : d;
}

// Throws for an 'errn' other than 0.
void checkReply(const MusicLink::Reply& reply)
{
    // A reply without 'errn', or with one that does not read as a number, passes as success.
    if (const Descriptor* errn = reply.parameter(four("errn")))
        if (auto code = errn->realValue(); code && *code != 0)
            throw MusicLinkError(static_cast<qint32>(*code));
}

// Limits of the cover reduction.
constexpr qsizetype maxInputBytes = 24'000'000;
constexpr qsizetype maxOutputBytes = 131'072;
// A small file can still unpack to a huge bitmap; such images are refused before decoding.
constexpr qint64 maxPixels = 100'000'000;
// Room for the largest image allowed, decoded at four bytes a pixel.
constexpr int allocationLimitMB = 400;

// The first image, oriented, its longer side at most `side`, never enlarged; decoded from the
// full image each time.
std::optional<QImage> fitted(const QByteArray& bytes, int side)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    // The size is asked for before any decoding, and an image that does not tell it is refused.
    // The product is taken in 64 bits: 50,000 by 50,000 would overflow an int.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return std::nullopt;
    const int longer = std::max(size.width(), size.height());
    // Scaling can round the short side down to nothing: 10,000 by 5 at side 768 gives 768 by 0,
    // which expandedTo() lifts to 768 by 1.
    if (longer > side)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Some formats ignore the scaled size (a GIF whose frame differs from its screen size).
    if (std::max(image.width(), image.height()) > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

// Each queued task holds this through a shared pointer, so it may outlive the MusicLink. The
// players and the clock are only referenced and must live as long as the last task.
struct MusicLink::State {
    platform::players::Players& players;
    platform::clock::Clock& clock;
    Exchange exchange;
    QStringList artworkKey;
    std::optional<QByteArray> artwork;
    std::optional<Date> lastArtworkRequest; // absent: the distant past
    std::optional<PlayerDictionary> spotifyDictionary;

    // Raised for each target made, so no two operations carry the same number; authorization takes
    // one too, but leaves `current` alone.
    quint64 operations = 0;

    // Made afresh for each operation.
    platform::players::Target target(qint64 pid, MusicSource source)
    {
        return {pid, Music::player(source), ++operations};
    }
    // Set at the start of read() and perform(); event() copies it into each event.
    platform::players::Target current;

    Reply send(const Event& event) const { return exchange ? exchange(event) : players.send(event); }

    // An event to the target of the running operation.
    Event event(FourCode eventClass, FourCode id) const
    {
        Event e;
        e.eventClass = eventClass;
        e.eventID = id;
        e.target = current;
        return e;
    }

    // One get-data event; the reply's direct object.
    Descriptor get(FourCode code, const std::optional<Descriptor>& of) const
    {
        Event e = event(four("core"), four("getd"));
        e.parameters.push_back({directObject, property(code, of)});
        const Reply reply = send(e);
        checkReply(reply);
        const Descriptor* result = reply.parameter(directObject);
        // A reply can be free of errors and still carry no answer; that counts as a failure as
        // well.
        if (!result)
            throw MusicLinkError(MusicLinkError::noResult);
        return *result;
    }

    // A property read after the first step: any failure leaves the field absent.
    std::optional<Descriptor> tryGet(FourCode code, const std::optional<Descriptor>& of) const
    {
        try {
            return get(code, of);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // Blank text counts as absent: clean() trims it to nothing, so callers need only test for
    // presence.
    std::optional<QString> text(FourCode code, const std::optional<Descriptor>& of) const
    {
        const auto d = tryGet(code, of);
        return clean(d ? d->textValue() : std::nullopt);
    }

    std::optional<double> real(FourCode code, const std::optional<Descriptor>& of) const
    {
        const auto d = tryGet(code, of);
        return d ? d->realValue() : std::nullopt;
    }

    const PlayerDictionary& dictionary(MusicSource source)
    {
        if (source == MusicSource::appleMusic)
            return PlayerDictionary::appleMusic();
        // Built at the first need unless the constructor was given one, then kept, so the returned
        // reference stays good.
        if (!spotifyDictionary)
            spotifyDictionary = PlayerDictionary::spotify();
        return *spotifyDictionary;
    }

    std::optional<QByteArray> cover(const Descriptor& track) const
    {
        const Descriptor art = firstArtwork(track);
        // The second code is asked not only when the first gives no data, but also when its data
        // cannot be reduced to a thumbnail.
        for (FourCode code : {four("pRaw"), four("pPCT")}) {
            const auto d = tryGet(code, art);
            const auto bytes = d ? d->dataValue() : std::nullopt;
            if (!bytes)
                continue;
            if (auto small = thumbnail(*bytes))
                return small;
        }
        return std::nullopt;
    }

    NowPlaying read(qint64 pid, MusicSource source);
    void perform(const PlaybackAction& action, qint64 pid, MusicSource source);
};

NowPlaying MusicLink::State::read(qint64 pid, MusicSource source)
{
    current = target(pid, source);
    const bool music = source == MusicSource::appleMusic;
    // This one uses get(), so a failure here fails the whole reading; the later questions use
    // tryGet() and lose just their own field.
    const Descriptor state = get(four("pPlS"), std::nullopt);
    const auto stateCode = state.code();
    // The two codes differ only in the case of the last letter: kPSP is playing, kPSp is stopped
    // short of that but still has a track. Any other state gives an empty reading and leaves the
    // cover cache as it was.
    if (stateCode != four("kPSP") && stateCode != four("kPSp"))
        return {};
    // Sends nothing: this is a specifier that the questions below name as their container.
    const Descriptor track = property(four("pTrk"));

    const auto streamTitle = music ? text(four("pStT"), std::nullopt) : std::nullopt;
    const auto name = text(four("pnam"), track);
    const auto artist = text(four("pArt"), track);
    const auto duration = Music::durationInSeconds(source, real(four("pDur"), track));
    double position = 0;
    std::optional<double> sampledAt;
    bool streamURL = false;
    if (duration) {
        position = real(four("pPos"), std::nullopt).value_or(0);
        // Taken right after the position arrived, so that the two belong together. Without a
        // duration neither is asked for, and sampledAt stays absent.
        sampledAt = clock.continuous();
    } else if (music && !streamTitle) {
        // Asked only when there is neither a duration nor a stream title: it tells an untitled
        // live stream from a track whose duration could not be read.
        streamURL = text(four("pStU"), std::nullopt).has_value();
    }
    if (!std::isfinite(position) || position < 0)
        position = 0;
    const auto album = text(four("pAlb"), track);

    const PlayerDictionary& codes = dictionary(source);
    std::optional<bool> shuffle;
    if (codes.shuffle)
        if (const auto d = tryGet(fourOf(*codes.shuffle), std::nullopt))
            shuffle = d->booleanValue();
    std::optional<MusicRepeatMode> repeat;
    if (codes.repeatProperty)
        if (const auto d = tryGet(fourOf(*codes.repeatProperty), std::nullopt)) {
            // Spotify answers with a boolean, so true becomes `all`. Apple Music answers with a
            // code that is looked up in the dictionary; an unknown code leaves the mode absent.
            if (!music) {
                if (const auto on = d->booleanValue())
                    repeat = *on ? MusicRepeatMode::all : MusicRepeatMode::off;
            } else if (const auto code = d->code()) {
                for (const auto& [mode, value] : codes.repeatValues)
                    if (fourOf(value) == *code)
                        repeat = mode;
            }
        }
    std::optional<QUrl> trackURL;
    if (codes.trackURL)
        if (const auto link = text(fourOf(*codes.trackURL), track))
            trackURL = MusicTrackLink::url(*link, source);

    NowPlaying reading;
    reading.isPlaying = stateCode == four("kPSP");
    reading.duration = duration;
    reading.sampledAt = sampledAt;
    reading.trackURL = trackURL;

    // Spotify gives the address of its cover instead of the image, so this branch returns without
    // touching the artwork cache.
    if (!music) {
        if (const auto art = text(four("aUrl"), track)) {
            const QUrl url(*art);
            if (SpotifyArtwork::accepts(url))
                reading.coverURL = url;
        }
        reading.title = name;
        reading.artist = artist;
        reading.album = album;
        // Kept within the track: position 215 of a 210-second track gives 210, and a track without
        // a duration gives 0.
        reading.elapsed = std::min(position, duration.value_or(0));
        reading.shuffle = shuffle;
        reading.repeatMode = repeat;
        return reading;
    }

    reading.isLiveStream = !duration && (streamTitle || streamURL);
    reading.title = streamTitle ? streamTitle : name;
    // With a stream title as the title, the track's name moves to the artist line, unless it would
    // repeat the same text. The track's own artist and album are not shown then.
    if (streamTitle) {
        if (name && name != streamTitle)
            reading.artist = name;
    } else {
        reading.artist = artist;
        reading.album = album;
    }
    reading.elapsed = position;
    if (!reading.isLiveStream) {
        reading.shuffle = shuffle;
        reading.repeatMode = repeat;
    }

    // The stream title is part of the key for live streams, so the next song on the same station
    // counts as a new track.
    const QStringList key{name.value_or(QString()), artist.value_or(QString()), album.value_or(QString()),
        reading.isLiveStream ? streamTitle.value_or(QString()) : QString()};
    const bool sameTrack = key == artworkKey;
    const bool retryDue = !lastArtworkRequest || clock.wallSince(*lastArtworkRequest) >= 15;
    // A new track asks for its cover at once; the same track asks again only while it has none and
    // 15 seconds have passed. With a failed request at 0 s, a reading at 10 s skips it and one at
    // 15 s repeats it.
    if (!(sameTrack && artwork) && (!sameTrack || retryDue)) {
        artworkKey = key;
        lastArtworkRequest = clock.now();
        // Overwrites the old cover even with nothing, so that a new track does not show the
        // previous one's picture.
        artwork = name ? cover(track) : std::nullopt;
    }
    reading.artwork = artwork;
    return reading;
}

void MusicLink::State::perform(const PlaybackAction& action, qint64 pid, MusicSource source)
{
    current = target(pid, source);
    // The property setters below fill in this set-data event; the transport branch replaces it
    // with one of its own.
    Event e = event(four("core"), four("setd"));
    if (const auto* seek = std::get_if<PlaybackAction::Seek>(&action.command)) {
        // Such a time sends no event and raises no error, so the caller's `done` gets null as on
        // success.
        if (!std::isfinite(seek->seconds) || seek->seconds < 0)
            return;
        e.parameters = {{directObject, property(four("pPos"))}, {four("data"), Descriptor::real(seek->seconds)}};
    } else if (const auto* shuffle = std::get_if<PlaybackAction::Shuffle>(&action.command)) {
        const auto& code = dictionary(source).shuffle;
        if (!code)
            throw MusicLinkError(MusicLinkError::notInDictionary);
        e.parameters = {{directObject, property(fourOf(*code))}, {four("data"), Descriptor::boolean(shuffle->on)}};
    } else if (const auto* repeat = std::get_if<PlaybackAction::Repeat>(&action.command)) {
        const PlayerDictionary& codes = dictionary(source);
        if (!codes.repeatProperty)
            throw MusicLinkError(MusicLinkError::notInDictionary);
        Descriptor data;
        // Spotify's repeat is a plain on or off: `all` sends true, `off` sends false, and `one` is
        // refused before anything is sent.
        if (source == MusicSource::spotify) {
            if (repeat->mode == MusicRepeatMode::one)
                throw MusicLinkError(MusicLinkError::notInDictionary);
            data = Descriptor::boolean(repeat->mode == MusicRepeatMode::all);
        } else {
            const auto value = codes.repeatValues.find(repeat->mode);
            if (value == codes.repeatValues.end())
                throw MusicLinkError(MusicLinkError::notInDictionary);
            data = Descriptor::enumerated(fourOf(value->second));
        }
        e.parameters = {{directObject, property(fourOf(*codes.repeatProperty))}, {four("data"), data}};
    } else {
        // std::get throws for any other alternative, so a new kind of command needs its own branch
        // above.
        const auto transport = std::get<PlaybackAction::Transport>(action.command);
        const char* id = transport == PlaybackAction::Transport::previous ? "Prev"
            : transport == PlaybackAction::Transport::toggle              ? "PlPs"
                                                                          : "Next";
        e = event(fourOf(Music::transportSuite(source)), four(id));
    }
    checkReply(send(e));
}

// The state is filled by position, so this list must follow the order in which State declares its
// members.
MusicLink::MusicLink(platform::players::Players& players, platform::clock::Clock& clock,
    platform::executor::Executor& actor, std::optional<PlayerDictionary> spotifyDictionary, Exchange exchange)
    : m_state(std::make_shared<State>(
        State{players, clock, std::move(exchange), {}, {}, {}, std::move(spotifyDictionary), 0, {}})),
      m_actor(actor)
{}

MusicLink::~MusicLink() = default;

void MusicLink::authorize(qint64 pid, MusicSource source, bool ask, std::function<void(MusicAccess)> done)
{
    m_actor.run(
        [state = m_state, pid, source, ask](std::stop_token) {
            // With an exchange no event reaches a player, so there is no permission to check.
            if (state->exchange)
                return MusicAccess::connected;
            return musicAccess(state->players.authorize(state->target(pid, source), ask));
        },
        std::move(done));
}

void MusicLink::read(qint64 pid, MusicSource source, std::function<void(ReadResult)> done)
{
    m_actor.run(
        [state = m_state, pid, source](std::stop_token) {
            try {
                return ReadResult{state->read(pid, source), nullptr};
            } catch (...) {
                return ReadResult{std::nullopt, std::current_exception()};
            }
        },
        std::move(done));
}

void MusicLink::authorizeAndRead(
    qint64 pid, MusicSource source, bool ask, std::function<void(MusicAccess, ReadResult)> done)
{
    m_actor.run(
        [state = m_state, pid, source, ask](std::stop_token) {
            const MusicAccess access = state->exchange
                ? MusicAccess::connected
                : musicAccess(state->players.authorize(state->target(pid, source), ask));
            if (access != MusicAccess::connected)
                return std::pair{access, ReadResult{}};
            // A failed read does not change the access: `connected` can arrive together with an
            // error.
            try {
                return std::pair{access, ReadResult{state->read(pid, source), nullptr}};
            } catch (...) {
                return std::pair{access, ReadResult{std::nullopt, std::current_exception()}};
            }
        },
        [done = std::move(done)](
            std::pair<MusicAccess, ReadResult> result) { done(result.first, std::move(result.second)); });
}

void MusicLink::perform(
    PlaybackAction action, qint64 pid, MusicSource source, std::function<void(std::exception_ptr)> done)
{
    m_actor.run(
        [state = m_state, action, pid, source](std::stop_token) -> std::exception_ptr {
            // Caught inside the task, so that a failure reaches `done` as a value instead of
            // leaving the actor's task as an exception.
            try {
                state->perform(action, pid, source);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        },
        std::move(done));
}

std::optional<QString> MusicLink::clean(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Counts whole graphemes while position() counts UTF-16 units, so the result may be longer
    // than 200 units, but a combined emoji is never cut in half.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    while (graphemes.toNextBoundary() != -1)
        if (++count == 200)
            return trimmed.left(graphemes.position());
    return trimmed;
}

std::optional<QByteArray> MusicLink::thumbnail(const QByteArray& bytes)
{
    if (bytes.size() > maxInputBytes)
        return std::nullopt;
    // The limit holds for the whole process; the static initializer sets it once, even when
    // several threads arrive together.
    static const bool limited = (QImageReader::setAllocationLimit(allocationLimitMB), true);
    Q_UNUSED(limited);
    // At most six attempts, from the best look down: side 768 at quality 84, 68 and 50, then side
    // 384 at the same three. The first result that fits is returned.
    for (int side : {768, 384}) {
        const auto image = fitted(bytes, side);
        if (!image)
            return std::nullopt;
        for (int quality : {84, 68, 50}) {
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            if (!writer.canWrite())
                return std::nullopt;
            writer.setQuality(quality);
            // JPEG has no transparency, so an alpha channel is dropped before writing.
            if (!writer.write(image->hasAlphaChannel() ? image->convertToFormat(QImage::Format_RGB32) : *image))
                return std::nullopt;
            if (out.size() <= maxOutputBytes)
                return out;
        }
    }
    return std::nullopt;
}

} // namespace vesk
