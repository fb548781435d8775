// The desk-session sheet over the real model, panel and desk sessions, rendered offscreen.
#include "app/desk/DeskSessionDial.h"
#include "app/desk/DeskSessionSheet.h"
#include "app/desk/DeskSessions.h"
#include "app/focus/FocusCycleController.h"
#include "app/settings/DeskShortcuts.h"
#include "shared/TileDates.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/ViewEnvironment.h"

#include "tests/desk/DeskFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>

namespace vesk::test {
namespace {

// Keeps the sheet apart from the desk, so a test can close it and open a new one over the same
// model and panel.
class SessionSheet : public DeskFixture {
protected:
    // Members are destroyed in reverse order, so managed would go before the sheet whose callback
    // writes to it. Closing the sheet here comes ahead of both.
    ~SessionSheet() override { sheet.reset(); }

    DeskSessionSheet& open()
    {
        // The old sheet goes first; otherwise it would still be alive while its successor is being
        // built.
        sheet.reset();
        // The callback only notes the id of the layout whose apps are to be edited, for the test
        // to look at later.
        sheet = std::make_unique<DeskSessionSheet>(
            *model, *panel, clock, [this](const QString& layout) { managed.push_back(layout); });
        ViewEnvironment::install(*sheet);
        sheet->show();
        settle();
        return *sheet;
    }
    // Gives null for an unknown name or a different type. Only visible() allows for that; the
    // other helpers use the result straight away, so their widgets have to exist.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return sheet->findChild<T*>(name);
    }
    // isVisibleTo() asks whether the widget is hidden within the sheet, whatever the state of the
    // window itself. A missing widget counts as not visible.
    bool visible(const QString& name) const { return find(name) && find(name)->isVisibleTo(sheet.get()); }
    QString text(const QString& name) const { return find<FittedLabel>(name)->text(); }
    void chooseLayout(const QString& name)
    {
        auto* scene = find<QComboBox>(QStringLiteral("desk-session-scene"));
        const int index = scene->findText(name);
        // A fatal check leaves only this helper, not the calling test, and needs a function
        // returning void.
        ASSERT_GE(index, 0);
        scene->setCurrentIndex(index);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(),
        // so the signal is sent by hand.
        emit scene->activated(index);
        settle();
    }
    qint64 dial() const { return find<DeskSessionDial>(QStringLiteral("desk-session-dial"))->minutes(); }
    std::optional<int> segment() const
    {
        return find<SegmentedControl>(QStringLiteral("desk-session-duration"))->selected();
    }
    // Fits the sheet to its present content before grabbing it, and saves the picture under the
    // given name as well as returning it.
    QImage render(const QString& name)
    {
        sheet->adjustSize();
        settle();
        QImage image = sheet->grab().toImage();
        image.save(renderPath(name));
        return image;
    }

    std::unique_ptr<DeskSessionSheet> sheet;
    std::vector<QString> managed;
};

TEST_F(SessionSheet, TheLayoutsRecipeShowsAndEachControlStoresItWhole)
{
    installDesk();
    open();
    EXPECT_EQ(sheet->width(), 448);
    // No layout is selected on the panel yet, and the sheet then begins with "work".
    EXPECT_EQ(sheet->selected(), QStringLiteral("work"));
    EXPECT_EQ(dial(), 25);
    EXPECT_EQ(segment(), 1);
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("desk-session-awake"))->isChecked());
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("desk-session-open-apps"))->isChecked());

    chooseLayout(QStringLiteral("Music"));
    EXPECT_EQ(dial(), 50);
    EXPECT_EQ(segment(), 2);
    find<QCheckBox>(QStringLiteral("desk-session-awake"))->click();
    settle();
    // Only the last field was clicked, yet the 50 minutes and the unticked apps box are stored
    // along with it.
    EXPECT_EQ(model->deskSessions().recipes().at(QStringLiteral("music")), (DeskSessionRecipe{50, false, true}));

    find<SegmentedControl>(QStringLiteral("desk-session-duration"))->choose(4);
    settle();
    EXPECT_EQ(dial(), 120);
    // A new sheet has no old widget state to show, so the 120 minutes and the tick found
    // afterwards must come from the stored recipe.
    sheet.reset();
    panel->layouts().selectPreset(QStringLiteral("music"));
    open();
    EXPECT_EQ(sheet->selected(), QStringLiteral("music"));
    EXPECT_EQ(dial(), 120);
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("desk-session-awake"))->isChecked());
}

