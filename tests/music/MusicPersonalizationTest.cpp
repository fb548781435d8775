// The music personalization view over real panel services and the desktop player's controller:
// what a new view shows, the surface switch, the layout cards, the options per surface, the
// visualizer and its note, the spectrum's buttons and the size slider.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/music/MusicPersonalization.h"
#include "platform/screens/SimulatedScreens.h"

#include "shared/design/FittedLabel.h"
#include "tests/music/FrameFile.h"
#include "tests/panel/MusicFixture.h"
#include "tests/shared/design/ViewRender.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTest>

namespace vesk::test {
namespace {

using Layout = DesktopMusicLayout;
using State = MusicSpectrum::State;

// Joins the view to a real controller and real services, so a click can be followed down to the
// stored value. Tests act through child widgets found by object name or text, and watch edits to
// see when the view is about to write.
class PersonalizationTest : public ::testing::Test, protected MusicFixture {
protected:
    PersonalizationTest()
    {
        screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()});
        // The hook records the player's state at the moment it is called, not after the change.
        // That is how the tests can tell whether the view calls it before writing or after.
        view = new MusicPersonalization(
            services(), player, clock,
            [this] {
                edits.push_back({player.layout(), player.scale()});
            },
            &host.window);
        view->resize(640, 700);
        host.window.resize(640, 700);
        host.window.show();
    }

