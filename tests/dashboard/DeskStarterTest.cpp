/*
 * Checks when the first-run setup is offered and what choosing a starter does to a desk. The
 * progress tests work on bare stores: the offer depends on a stored flag and on whether desk data
 * was found when the object was made. The Starters tests build a desk with the fixture, apply a
 * starter to the panel with an edit history, and compare the live arrangement before, after and
 * once undone. The order install, arrange, settle, snapshot matters there, since the snapshot is
 * what the undo is measured against.
 */
#include "app/dashboard/DeskSetupProgress.h"
#include "app/dashboard/DeskStarter.h"
#include "app/mydesk/DeskEditHistory.h"
#include "platform/defaults/Defaults.h"

#include "tests/desk/DeskFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Makes a store in a test folder of the given name. Tests pass different names so that no values
// carry over between them. The caller owns the store and must keep it alive as long as a
// DeskSetupProgress made on it, since finish() still writes to it.
std::unique_ptr<platform::defaults::Defaults> freshStore(const QString& name)
{
    return platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(name));
}

TEST(DeskSetupProgress, AFirstRunIsOfferedUntilFinishedAndTheNextRunStaysDone)
{
    auto store = freshStore(QStringLiteral("first"));
    DeskSetupProgress progress(*store);
    EXPECT_FALSE(progress.existingDesk());
    EXPECT_FALSE(progress.completed());
    EXPECT_TRUE(progress.shouldOffer());

    // Watches from before the first finish(), so the single count below covers both calls: the
    // first one signals, the second does not.
    QSignalSpy changed(&progress, &DeskSetupProgress::completedChanged);
    progress.finish();
    EXPECT_FALSE(progress.shouldOffer());
    EXPECT_EQ(store->boolean(DeskSetupProgress::storageKey), true);
    // The second call is silent but writes the flag again, even where something took it away.
    store->remove(DeskSetupProgress::storageKey);
    progress.finish();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store->boolean(DeskSetupProgress::storageKey), true);

    // A second object on the same store stands for the next start of the program; it can know of
    // the first run only through the stored flag.
    const DeskSetupProgress nextRun(*store);
    EXPECT_TRUE(nextRun.completed());
    EXPECT_FALSE(nextRun.shouldOffer());
}

// Presence alone decides, not whether the value can be read. Someone whose desk data is damaged
// still has a desk, and offering the setup would treat them as new.
TEST(DeskSetupProgress, AnyValueUnderADeskKeyIsAnExistingDesk)
{
    struct Case {
        QString key;
        std::function<void(platform::defaults::Defaults&, const QString&)> store;
    };
    const auto undecodable = [](platform::defaults::Defaults& d, const QString& key) {
        // The length is given explicitly: \xff and the nine characters after it make 10 bytes.
        // \xff cannot occur in UTF-8, so this is not valid JSON text either.
        d.setData(key, QByteArray("\xff{not json", 10));
    };
    const auto wrongType = [](platform::defaults::Defaults& d, const QString& key) { d.setInteger(key, 3); };
    // The cases cover unreadable bytes, a number where another type belongs, and an empty text.
    const std::vector<Case> cases{
        {QStringLiteral("vesk-desk-scenes"), undecodable},
        {QStringLiteral("vesk-panel-modules-presets"), wrongType},
        {QStringLiteral("vesk-overview-dials"), [](auto& d, const QString& key) { d.setText(key, QString()); }},
        {QStringLiteral("vesk-desktop-bar-v1"), undecodable},
    };
    int n = 0;
    for (const Case& c : cases) {
        // ++n gives each case its own folder, desk-1 to desk-4. In a shared store the first key
        // would make all later cases pass.
        auto store = freshStore(QStringLiteral("desk-%1").arg(++n));
        c.store(*store, c.key);
        const DeskSetupProgress progress(*store);
        EXPECT_TRUE(progress.existingDesk()) << c.key.toStdString();
        EXPECT_FALSE(progress.shouldOffer()) << c.key.toStdString();
        // An existing desk holds back the offer without counting as completed; the two answers
        // stay separate.
        EXPECT_FALSE(progress.completed()) << "nothing was finished: " << c.key.toStdString();
    }

    // A key of its own and a given answer are used as they are.
    auto store = freshStore(QStringLiteral("given"));
    // This key alone would mean an existing desk, as in the cases above. The false passed to the
    // constructors below overrides that finding.
    store->setBoolean(QStringLiteral("vesk-desk-scenes"), false);
    store->setBoolean(QStringLiteral("own-flag"), true);
    const DeskSetupProgress given(*store, QStringLiteral("own-flag"), false);
    EXPECT_FALSE(given.existingDesk());
    EXPECT_TRUE(given.completed());
    // Only the named flag is read: own-flag is set, but other-flag is not, so the setup is
    // offered.
    const DeskSetupProgress unrelated(*store, QStringLiteral("other-flag"), false);
    EXPECT_TRUE(unrelated.shouldOffer());
}

class Starters : public DeskFixture {};

TEST_F(Starters, ANewUsersPanelOffersTheSetupWhateverItsPartsStore)
{
    // With the flag gone, the offer rests only on whether a desk is found.
    defaults->remove(DeskSetupProgress::storageKey);
    installDesk();
    panel->layouts().selectPreset(QStringLiteral("work"));
    library().captureCurrent();
    settle();
    ASSERT_TRUE(defaults->contains(NotchLayouts::presetsKey));
    // By now the desk keys are in the store, as the line above shows, yet the answer must not
    // change during the run. Looking again here would withdraw the offer from a new user.
    EXPECT_TRUE(panel->setupProgress().shouldOffer()) << "decided when the panel was made";
    makePanel();
    EXPECT_FALSE(panel->setupProgress().shouldOffer()) << "the next run finds the desk";
}