TEST_F(SessionSheet, TheAppsRowListsTheLayoutsShortcutsAndEditsThem)
{
    const std::map<QString, std::vector<AppShortcut>> shortcuts{{QStringLiteral("music"),
        {{QStringLiteral("alpha.desktop"), QStringLiteral("Alpha")},
            {QStringLiteral("beta.desktop"), QStringLiteral("Beta")}}}};
    // Stored before installDesk(), so the shortcuts are there when the desk starts. Only "music"
    // has any, which leaves the row for "work" empty.
    defaults->setData(DeskShortcuts::key, encode(shortcuts));
    installDesk();
    open();
    EXPECT_EQ(text(QStringLiteral("desk-session-apps")), QStringLiteral("No apps assigned to this layout."));
    chooseLayout(QStringLiteral("Music"));
    EXPECT_EQ(text(QStringLiteral("desk-session-apps")), QStringLiteral("Alpha · Beta"));
    find<QAbstractButton>(QStringLiteral("desk-session-edit-apps"))->click();
    // The callback gets the layout's id, not the name shown in the list.
    EXPECT_EQ(managed, std::vector<QString>{QStringLiteral("music")});
}

TEST_F(SessionSheet, TheRunningCardFollowsWhateverRunsAndHoldsTheStartButton)
{
    installDesk();
    open();
    EXPECT_FALSE(visible(QStringLiteral("desk-session-running")));
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("desk-session-start"))->isEnabled());

    // Started on the focus cycle and not through the sheet, so the card has to notice a run it did
    // not begin.
    ASSERT_TRUE(model->focusCycle().startTimer(10));
    advance(1);
    ASSERT_TRUE(visible(QStringLiteral("desk-session-running")));
    EXPECT_EQ(text(QStringLiteral("desk-session-running-title")), QStringLiteral("Timer"));
    // The expected time is formatted from the timer's own deadline with the current calendar, so
    // the check holds in any locale.
    EXPECT_EQ(text(QStringLiteral("desk-session-running-subtitle")),
        QStringLiteral("Ends at ")
            + TileDates::format(*model->focusCycle().progress()->deadline, "jmm", CalendarContext::current()));
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("desk-session-start"))->isEnabled());
    model->focusCycle().pause();
    advance(1);
    // A paused timer has no fixed end, so the time gives way to this word.
    EXPECT_EQ(text(QStringLiteral("desk-session-running-subtitle")), QStringLiteral("Paused"));
    model->endFocus();
    advance(1);
    EXPECT_FALSE(visible(QStringLiteral("desk-session-running")));
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("desk-session-start"))->isEnabled());
}

TEST_F(SessionSheet, StartingShowsTheSessionAndARefusedHoldsNotice)
{
    installDesk();
    // Must be set before the start, because that is when the hold is asked for. The recipe saved
    // next wants the computer kept awake, so the refusal has something to act on.
    assertions.setRefuses(true);
    model->deskSessions().save(DeskSessionRecipe{90, false, true}, QStringLiteral("work"));
    open();
    find<QAbstractButton>(QStringLiteral("desk-session-start"))->click();
    settle();
    EXPECT_EQ(panel->layouts().presets().selectedID, QStringLiteral("work"));
    EXPECT_TRUE(visible(QStringLiteral("desk-session-running")));
    EXPECT_EQ(text(QStringLiteral("desk-session-running-title")), QStringLiteral("Work"));
    ASSERT_TRUE(visible(QStringLiteral("desk-session-notice")));
    EXPECT_EQ(text(QStringLiteral("desk-session-notice")),
        QStringLiteral("The desktop couldn’t keep this computer awake. Your session timer is running."));
    // The refused hold costs only the notice; the timer runs on regardless.
    EXPECT_TRUE(model->focusCycle().progress());
    for (const bool dark : {false, true}) {
        for (const VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
            model->setFinish(finish);
            ViewEnvironment::find(sheet.get())->setExplicitScheme(dark ? ColorScheme::dark : ColorScheme::light);
            const QImage image =
                render(QStringLiteral("desk-session-sheet-%1-%2").arg(rawText(finish), dark ? "dark" : "light"));
            EXPECT_EQ(image.width(), 448);
            // A pixel close to the corner shows the bare background. The expected colour depends
            // on the scheme alone, so both finishes must give the same one.
            EXPECT_EQ(
                image.pixelColor(2, 2).rgb(), Finish::surface(dark ? ColorScheme::dark : ColorScheme::light).rgb());
            // The switches' labels take the scheme's ink, not the style's.
            const QColor ink = Finish::text(dark ? ColorScheme::dark : ColorScheme::light);
            for (const char* name : {"desk-session-awake", "desk-session-open-apps"})
                EXPECT_EQ(find<QCheckBox>(QString::fromUtf8(name))->palette().color(QPalette::WindowText), ink)
                    << name << (dark ? " dark" : " light");
        }
    }
}

} // namespace
} // namespace vesk::test