    PanelServices& services() { return *program.services; }
    template <typename T = QAbstractButton>
    T& control(const QString& name) const
    {
        auto* found = view->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return *found;
    }
    // isVisibleTo() asks whether the widget would be visible if the view were, so a hidden parent
    // between the two counts as hidden.
    bool shown(const QWidget& widget) const { return widget.isVisibleTo(view); }
    // Hidden labels with the same text are skipped, so a false result means that no visible label
    // carries it.
    bool showsText(const QString& text) const
    {
        for (const FittedLabel* label : view->findChildren<FittedLabel*>())
            if (label->text() == text && shown(*label))
                return true;
        return false;
    }
    // Qt button texts write a literal ampersand as "&&", so it is folded back before comparing and
    // tests can use the text as displayed. The first match is returned even when hidden, and null
    // when there is none.
    QAbstractButton* button(const QString& text) const
    {
        for (auto* b : view->findChildren<QAbstractButton*>())
            if (QString(b->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == text)
                return b;
        return nullptr;
    }
    // The button toggles, so clicking it while the options are open would close them.
    void openFineTune()
    {
        if (!view->advanced())
            control(QStringLiteral("music-fine-tune")).click();
    }
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex(), so the
    // signal is emitted directly. This does not move the current index: a test that reads
    // currentText() afterwards checks that the view did it.
    void chooseVisualizer(MusicSignalStyle style)
    {
        auto& picker = control<QComboBox>(QStringLiteral("music-visualizer"));
        emit picker.activated(picker.findData(int(style)));
    }

    struct Edit {
        Layout layout; // the player's layout when the hook ran
        double scale;
    };

    MusicProgram program{clock, players, workspace, store, false, QStringLiteral("program")};
    platform::screens::SimulatedScreens screens{*program.defaults};
    DesktopMusicController player{{store, clock, *program.defaults, screens, nullptr, &workspace, false, [] {},
        QStringLiteral("42"), QStringLiteral("/nowhere"), 4242}};
    // Members are destroyed in reverse order. The window owns the view, so it has to stay below
    // the controller and the program: the view then goes before the objects it was built on.
    Host host{VeskFinish::graphite, ColorScheme::dark};
    std::vector<Edit> edits;
    MusicPersonalization* view = nullptr;
};

TEST_F(PersonalizationTest, ANewViewShowsTheDesktopCardsAndSwitchingToTheNotchStoresNothing)
{
    // Rendered before anything is measured, so that the cards have their positions and widths.
    render(*view, QStringLiteral("music-personalization"), Qt::black, 1);
    EXPECT_EQ(view->surface(), MusicSurface::desktop);
    EXPECT_TRUE(control(QStringLiteral("music-customize-desktop")).isChecked());
    EXPECT_FALSE(control(QStringLiteral("music-customize-notch")).isChecked());
    const auto& studio = control(QStringLiteral("music-style-horizontal"));
    const auto& sleeve = control(QStringLiteral("music-style-sleeve"));
    const auto& mini = control(QStringLiteral("music-style-vertical"));
    // Positions are mapped to the view, which keeps the comparison valid whatever containers the
    // cards sit in.
    EXPECT_LT(studio.mapTo(view, QPoint()).x(), sleeve.mapTo(view, QPoint()).x());
    EXPECT_LT(sleeve.mapTo(view, QPoint()).x(), mini.mapTo(view, QPoint()).x());
    EXPECT_EQ(studio.width(), mini.width()) << "the cards share the row";
    EXPECT_FALSE(view->advanced());
    EXPECT_EQ(control(QStringLiteral("music-fine-tune")).accessibleDescription(), QStringLiteral("Collapsed"));
    EXPECT_FALSE(shown(control<QSlider>(QStringLiteral("music-player-size"))));
    EXPECT_TRUE(showsText(detail(player.layout())));

    control(QStringLiteral("music-customize-notch")).click();
    EXPECT_EQ(view->surface(), MusicSurface::notch);
    EXPECT_TRUE(control(QStringLiteral("music-customize-notch")).isChecked());
    EXPECT_FALSE(shown(studio));
    EXPECT_FALSE(shown(control<QCheckBox>(QStringLiteral("music-show-on-desktop"))));
    EXPECT_FALSE(showsText(detail(player.layout())));
    EXPECT_TRUE(showsText(MusicPersonalization::notchText));
    // Choosing a surface changes what is being edited and is no edit in itself: the hook stays
    // silent and the store holds neither key.
    EXPECT_TRUE(edits.empty());
    EXPECT_FALSE(store.read<MusicAppearance>(DesktopMusicStore::Key::artwork));
    EXPECT_FALSE(store.read<Layout>(DesktopMusicStore::Key::layout));
}

TEST_F(PersonalizationTest, EveryCardCallsTheHookBeforeTheLayoutIsSetEvenTheCurrentOne)
{
    const Layout first = player.layout();
    // Clicking the card that is already selected still counts as a choice: the hook runs once and
    // the layout stays the same.
    control(QStringLiteral("music-style-") + rawText(first)).click();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(player.layout(), first);

    // A real click on the card's preview reaches the card.
    auto& sleeve = control(QStringLiteral("music-style-sleeve"));
    QTest::mouseClick(&sleeve, Qt::LeftButton, {}, QPoint(sleeve.width() / 2, 40));
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits.back().layout, first) << "the hook runs before the write";
    EXPECT_EQ(player.layout(), Layout::sleeve);
    EXPECT_EQ(store.read<Layout>(DesktopMusicStore::Key::layout), Layout::sleeve);
    EXPECT_TRUE(showsText(detail(Layout::sleeve)));

    // The check box goes through the same hook as the cards, which makes this the third edit.
    auto& onDesktop = control<QCheckBox>(QStringLiteral("music-show-on-desktop"));
    onDesktop.click();
    EXPECT_EQ(edits.size(), 3u);
    EXPECT_TRUE(player.enabled());
    EXPECT_TRUE(onDesktop.isChecked());
}