TEST_F(Starters, EachStarterIsOneUndoStepThatLeavesThePetFinishBubblesPlayerPositionAndWindow)
{
    struct Case {
        DeskStarter starter;
        // Empty where the starter selects no preset, as minimal does.
        std::optional<QString> selected;
        std::vector<Module> notch; // what the notch shows: the preset's modules, or the starter's own
    };
    const std::vector<Case> cases{
        {DeskStarter::music, QStringLiteral("music"), {Module::music, Module::audio}},
        {DeskStarter::work, QStringLiteral("work"), {Module::calendar, Module::reminders, Module::cpu}},
        {DeskStarter::minimal, std::nullopt, {Module::audio, Module::power}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.starter).toStdString());
        installDesk();
        openDashboard(Rect::make(120, 90, 900, 640));
        // A preset that none of the starters selects, so a selection left untouched would fail
        // every case.
        panel->layouts().selectPreset(QStringLiteral("laptop"));
        // A player already of the starters' size, so its place is its own and not its anchor's.
        DeskArrangement own = distinctDesk();
        own.playerLayout = DesktopMusicLayout::vertical;
        own.playerScale = 1;
        library().apply(own);
        settle();
        // Taken after settle(), so it describes the finished desk and not one still being
        // arranged.
        const DeskArrangement before = live();
        const NotchPresets presetsBefore = panel->layouts().presets();

        DeskEditHistory history;
        ASSERT_TRUE(deskStarters::apply(c.starter, *panel, history));
        settle();
        const DeskArrangement after = live();
        // Computed from the desk as it was before, because a starter replaces some parts and takes
        // the rest over.
        const DeskArrangement wanted = deskStarters::arrangement(c.starter, before);
        EXPECT_EQ(after.playerEnabled, c.starter == DeskStarter::music);
        EXPECT_EQ(after.playerLayout, DesktopMusicLayout::vertical);
        EXPECT_EQ(after.notchEnabled, deskStarters::showsNotch(c.starter));
        EXPECT_EQ(model->overviewLayout().modules(), deskStarters::dials(c.starter));
        // after.bar is optional and is dereferenced in the lines below.
        ASSERT_TRUE(after.bar);
        EXPECT_EQ(after.bar->modules, wanted.bar->modules);
        EXPECT_TRUE(after.bar->enabled);
        EXPECT_EQ(panel->layouts().presets().selectedID, c.selected);
        EXPECT_EQ(panel->layouts().layout().modules(), c.notch);
        // Kept as they were.
        EXPECT_EQ(after.pet, before.pet);
        EXPECT_EQ(after.finish, before.finish);
        EXPECT_EQ(after.speech, before.speech);
        EXPECT_EQ(after.playerPosition, before.playerPosition);
        EXPECT_EQ(dashboardFrame(), Rect::make(120, 90, 900, 640));
        // Remembered for the layout it selected.
        const auto remembered = library().memory().arrangements.find(DeskSceneMemory::key(panel->layouts().presets()));
        ASSERT_NE(remembered, library().memory().arrangements.end());
        EXPECT_EQ(remembered->second.dials, deskStarters::dials(c.starter));

        ASSERT_TRUE(history.canUndo());
        // One restore has to bring back presets, notch, bar, dials and player together. If
        // applying had recorded several steps, canUndo() would still be true afterwards.
        history.restore(*panel, true);
        settle();
        EXPECT_FALSE(history.canUndo()) << "one step";
        EXPECT_EQ(panel->layouts().presets(), presetsBefore);
        DeskArrangement undone = live();
        // Copying the dashboard part over leaves it out of the comparison; everything else in the
        // arrangement has to match exactly.
        undone.dashboard = before.dashboard;
        EXPECT_EQ(undone, before);
    }
}

TEST_F(Starters, AnUnreadableLiveDeskChangesAndRecordsNothing)
{
    installDesk();
    const NotchPresets presets = panel->layouts().presets();
    const auto dials = model->overviewLayout().modules();
    // Applying needs the current desk as its starting point and as its undo step. When that cannot
    // be described, apply() returns false before it changes presets or dials.
    player.reset(); // the desk has no player to describe
    DeskEditHistory history;
    EXPECT_FALSE(deskStarters::apply(DeskStarter::work, *panel, history));
    settle();
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(panel->layouts().presets(), presets);
    EXPECT_EQ(model->overviewLayout().modules(), dials);
}

TEST(DeskStarterTexts, EachStarterHasItsTextsAndSymbol)
{
    struct Case {
        DeskStarter starter;
        const char* title;
        const char* icon;
        const char* subtitle;
    };
    const std::vector<Case> cases{
        {DeskStarter::music, "Music", "opticaldisc", "A little listening room."},
        {DeskStarter::work, "Work", "timer", "Room for your next good idea."},
        {DeskStarter::minimal, "Minimal", "circle.lefthalf.filled", "Just the essentials."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deskStarters::title(c.starter), QString::fromUtf8(c.title));
        EXPECT_EQ(deskStarters::icon(c.starter), QString::fromUtf8(c.icon));
        EXPECT_EQ(deskStarters::subtitle(c.starter), QString::fromUtf8(c.subtitle));
        // Writing a starter as raw text and reading it back must give the same starter.
        EXPECT_EQ(fromRawText<DeskStarter>(rawText(c.starter)), c.starter);
    }
    EXPECT_EQ(deskStarters::detail(DeskStarter::work),
        QStringLiteral("Calendar + Focus in the notch, with your session and clock along the desktop."));
    // Raw texts are case-sensitive: "Music" is the title, not the stored form.
    EXPECT_EQ(fromRawText<DeskStarter>(QStringLiteral("Music")), std::nullopt);
}

} // namespace
} // namespace vesk::test
