// GLib's headers use the word Qt defines as a macro for its signals, so they come first.
#include "platform/calendar/linux/ReminderComponents.h"

#include <gtest/gtest.h>

#include <set>

namespace platform::calendar::eds {
namespace {

// The identifier of the one VTODO an iCalendar text holds.
QString identifierOf(const QByteArray& ical)
{
    // The new component belongs to this function, hence the unref once the identifier is taken.
    ICalComponent* todo = i_cal_component_new_from_string(ical.constData());
    EXPECT_NE(todo, nullptr) << ical.constData();
    // EXPECT_NE does not leave the function, so null must be stopped here before it is read.
    if (!todo)
        return {};
    // None of the texts names a time zone, so a lookup that finds nothing is enough.
    const ZoneLookup zones = [](const char*) -> ICalTimezone* { return nullptr; };
    const QString identifier = reminderFrom(todo, QStringLiteral("tasks"), QStringLiteral("Tasks"), zones).identifier;
    g_object_unref(todo);
    return identifier;
}

// A round trip: text to component, component to identifier, and identifier back to list UID, task
// UID and recurrence.
TEST(ReminderIdentifiers, EveryUidComesBackWithItsOwnRecurrence)
{
    struct Case {
        QByteArray uidLine; // as written in the text, escapes included
        QByteArray recurrence;
        QByteArray uid; // as read back
    };
    // Some cases would collide if the parts were merely joined by line feeds: UID "abc" with
    // recurrence 20260101T000000Z, and the single UID "abc\n20260101T000000Z" with none, would
    // both give "abc\n20260101T000000Z". Another UID looks like a JSON array itself.
    const Case cases[] = {
        {"abc", {}, "abc"},
        {"abc", "20260101T000000Z", "abc"},
        {"\\nabc", {}, "\nabc"},
        {"abc\\n20260101T000000Z", {}, "abc\n20260101T000000Z"},
        {"abc\\n", "20260101T000000Z", "abc\n"},
        {"[\"x\"\\,\"y\"]", {}, "[\"x\",\"y\"]"},
        {"caf\xc3\xa9 \\\\ \\; end", {}, "caf\xc3\xa9 \\ ; end"},
    };
    // Shared by all cases, so each identifier is compared with those of the cases before it.
    std::set<QString> identifiers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uidLine.constData());
        QByteArray ical = "BEGIN:VTODO\r\nUID:" + c.uidLine + "\r\n";
        if (!c.recurrence.isEmpty())
            ical += "RECURRENCE-ID:" + c.recurrence + "\r\n";
        ical += "END:VTODO\r\n";
        const QString identifier = identifierOf(ical);
        EXPECT_TRUE(identifiers.insert(identifier).second) << "two tasks share " << identifier.toStdString();
        const auto address = reminderAddress(identifier);
        ASSERT_TRUE(address);
        EXPECT_EQ(address->listUid, QStringLiteral("tasks"));
        EXPECT_EQ(address->uid, c.uid);
        EXPECT_EQ(address->recurrenceId, c.recurrence);
    }
    // A task without a UID cannot be addressed later, so it gets the empty identifier, which
    // reminderAddress refuses in the next test.
    EXPECT_EQ(identifierOf("BEGIN:VTODO\r\nSUMMARY:No UID\r\nEND:VTODO\r\n"), QString());
}

TEST(ReminderIdentifiers, IdentifiersOfEarlierVersionsStillNameTheirTask)
{
    struct Case {
        QString identifier;
        std::optional<ReminderAddress> address;
    };
    // The earlier form is list UID, line feed, task UID and optionally another line feed and the
    // recurrence. An empty list or task UID is refused, as are JSON arrays of one or four
    // elements, a number in place of a string, and a JSON object.
    const Case cases[] = {
        {QStringLiteral("tasks\nabc"), ReminderAddress{QStringLiteral("tasks"), "abc", {}}},
        {QStringLiteral("tasks\nabc\n20260101T000000Z"),
            ReminderAddress{QStringLiteral("tasks"), "abc", "20260101T000000Z"}},
        {QStringLiteral("tasks\n"), std::nullopt},
        {QStringLiteral("\nabc"), std::nullopt},
        {QStringLiteral("tasks"), std::nullopt},
        {QStringLiteral("[\"tasks\"]"), std::nullopt},
        {QStringLiteral("[\"tasks\",\"\"]"), std::nullopt},
        {QStringLiteral("[\"tasks\",\"a\",\"b\",\"c\"]"), std::nullopt},
        {QStringLiteral("[\"tasks\",7]"), std::nullopt},
        {QStringLiteral("{\"tasks\":\"abc\"}"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        const auto address = reminderAddress(c.identifier);
        // Once both sides agree on having a value, the check of address alone also covers reading
        // c.address.
        ASSERT_EQ(address.has_value(), c.address.has_value());
        if (address) {
            EXPECT_EQ(address->listUid, c.address->listUid);
            EXPECT_EQ(address->uid, c.address->uid);
            EXPECT_EQ(address->recurrenceId, c.address->recurrenceId);
        }
    }
}

} // namespace
} // namespace platform::calendar::eds