TEST_F(PersonalizationTest, TheOptionsFollowTheSurfaceAndTheSleeveLayoutHidesTheArtworkStyle)
{
    struct Case {
        MusicSurface surface;
        Layout layout;
        bool size, artwork;
    };
    // The size belongs to the desktop alone. The artwork options disappear for just one
    // combination, the sleeve layout on the desktop; on the notch the same layout leaves them
    // visible, because it does not govern that surface.
    const std::vector<Case> cases{
        {MusicSurface::desktop, Layout::horizontal, true, true},
        {MusicSurface::desktop, Layout::sleeve, true, false},
        {MusicSurface::notch, Layout::sleeve, false, true},
        {MusicSurface::notch, Layout::vertical, false, true},
    };
    openFineTune();
    EXPECT_EQ(control(QStringLiteral("music-fine-tune")).accessibleDescription(), QStringLiteral("Expanded"));
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(rawText(c.surface), rawText(c.layout)).toStdString());
        // Set on the controller directly, past the view and its hook, so that edits can still be
        // empty after the loop.
        player.setLayout(c.layout);
        control(QStringLiteral("music-customize-") + rawText(c.surface)).click();
        EXPECT_EQ(shown(control<QSlider>(QStringLiteral("music-player-size"))), c.size);
        EXPECT_EQ(shown(*button(QStringLiteral("Full Cover"))), c.artwork);
        EXPECT_EQ(shown(*button(QStringLiteral("Moving artwork"))), c.artwork);
        EXPECT_TRUE(shown(*button(QStringLiteral("Show shuffle & repeat"))));
        EXPECT_TRUE(shown(control<QComboBox>(QStringLiteral("music-visualizer"))));
    }
    EXPECT_TRUE(edits.empty()) << "switching and opening store nothing";

    render(*view, QStringLiteral("music-personalization-fine-tune"), Qt::black, 1);
    // The last case left the notch selected, so both clicks must change that surface's appearance
    // and leave the desktop's at its defaults.
    button(QStringLiteral("Vinyl"))->click();
    button(QStringLiteral("Moving artwork"))->click();
    const auto notch = services().musicAppearance(MusicSurface::notch);
    EXPECT_EQ(notch.style, MusicArtworkStyle::vinyl);
    EXPECT_TRUE(notch.movesArtwork);
    EXPECT_EQ(services().musicAppearance(MusicSurface::desktop), MusicAppearance()) << "the other surface";
    EXPECT_EQ(edits.size(), 2u);
}

TEST_F(PersonalizationTest, TheVisualizerStoresItsChoiceAndShowsItsNote)
{
    struct Case {
        MusicSurface surface;
        MusicSignalStyle choice;
        bool showsWaveform;
        MusicSignalStyle stored;
        QString note;
    };
    // Off is not stored as a style: it clears showsWaveform while the style reads motion. It also
    // expects neither note. The other choices turn the waveform on and show the note for their own
    // style.
    const std::vector<Case> cases{
        {MusicSurface::desktop, MusicSignalStyle::off, false, MusicSignalStyle::motion, QString()},
        {MusicSurface::desktop, MusicSignalStyle::spectrum, true, MusicSignalStyle::spectrum,
            MusicPersonalization::spectrumNote},
        {MusicSurface::notch, MusicSignalStyle::spectrum, true, MusicSignalStyle::spectrum,
            MusicPersonalization::spectrumNote},
        {MusicSurface::notch, MusicSignalStyle::motion, true, MusicSignalStyle::motion,
            MusicPersonalization::motionNote},
    };
    openFineTune();
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(rawText(c.surface), rawText(c.choice)).toStdString());
        control(QStringLiteral("music-customize-") + rawText(c.surface)).click();
        // Taken after the surface switch, so the check is that one choice runs the hook exactly
        // once.
        const auto edited = edits.size();
        chooseVisualizer(c.choice);
        EXPECT_EQ(edits.size(), edited + 1);
        const auto stored = services().musicAppearance(c.surface);
        EXPECT_EQ(stored.showsWaveform, c.showsWaveform);
        EXPECT_EQ(stored.signalStyle, c.stored);
        EXPECT_EQ(control<QComboBox>(QStringLiteral("music-visualizer")).currentText(), Music::title(c.choice));
        for (const QString& note : {MusicPersonalization::spectrumNote, MusicPersonalization::motionNote})
            EXPECT_EQ(showsText(note), note == c.note);
    }
}

