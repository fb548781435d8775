// The automatic-layouts card and its banner over the real panel, rendered offscreen.
#include "app/desk/AccentSymbol.h"
#include "app/desk/SmartLayoutNoticeView.h"
#include "app/desk/SmartLayoutSettings.h"
#include "app/desk/SmartLayoutsView.h"
#include "app/focus/FocusCycleController.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/ViewEnvironment.h"

#include "tests/desk/DeskFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QToolButton>

namespace vesk::test {
namespace {

using Rule = SmartLayoutSettings::Rule;

// Tests using this fixture call installDesk first and then makeView, which builds the card on the
// model and panel of the base fixture. The helpers look up widgets in the card by object name, so
// a renamed widget shows up here as a missing one.
class SmartCard : public DeskFixture {
protected:
    // The view was built on the model and panel of the base fixture, so it goes before the base is
    // torn down.
    ~SmartCard() override { view.reset(); }

    // The old view is destroyed before the new one is built, so two never exist over the same
    // panel. References and widget pointers from an earlier call are invalid afterwards.
    SmartLayoutsView& makeView()
    {
        view.reset();
        view = std::make_unique<SmartLayoutsView>(*model, *panel);
        ViewEnvironment::install(*view);
        view->resize(560, view->sizeHint().height());
        view->show();
        settle();
        return *view;
    }

    // Searches at any depth and gives null when no child has both the name and the type.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }
    // Tells whether the widget would show if the view did, so a hidden parent in between counts as
    // well. A missing widget gives false, so an expected false does not prove that the widget
    // exists.
    bool visible(const QString& name) const
    {
        const QWidget* widget = find(name);
        return widget && widget->isVisibleTo(view.get());
    }
    QComboBox* picker(const QString& name) const { return find<QComboBox>(name); }
    QStringList options(const QString& name) const
    {
        QStringList out;
        for (int i = 0; i < picker(name)->count(); ++i)
            out << picker(name)->itemText(i);
        return out;
    }
    // Qt sends activated when a user chooses an item, not when code sets the index, so it is
    // emitted by hand. A failed assertion leaves this helper alone; the calling test goes on.
    void pick(const QString& name, const QString& option)
    {
        QComboBox* box = picker(name);
        const int index = box->findText(option);
        ASSERT_GE(index, 0) << option.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        settle();
    }
    // The title of the audio row.
    QString audioTitle() const
    {
        return picker(QStringLiteral("output-layout-rule"))
            ->parentWidget()
            ->findChildren<FittedLabel*>()
            .front()
            ->text();
    }
    // heightForWidth is -1 for a widget whose height does not depend on its width; the size hint
    // is used then. The image is saved under the given name and also returned for pixel checks.
    QImage render(const QString& name)
    {
        view->resize(560, view->heightForWidth(560) > 0 ? view->heightForWidth(560) : view->sizeHint().height());
        settle();
        QImage image = view->grab().toImage();
        image.save(renderPath(name));
        return image;
    }

