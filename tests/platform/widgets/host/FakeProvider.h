#pragma once

#include "platform/widgets/Timeline.h"

#include <functional>
#include <vector>

namespace vesk::test {

// An entry the fake provider makes: its date and which call made it.
struct NumberedEntry final : platform::widgets::TimelineEntry {
    int serial = 0;
    NumberedEntry(Date date, int serial) : serial(serial) { this->date = date; }
};

// A provider whose timeline requests wait until the test answers them.
class FakeProvider final : public platform::widgets::TimelineProvider {
public:
    struct Request {
        platform::widgets::TimelineContext context;
        std::function<void(platform::widgets::Timeline)> done;
    };

    platform::widgets::Entry placeholder(const platform::widgets::TimelineContext&) override
    {
        return std::make_shared<const NumberedEntry>(Date{}, -1);
    }
    void snapshot(
        const platform::widgets::TimelineContext&, std::function<void(platform::widgets::Entry)> done) override
    {
        done(std::make_shared<const NumberedEntry>(Date{}, 0));
    }
    void timeline(const platform::widgets::TimelineContext& context,
        std::function<void(platform::widgets::Timeline)> done) override
    {
        requests.push_back({context, std::move(done)});
    }

    // Answers the oldest open request with entries at `dates`, numbered from `serial`.
    void answer(const std::vector<Date>& dates, platform::widgets::ReloadPolicy policy, int serial = 0)
    {
        platform::widgets::Timeline timeline;
        for (Date date : dates)
            timeline.entries.push_back(std::make_shared<const NumberedEntry>(date, serial++));
        timeline.policy = policy;
        auto request = std::move(requests.front());
        requests.erase(requests.begin());
        request.done(std::move(timeline));
    }

    std::vector<Request> requests;
};

inline int serialOf(const platform::widgets::Entry& entry)
{
    return dynamic_cast<const NumberedEntry&>(*entry).serial;
}

} // namespace vesk::test