TEST_F(PersonalizationTest, TheSpectrumsButtonsShowOnlyWhileItIsQuietOrUnavailable)
{
    runPlayer();
    openFineTune();
    chooseVisualizer(MusicSignalStyle::spectrum);
    auto& spectrum = services().spectrum();
    FrameFile file{*VeskSnapshot::sibling(QStringLiteral("music-spectrum.frame"))};
    // Looks the button up again on each call, so the checks never rely on a pointer from before a
    // state change.
    const auto retry = [this] { return button(QStringLiteral("Try spectrum again")); };
    ASSERT_TRUE(retry());
    EXPECT_FALSE(button(QStringLiteral("Audio privacy settings"))) << "no permission to open";
    EXPECT_EQ(spectrum.state(), State::idle);
    EXPECT_FALSE(shown(*retry()));

    // The other program publishes; this one copies its state.
    const auto publishFor = [&](int ticks, qint32 code, float level) {
        for (int i = 0; i < ticks; ++i) {
            file.publish(otherLiveProcess(), playerPid, clock.uptime() + 0.04, code, level);
            clock.advance(0.05);
            program.executor.drain();
        }
    };
    spectrum.observe(QUuid::createUuid(), true, services().musicSource());
    struct Case {
        qint32 code;
        float level;
        int ticks;
        State state;
    };
    // The order matters, as each row starts from the state the one before left. Listening is
    // repeated to show recovery from unavailable and to give quiet its starting point. 205 ticks
    // of 0.05 seconds make 10.25 seconds, just past the ten-second limit, at a level of 0.01 that
    // does not count as audible.
    const std::vector<Case> cases{
        {1, 0, 2, State::starting}, {2, 0.5f, 2, State::listening}, {3, 0, 2, State::unavailable},
        {2, 0.5f, 2, State::listening}, {2, 0.01f, 205, State::quiet}, // ten seconds without an audible level
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        publishFor(c.ticks, c.code, c.level);
        ASSERT_EQ(spectrum.state(), c.state);
        EXPECT_TRUE(showsText(MusicPersonalization::spectrumNote));
        EXPECT_EQ(shown(*retry()), c.state == State::quiet || c.state == State::unavailable);
    }
    const auto edited = edits.size();
    // Trying again returns the spectrum to idle, which hides the button that was just clicked. It
    // changes no setting, so the hook must not run.
    retry()->click();
    EXPECT_EQ(spectrum.state(), State::idle);
    EXPECT_FALSE(shown(*retry()));
    EXPECT_EQ(edits.size(), edited) << "the buttons store nothing";
}

TEST_F(PersonalizationTest, EverySizeTheSliderReportsIsSetAfterTheHookAndReadAsALocalePercent)
{
    openFineTune();
    auto& slider = control<QSlider>(QStringLiteral("music-player-size"));
    // The slider works in whole steps of 5 percent from 80 percent, so step 7 means 0.8 + 0.05 * 7
    // = 1.15.
    EXPECT_EQ(slider.value(), MusicPersonalization::scaleStep(player.scale()));
    const std::vector<std::pair<int, QString>> steps{{0, QStringLiteral("80%")}, {1, QStringLiteral("85%")},
        {7, QStringLiteral("115%")}, {8, QStringLiteral("120%")}};
    for (const auto& [step, percent] : steps) {
        const double before = player.scale();
        // QSlider reports a change only when the value differs. The count of edits after the loop
        // therefore also shows that every step really moved the slider.
        slider.setValue(step);
        ASSERT_FALSE(edits.empty());
        EXPECT_EQ(edits.back().scale, before) << "the hook runs before the write";
        // Compared with a tolerance because in doubles 0.8 + 0.05 * 8 comes out a hair above 1.2.
        // The stored value is checked below against 1.2 exactly.
        EXPECT_DOUBLE_EQ(player.scale(), 0.8 + 0.05 * step);
        EXPECT_TRUE(showsText(percent)) << percent.toStdString();
    }
    EXPECT_EQ(edits.size(), steps.size());
    EXPECT_EQ(store.read<double>(DesktopMusicStore::Key::scale), 1.2);

    // The default locale is global to the process, so it is put back at once, before a failing
    // check or another test can run under German. The label keeps the text made during setValue(),
    // with a no-break space before the sign. Moving from step 8 to 0 is what makes the view write
    // it anew.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    slider.setValue(0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(showsText(QStringLiteral("80\u00A0%")));
}

} // namespace
} // namespace vesk::test