    std::unique_ptr<SmartLayoutsView> view;
};

// The choices before any layout of the user's own is saved. None is the entry that clears a rule.
const QStringList everyLayout{"None", "Music", "Work", "Laptop"};

TEST_F(SmartCard, TheSwitchShowsTheRulesAndEachPickerWritesItsRule)
{
    installDesk();
    makeView();
    // While the rules are off, their rows and the overlap text are hidden and a note stands in
    // their place. The memory group can be seen but is closed, so its checkbox is hidden.
    EXPECT_FALSE(visible(QStringLiteral("smart-rule-focus")));
    EXPECT_TRUE(visible(QStringLiteral("smart-layouts-off-note")));
    EXPECT_FALSE(visible(QStringLiteral("smart-layouts-overlap")));
    EXPECT_TRUE(visible(QStringLiteral("smart-layouts-memory")));
    EXPECT_FALSE(visible(QStringLiteral("scene-remember-desktop")));
    EXPECT_FALSE(visible(QStringLiteral("smart-layout-notice")));

    QSignalSpy stored(&panel->smartLayouts(), &SmartLayoutSettings::preferencesChanged);
    find<QCheckBox>(QStringLiteral("smart-layouts-enabled"))->click();
    settle();
    EXPECT_EQ(stored.count(), 1);
    EXPECT_TRUE(panel->smartLayouts().preferences().enabled);
    // The audio picker is the exception among the four: this test adds no output, so there is
    // nothing to assign a layout to.
    for (const char* row : {"smart-rule-focus", "smart-rule-display", "output-layout-rule", "smart-rule-battery"})
        EXPECT_EQ(visible(QString::fromLatin1(row)), QLatin1String(row) != QLatin1String("output-layout-rule")) << row;
    EXPECT_TRUE(visible(QStringLiteral("smart-layouts-overlap")));
    EXPECT_FALSE(visible(QStringLiteral("smart-layouts-off-note")));
    EXPECT_EQ(picker(QStringLiteral("smart-rule-focus"))->width(), 170);
    EXPECT_EQ(options(QStringLiteral("smart-rule-battery")), everyLayout);

    pick(QStringLiteral("smart-rule-focus"), QStringLiteral("Work"));
    pick(QStringLiteral("smart-rule-display"), QStringLiteral("Music"));
    pick(QStringLiteral("smart-rule-battery"), QStringLiteral("Laptop"));
    // The pickers show titles, but the rules store ids: Work becomes "work".
    EXPECT_EQ(panel->smartLayouts().preferences(), (SmartLayoutPreferences{true, "work", "music", "laptop"}));
    pick(QStringLiteral("smart-rule-focus"), QStringLiteral("None"));
    EXPECT_EQ(panel->smartLayouts().preferences().focus, std::nullopt);

    // A layout saved elsewhere joins every picker; a rule set elsewhere shows.
    panel->layouts().saveModulesAsPreset(QStringLiteral("Deep Work"), {Module::timer});
    // The new layout is the sole custom one, so the front entry is it. Its id is read back because
    // the picker shows its title.
    const QString deep = panel->layouts().presets().custom.front().id;
    panel->smartLayouts().assign(deep, Rule::focus);
    // The pickers are compared after pending events have run, since the change came from outside
    // the view.
    settle();
    EXPECT_EQ(
        options(QStringLiteral("smart-rule-focus")), (QStringList{"None", "Music", "Work", "Laptop", "Deep Work"}));
    EXPECT_EQ(picker(QStringLiteral("smart-rule-focus"))->currentText(), QStringLiteral("Deep Work"));

    find<QCheckBox>(QStringLiteral("smart-layouts-enabled"))->click();
    settle();
    EXPECT_FALSE(visible(QStringLiteral("smart-rule-focus")));
    EXPECT_EQ(panel->smartLayouts().preferences().focus, deep) << "turning off keeps the rules";
}

TEST_F(SmartCard, TheAudioRowFollowsTheOutputByItsUID)
{
    const auto studio = addOutput(QStringLiteral("Studio Speakers"));
    // A second output of the same name, told apart by its uid.
    const auto twin = audio.addDevice(QStringLiteral("studio-speakers-usb"), QStringLiteral("Studio Speakers"));
    installDesk();
    model->startObservingAudioOutput();
    settle();
    // The rows are hidden while the rules are off, so they are turned on before the view is built.
    panel->smartLayouts().setEnabled(true);
    makeView();
    // Kept before the switch, because the device of the model changes below.
    const QString studioUID = model->audio().device()->uid;
    EXPECT_EQ(audioTitle(), QStringLiteral("With Studio Speakers"));
    EXPECT_EQ(
        picker(QStringLiteral("output-layout-rule"))->accessibleName(), QStringLiteral("Layout for Studio Speakers"));
    pick(QStringLiteral("output-layout-rule"), QStringLiteral("Work"));
    EXPECT_EQ(panel->layouts().outputLayouts().preset(studioUID, panel->layouts().presets()), QStringLiteral("work"));

    switchDefault(twin);
    settle();
    // Without two different uids the checks that follow would prove nothing.
    ASSERT_NE(model->audio().device()->uid, studioUID);
    // The title is the same because the names are. The picker falls back to None, since Work was
    // assigned to the uid of the first output.
    EXPECT_EQ(audioTitle(), QStringLiteral("With Studio Speakers"));
    EXPECT_EQ(picker(QStringLiteral("output-layout-rule"))->currentText(), QStringLiteral("None"));
    pick(QStringLiteral("output-layout-rule"), QStringLiteral("Music"));
    // Music went to the twin and the first output keeps Work.
    EXPECT_EQ(panel->layouts().outputLayouts().preset(studioUID, panel->layouts().presets()), QStringLiteral("work"));
    pick(QStringLiteral("output-layout-rule"), QStringLiteral("None"));
    // Choosing None removes the assignment for this output, so the lookup finds nothing.
    EXPECT_EQ(panel->layouts().outputLayouts().preset(model->audio().device()->uid, panel->layouts().presets()),
        std::nullopt);
    (void)studio;
}

TEST_F(SmartCard, WithoutAnOutputTheAudioRowSaysHowToGetOne)
{
    installDesk();
    panel->smartLayouts().setEnabled(true);
    makeView();
    // A general title takes the place of the output's name, and the picker is hidden because it
    // would have no output to write to.
    EXPECT_EQ(audioTitle(), QStringLiteral("Audio output"));
    EXPECT_FALSE(visible(QStringLiteral("output-layout-rule")));
}

TEST_F(SmartCard, TheBannerOffersUndoThenResumeUntilDismissed)
{
    installDesk();
    panel->smartLayouts().assign(QStringLiteral("work"), Rule::focus);
    panel->smartLayouts().setEnabled(true);
    makeView();
    // A running focus session makes the focus rule hold. Its end is 1500 s ahead, so it is set to
    // go on while the banner is tested.
    ASSERT_TRUE(model->focusCycle().startSingle(clock.now().adding(1500)));
    // The rules are reviewed after a delay, so the clock has to pass it before the banner can
    // appear.
    advance(NotchSmartLayouts::reviewDelay);
    ASSERT_TRUE(visible(QStringLiteral("smart-layout-notice")));
    EXPECT_EQ(find<FittedLabel>(QStringLiteral("smart-layout-notice-title"))->text(),
        QStringLiteral("Work applied automatically"));
    EXPECT_TRUE(visible(QStringLiteral("smart-layout-undo")));
    EXPECT_FALSE(visible(QStringLiteral("smart-layout-resume")));
    // Two schemes with two finishes give four saved images. Each is rendered before the colours
    // are read, because rendering also lets the change of finish and scheme settle.
    for (const bool dark : {false, true}) {
        for (const VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
            model->setFinish(finish);
            ViewEnvironment::find(view.get())->setExplicitScheme(dark ? ColorScheme::dark : ColorScheme::light);
            const QImage image =
                render(QStringLiteral("smart-layouts-card-%1-%2").arg(rawText(finish), dark ? "dark" : "light"));
            // Inside the border the card is the scheme's surface.
            EXPECT_EQ(image.pixelColor(image.width() / 2, 3).rgb(),
                Finish::surface(dark ? ColorScheme::dark : ColorScheme::light).rgb());
            auto* sparkle =
                find<SmartLayoutNoticeView>(QStringLiteral("smart-layout-notice"))->findChild<AccentSymbol*>();
            // The symbol follows both finish and scheme, while the surface above is checked
            // against the scheme alone.
            EXPECT_EQ(sparkle->tint(), accent(finish, dark ? ColorScheme::dark : ColorScheme::light));
        }
    }

    find<QAbstractButton>(QStringLiteral("smart-layout-undo"))->click();
    // Undo changes the banner's title and swaps its button for Resume. Resuming removes that
    // button but leaves the banner up, and it takes Dismiss to close it.
    settle();
    EXPECT_EQ(find<FittedLabel>(QStringLiteral("smart-layout-notice-title"))->text(),
        QStringLiteral("Previous desk restored"));
    EXPECT_FALSE(visible(QStringLiteral("smart-layout-undo")));
    EXPECT_TRUE(visible(QStringLiteral("smart-layout-resume")));
    find<QAbstractButton>(QStringLiteral("smart-layout-resume"))->click();
    settle();
    EXPECT_FALSE(visible(QStringLiteral("smart-layout-resume")));
    EXPECT_TRUE(visible(QStringLiteral("smart-layout-notice")));
    find<QAbstractButton>(QStringLiteral("smart-layout-dismiss"))->click();
    settle();
    EXPECT_FALSE(visible(QStringLiteral("smart-layout-notice")));
}

TEST_F(SmartCard, RememberingTakesManualControlFirstAndTheGroupStartsClosed)
{
    installDesk();
    panel->smartLayouts().assign(QStringLiteral("work"), Rule::focus);
    panel->smartLayouts().setEnabled(true);
    ASSERT_TRUE(model->focusCycle().startSingle(clock.now().adding(1500)));
    advance(NotchSmartLayouts::reviewDelay);
    // Makes sure an automatic layout is in effect; otherwise the check after the click would pass
    // without any change.
    ASSERT_TRUE(panel->canUndoSmartLayout());
    makeView();
    // The checkbox is inside the closed group, which has to be opened first.
    find<QToolButton>(QStringLiteral("smart-layouts-memory"))->click();
    settle();
    ASSERT_TRUE(visible(QStringLiteral("scene-remember-desktop")));
    // Read before the click, so the test expects the opposite of whatever the setting was and does
    // not depend on its default.
    const bool remembered = panel->deskScenes().remembersDesktop();
    find<QCheckBox>(QStringLiteral("scene-remember-desktop"))->click();
    settle();
    // Clicking the checkbox has ended the automatic layout, so there is nothing left to undo.
    EXPECT_FALSE(panel->canUndoSmartLayout());
    EXPECT_EQ(panel->deskScenes().remembersDesktop(), !remembered);
    render(QStringLiteral("smart-layouts-card-memory-open"));

    // Whether the group is open belongs to the view: a new one starts closed although the last one
    // was open.
    makeView();
    EXPECT_FALSE(view->advanced());
    EXPECT_FALSE(visible(QStringLiteral("scene-remember-desktop")));
}

} // namespace
} // namespace vesk::test
