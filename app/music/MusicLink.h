#pragma once

#include "app/music/MusicAccess.h"
#include "shared/MusicSource.h"
#include "app/music/NowPlaying.h"
#include "app/music/PlaybackAction.h"
#include "app/music/PlayerDictionary.h"
#include "platform/players/PlayerEvent.h"
#include "shared/Date.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}
namespace platform::players {
class Players;
}

namespace vesk {

// The one component that speaks to the music players: it checks access, reads one `NowPlaying` and
// sends one `PlaybackAction`. Every property is one event of its own. Operations run one at a time
// on `actor` (an executor of one worker), never on the main thread; their answers come back on the
// main thread. The caches are touched only on the actor.
class MusicLink final {
public:
    using Event = platform::players::Event;
    using Reply = platform::players::Reply;
    // When set, every event goes to it instead of to the player (tests). Called on the actor.
    using Exchange = std::function<Reply(const Event&)>;

    struct ReadResult {
        std::optional<NowPlaying> reading;
        std::exception_ptr error; // set when the read failed
    };

    MusicLink(platform::players::Players& players, platform::clock::Clock& clock, platform::executor::Executor& actor,
        std::optional<PlayerDictionary> spotifyDictionary = std::nullopt, Exchange exchange = {});
    ~MusicLink();

    void authorize(qint64 pid, MusicSource source, bool ask, std::function<void(MusicAccess)> done);
    void read(qint64 pid, MusicSource source, std::function<void(ReadResult)> done);
    // Both in one task of the actor: access, and the reading once connected (else no reading and
    // no error). A refresh so wakes the worker and the main thread once.
    void authorizeAndRead(qint64 pid, MusicSource source, bool ask, std::function<void(MusicAccess, ReadResult)> done);
    // `done` gets the error, or null on success.
    void perform(PlaybackAction action, qint64 pid, MusicSource source, std::function<void(std::exception_ptr)> done);

    // The cover reduced to a JPEG of at most 131,072 bytes; absent when it is not an image or
    // cannot be made that small. Any thread.
    static std::optional<QByteArray> thumbnail(const QByteArray& bytes);

    // Trimmed, absent when empty, cut to 200 user-perceived characters.
    static std::optional<QString> clean(const std::optional<QString>& text);

private:
    struct State;
    std::shared_ptr<State> m_state;
    platform::executor::Executor& m_actor;
};

} // namespace vesk
