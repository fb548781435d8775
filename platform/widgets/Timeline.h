#pragma once

#include "platform/widgets/WidgetFamily.h"
#include "shared/Date.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::widgets {

// One moment of a widget's content. The host reads only the date; the content that made the entry
// knows the rest.
struct TimelineEntry {
    virtual ~TimelineEntry() = default;
    vesk::Date date;
};
using Entry = std::shared_ptr<const TimelineEntry>;

// When the host asks for the next timeline.
struct ReloadPolicy {
    enum class Kind { atEnd, after, never };
    Kind kind = Kind::atEnd;
    vesk::Date date; // for `after`

    static ReloadPolicy atEnd() { return {}; }
    static ReloadPolicy after(vesk::Date date) { return {Kind::after, date}; }
    static ReloadPolicy never() { return {Kind::never, {}}; }
    bool operator==(const ReloadPolicy&) const = default;
};

struct Timeline {
    std::vector<Entry> entries;
    ReloadPolicy policy;
};

// The values of a widget's configuration parameters, by name.
using Configuration = std::map<QString, bool>;

// What a provider is told of the widget it answers for.
struct TimelineContext {
    WidgetFamily family = WidgetFamily::small;
    bool preview = false; // a gallery preview rather than a placed widget
    QSizeF size;          // the family's size in points
    Configuration configuration;
};

// Makes the entries of one widget kind. Each call answers exactly once, from any thread; the host
// takes the answer on its main thread.
class TimelineProvider {
public:
    virtual ~TimelineProvider() = default;
    // Reads nothing: what a widget shows before its first timeline.
    virtual Entry placeholder(const TimelineContext& context) = 0;
    virtual void snapshot(const TimelineContext& context, std::function<void(Entry)> done) = 0;
    virtual void timeline(const TimelineContext& context, std::function<void(Timeline)> done) = 0;
};

} // namespace platform::widgets
