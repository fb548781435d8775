/*
 * Maps a store's authorization to the panel's access level, tests whether a URL is a join link of
 * a known meeting service, and picks the one event to show at a moment. The link test goes from
 * general to specific: URL shape first, then the host, which decides the path rule to apply. The
 * path helpers expect a lowercased path and segments without empties, and some index the list
 * unchecked, so the caller's size test has to come first.
 */
#include "app/panel/AgendaEvent.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace vesk {

AgendaAccess agendaAccess(platform::calendar::AuthorizationStatus status)
{
    using platform::calendar::AuthorizationStatus;
    // Write-only access counts as denied because events cannot be read with it. There is no
    // default label, so a compiler that warns about unhandled enumerators points here when one is
    // added.
    switch (status) {
    case AuthorizationStatus::notDetermined:
        return AgendaAccess::needsConsent;
    case AuthorizationStatus::restricted:
    case AuthorizationStatus::denied:
    case AuthorizationStatus::writeOnly:
        return AgendaAccess::denied;
    case AuthorizationStatus::fullAccess:
        return AgendaAccess::ready;
    case AuthorizationStatus::unknown:
        break;
    }
    return AgendaAccess::unavailable;
}

namespace {

// The public meeting hosts of the services whose join links are accepted.
const QString googleMeetHost = QStringLiteral("meet.google.com");
const QString zoomDomain = QStringLiteral("zoom.us");
const QString zoomGovDomain = QStringLiteral("zoomgov.com");
const std::array<QString, 3> teamsHosts{
    QStringLiteral("teams.microsoft.com"), QStringLiteral("teams.live.com"), QStringLiteral("gov.teams.microsoft.us")};
const QString webexDomain = QStringLiteral("webex.com");

bool isDomainOrSubdomain(const QString& host, const QString& domain)
{
    // The dot belongs to the suffix: "a.zoom.us" passes for "zoom.us", while "notzoom.us" does
    // not.
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

// Every character (grapheme) whose first code point has a Unicode numeric type: decimal, digit or
// numeric, so digits of every script count.
bool allNumeric(const QString& text)
{
    // Each pass looks at one grapheme from `start` to the new boundary, so a digit followed by a
    // combining mark still counts. Empty text has no boundary and yields true; callers pass
    // segments, which are never empty.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype end = graphemes.position();
        const char32_t first = QStringView(text).mid(start, end - start).toUcs4().value(0);
        if (u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            return false;
        start = end;
    }
    return true;
}

bool meetPath(const QString& path, const QStringList& segments)
{
    // Matches a 3-4-3 letter code such as "/abc-defg-hij", with or without a closing slash.
    static const QRegularExpression room(QStringLiteral("^/[a-z]{3}-[a-z]{4}-[a-z]{3}/?$"));
    return room.match(path).hasMatch() || (segments.size() >= 2 && segments.front() == QLatin1String("lookup"));
}

// Needs at least one segment, since the last test reads the first one unchecked. In the "wc" form
// the order is free: "/wc/join/123" and "/wc/123/join" both pass.
bool zoomPath(const QStringList& segments)
{
    if (segments.size() == 2 && segments[0] == QLatin1String("my"))
        return true;
    if (segments.size() == 2 && segments[0] == QLatin1String("j") && allNumeric(segments[1]))
        return true;
    return segments[0] == QLatin1String("wc") && segments.contains(QLatin1String("join"))
        && std::any_of(segments.begin(), segments.end(), allNumeric);
}

bool teamsPath(const QString& path)
{
    return path.startsWith(QLatin1String("/l/meetup-join/")) || path.startsWith(QLatin1String("/meet/"));
}

bool webexPath(const QStringList& segments)
{
    return segments.front() == QLatin1String("meet") || segments.front() == QLatin1String("join")
        || segments.back() == QLatin1String("j.php");
}

} // namespace

std::optional<QString> AgendaEvent::meetingLink(const QString& url)
{
    const QUrl parts(url, QUrl::StrictMode);
    if (!parts.isValid() || parts.scheme().toLower() != QLatin1String("https"))
        return std::nullopt;
    // An "@" in the authority means user information, even an empty one.
    if (parts.authority().contains(QLatin1Char('@')) || !parts.userName().isEmpty() || !parts.password().isEmpty())
        return std::nullopt;
    // QUrl reports -1 when the URL names no port.
    if (parts.port() != -1 && parts.port() != 443)
        return std::nullopt;
    const QString host = parts.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    // The lowercased, decoded copy serves matching alone; the caller gets `url` back as it came,
    // so letter case in meeting codes and queries survives.
    const QString path = parts.path(QUrl::FullyDecoded).toLower();
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    bool accepted = false;
    if (host == googleMeetHost)
        accepted = meetPath(path, segments);
    else if (isDomainOrSubdomain(host, zoomDomain) || isDomainOrSubdomain(host, zoomGovDomain))
        accepted = segments.size() >= 2 && zoomPath(segments);
    else if (std::find(teamsHosts.begin(), teamsHosts.end(), host) != teamsHosts.end())
        accepted = segments.size() >= 2 && teamsPath(path);
    else if (host.endsWith(QLatin1Char('.') + webexDomain))
        accepted = segments.size() >= 2 && webexPath(segments);
    if (!accepted)
        return std::nullopt;
    return url;
}

std::optional<AgendaEvent> AgendaEvent::onDesk(const std::vector<AgendaEvent>& events, Date moment)
{
    // An event that starts exactly at `moment` is current, and one that ends exactly then is over.
    // At 10:00, 10:00-11:00 is therefore a candidate and 9:00-10:00 is not.
    std::vector<const AgendaEvent*> current;
    const AgendaEvent* next = nullptr;
    for (const auto& event : events) {
        if (!event.participates || event.isAllDay || !(event.end > moment) || !(event.end > event.start))
            continue;
        if (!(event.start > moment))
            current.push_back(&event);
        else if (!next || event.start < next->start)
            next = &event;
    }
    if (!current.empty()) {
        // Candidates keep the order of `events`, so the first one with a link wins, or the first
        // of all when none has a link.
        const auto linked = std::find_if(
            current.begin(), current.end(), [](const AgendaEvent* e) { return e->meetingURL.has_value(); });
        return **(linked != current.end() ? linked : current.begin());
    }
    if (next)
        return *next;
    return std::nullopt;
}

} // namespace vesk
