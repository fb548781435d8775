// The Desk Pet tab's "Focus buddy" and "Pet chatter" sections over a desk pet on the manual clock.
#include "app/pet/PetAccessoryPanel.h"
#include "app/settings/PetChatterSection.h"
#include "app/settings/PetFocusSection.h"
#include "shared/design/ControlButton.h"
#include "tests/settings/PetTabFixture.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

using namespace vesk;
using test::PetTab;

namespace {

// One fixed date serves the clock, the meal stamp and the session ends, so what counts as "today"
// never depends on the machine running the tests.
const QDate day(2026, 5, 12);

// A shown pet at 14:00 on the test day, its meal as `meal` says ("asked", "fed" or none).
PetTab& shown(PetTab& t, const char* meal = nullptr, const char* extra = "")
{
    // The clock and the stored record have to be in place before make(), because the cases expect
    // the pet to start out from them.
    t.clock.setWall(t.calendar.date(day, QTime(14, 0)));
    // The JSON object stays open here and is closed when it is stored. `extra` is pasted in as it
    // is, so it must be empty or start with a comma: `,"bubbles":false` gives
    // {"enabled":true,"bubbles":false}.
    QByteArray record = QByteArray(R"({"enabled":true)") + extra;
    // The meal is stamped 13:00, an hour before the clock's 14:00 and on the same day. For "fed"
    // the record gains ,"meal":{"fed":<seconds>}.
    if (meal)
        record += QByteArray(R"(,"meal":{")") + meal + R"(":)"
            + QByteArray::number(t.calendar.date(day, QTime(13, 0)).secondsSinceReference, 'f', 3) + "}";
    t.defaults->setData(DeskCompanion::settingsKey, record + "}");
    return t.make();
}

// The session starts at the clock's present moment, so call this after shown() has set the wall
// time; an earlier call would start it at some other time.
FocusSession until(PetTab& t, QTime end)
{
    return {t.clock.now(), t.calendar.date(day, end), std::nullopt, std::nullopt};
}

// Passing DrawChildren alone leaves out the window background, so the grey fill stays visible
// behind the controls. The width is fixed at 460 and the height follows the size hint.
QImage rendered(QWidget& view)
{
    view.resize(460, view.sizeHint().height());
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 246, 246));
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(PetChatter, PreviewIsOfferedOnlyWhileThePetCanSpeakWithBubbles)
{
    // `extra` is read when the pet is made, while `arrange` acts on the living pet. The table
    // therefore covers both a state found at start and a change the open tab has to follow.
    struct Case {
        const char* name;
        const char* extra; // stored beside "enabled":true
        std::function<void(PetTab&)> arrange;
        bool enabled;
    };
    const Case cases[] = {
        {"shown with bubbles", "", [](PetTab&) {}, true},
        {"bubbles off", R"(,"bubbles":false)", [](PetTab&) {}, false},
        {"switched off", "", [](PetTab& t) { t.pet->setEnabled(false); }, false},
        {"napping", R"(,"napping":true)", [](PetTab&) {}, false},
        {"focusing", "", [](PetTab& t) { t.pet->updateFocus(until(t, QTime(14, 25))); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PetTab t;
        shown(t, nullptr, c.extra);
        c.arrange(t);
        EXPECT_EQ(t.button(QStringLiteral("pet-preview-message")).isEnabled(), c.enabled);
        if (!c.enabled)
            continue;
        t.button(QStringLiteral("pet-preview-message")).click();
        // An assertion, not an expectation: the next line dereferences the bubble.
        ASSERT_TRUE(t.pet->overlay()->bubble());
        // The expected text is looked up through the index the pet noted for its last line, so the
        // test holds whichever line was picked.
        EXPECT_EQ(t.pet->overlay()->bubble()->label()->text(), PetMessages::lines()[std::size_t(*t.pet->words().last)]);
    }
}

TEST(PetChatter, TheMealRowShowsTodaysMealWhileBubblesAreOn)
{
    struct Case {
        const char* name;
        const char* meal;
        const char* extra;
        // No value means the row must be hidden, in which case its text is not looked at.
        std::optional<QString> row;
    };
    const Case cases[] = {
        {"asked today", "asked", "", QStringLiteral("Waiting for music")},
        {"fed today", "fed", "", QStringLiteral("Fed today")},
        {"never asked", nullptr, "", std::nullopt},
        {"bubbles off", "asked", R"(,"bubbles":false)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PetTab t;
        shown(t, c.meal, c.extra);
        EXPECT_EQ(t.shown(QStringLiteral("pet-meal-status")), c.row.has_value());
        if (c.row) {
            EXPECT_EQ(t.tab->chatter().mealValue().text(), *c.row);
        }
    }
    // Music feeds the waiting pet; the row follows the record at once.
    PetTab t;
    shown(t, "asked");
    EXPECT_TRUE(rendered(t.tab->chatter()).save(test::renderPath(QStringLiteral("pet-chatter-section"))));
    t.pet->setPlayingSource(QStringLiteral("org.example.player.desktop"));
    // Moving the manual clock by the length of the feast is enough for the record to turn from
    // asked to fed; nothing waits in real time.
    t.clock.advance(CompanionPanel::feastSeconds);
    EXPECT_EQ(t.tab->chatter().mealValue().text(), QStringLiteral("Fed today"));
    // With bubbles off the row hides although today's meal is still recorded, and the preview is
    // disabled with it.
    t.tab->chatter().bubblesToggle().click();
    EXPECT_FALSE(t.pet->bubblesEnabled());
    EXPECT_FALSE(t.shown(QStringLiteral("pet-meal-status")));
    EXPECT_FALSE(t.button(QStringLiteral("pet-preview-message")).isEnabled());
}

TEST(PetChatter, TheCaptionStartsWithThePersonalitysRhythm)
{
    PetTab t;
    shown(t);
    const QString tail = QStringLiteral(
        ", and one musical meal each day. Focus time stays quiet. Play a track in your connected music player to "
        "feed your pet and see it dance.");
    EXPECT_EQ(t.tab->chatter().caption().text(), QStringLiteral("Every 5\u201310 minutes") + tail)
        << "no identity stored reads playful";
    // Playful comes last although it is also the default, so the caption has to change back from
    // the shy text and not merely keep its first one.
    const std::pair<PetPersonality, QString> cases[] = {
        {PetPersonality::calm, QStringLiteral("Every 10\u201315 minutes")},
        {PetPersonality::shy, QStringLiteral("Every 15\u201320 minutes")},
        {PetPersonality::playful, QStringLiteral("Every 5\u201310 minutes")},
    };
    for (const auto& [personality, start] : cases) {
        t.pet->setPersonality(personality);
        EXPECT_EQ(t.tab->chatter().caption().text(), start + tail);
    }
}

TEST(PetFocus, TheStatusRowTellsTheEndInTheUsersOwnTime)
{
    struct Case {
        const char* name;
        QLocale locale;
        QString text;
    };
    const Case cases[] = {
        {"German", QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Quiet until 14:30")},
        {"American", QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Quiet until 2:30\u202FPM")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PetTab t;
        // Only the locale is swapped and the time zone is kept. It happens before shown(), so the
        // dates and the tab both work with the new calendar.
        t.calendar = CalendarContext::with(t.calendar.timeZone, c.locale);
        shown(t);
        EXPECT_FALSE(t.shown(QStringLiteral("pet-focus-status")));
        t.pet->updateFocus(until(t, QTime(14, 30)));
        ASSERT_TRUE(t.shown(QStringLiteral("pet-focus-status")));
        // ICU may put an ordinary space before the day period.
        EXPECT_EQ(t.tab->focus().statusText().text().replace(QChar(' '), QChar(0x202F)),
            QString(c.text).replace(QChar(' '), QChar(0x202F)));
        EXPECT_FALSE(t.button(QStringLiteral("pet-preview-celebration")).isEnabled());
        EXPECT_FALSE(t.button(QStringLiteral("desk-pet-trick")).isEnabled());
        if (c.locale.language() == QLocale::German) {
            EXPECT_TRUE(rendered(t.tab->focus()).save(test::renderPath(QStringLiteral("pet-focus-section"))));
        }

        // Off during the session: the row goes and the preview comes back.
        t.tab->focus().buddyToggle().click();
        EXPECT_FALSE(t.pet->focusBuddy());
        EXPECT_FALSE(t.shown(QStringLiteral("pet-focus-status")));
        EXPECT_TRUE(t.button(QStringLiteral("pet-preview-celebration")).isEnabled());
    }
}

TEST(PetFocus, PreviewCelebrationIsOfferedWhileThePetIsOnAwakeAndFree)
{
    struct Case {
        const char* name;
        std::function<void(PetTab&)> arrange;
        bool enabled;
    };
    const Case cases[] = {
        {"on and free", [](PetTab&) {}, true},
        {"off", [](PetTab& t) { t.pet->setEnabled(false); }, false},
        {"napping", [](PetTab& t) { t.pet->setNapping(true); }, false},
        {"focusing", [](PetTab& t) { t.pet->updateFocus(until(t, QTime(14, 25))); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PetTab t;
        shown(t);
        c.arrange(t);
        EXPECT_EQ(t.button(QStringLiteral("pet-preview-celebration")).isEnabled(), c.enabled);
        // Opening the focus view and switching the buddy stay available in all four cases, even
        // with the pet off or napping.
        EXPECT_TRUE(t.button(QStringLiteral("pet-open-focus")).isEnabled());
        EXPECT_TRUE(t.tab->focus().buddyToggle().isEnabled());
    }

    // A pet that is on but not out on the desktop cannot show it: the hint ends the form.
    PetTab t;
    shown(t);
    // Screen sleep takes the pet off the desktop without switching it off, so the button still
    // accepts the click and the hint explains why nothing is seen.
    t.pet->notice(DeskCompanion::Notice::screensDidSleep);
    t.button(QStringLiteral("pet-preview-celebration")).click();
    EXPECT_EQ(t.control<QLabel>(QStringLiteral("desk-pet-message")).text(), DeskCompanion::hiddenHint);
    t.pet->notice(DeskCompanion::Notice::screensDidWake);
    t.button(QStringLiteral("pet-preview-celebration")).click();
    EXPECT_FALSE(t.shown(QStringLiteral("desk-pet-message"))) << "a later preview clears it";
    EXPECT_TRUE(t.pet->overlay()->isCelebrating());
}
