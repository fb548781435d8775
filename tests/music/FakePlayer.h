#pragma once

#include "platform/players/PlayerEvent.h"

#include <QString>

#include <map>
#include <vector>

namespace vesk::test {

// A player behind the link's exchange: answers get-data events from a table keyed by where the
// property lives ("app", "track", "art") and its code, records every event, and can be gone.
struct FakePlayer {
    using Descriptor = platform::players::Descriptor;
    using Reply = platform::players::Reply;

    std::map<QString, Reply> answers;
    std::vector<platform::players::Event> sent;
    bool gone = false;

    void set(const QString& key, Descriptor value) { answers[key] = Reply::result(std::move(value)); }

    static QString keyOf(const platform::players::Event& event)
    {
        using platform::players::four;
        const Descriptor* asked = event.parameter(four("----"));
        if (!asked || !asked->field(four("seld")))
            return platform::players::fourText(event.eventClass) + "/" + platform::players::fourText(event.eventID);
        const Descriptor* from = asked->field(four("from"));
        QString level = QStringLiteral("app");
        if (from && from->kind != Descriptor::Kind::null)
            level = from->field(four("want"))->code() == four("cArt") ? QStringLiteral("art") : QStringLiteral("track");
        return level + "/" + platform::players::fourText(*asked->field(four("seld"))->code());
    }

    // The keys of the get-data events sent, in order.
    std::vector<QString> keysSent() const
    {
        std::vector<QString> keys;
        for (const auto& e : sent)
            keys.push_back(keyOf(e));
        return keys;
    }

    Reply operator()(const platform::players::Event& event)
    {
        sent.push_back(event);
        if (gone)
            throw platform::players::PlayerError(platform::players::PlayerError::notRunning, QStringLiteral("gone"));
        if (event.eventID != platform::players::four("getd"))
            return {};
        const auto it = answers.find(keyOf(event));
        return it == answers.end() ? Reply::error(-1728) : it->second;
    }
};

} // namespace vesk::test
