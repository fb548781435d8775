// The instrument face: what each module shows per family, the texts it adds, its buttons and
// link, and renders of every module in both schemes and finishes.
#include "app/intents/RefreshPerformanceWidget.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/intents/WidgetIntents.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "shared/design/FittedLabel.h"
#include "tests/widget/FaceRender.h"
#include "widget/FacePiece.h"
#include "widget/InstrumentFace.h"
#include "widget/SoundWidgetControls.h"
#include "widget/WidgetIntentButton.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::RenderingMode;
using platform::widgets::WidgetEnvironment;
using platform::widgets::WidgetFamily;
using Plan = InstrumentFace::Plan;
using Row = Plan::Row;
using Indicator = Plan::Indicator;
using Extra = Plan::Extra;

namespace {

// A fixed moment keeps the entries and the saved renders the same from run to run.
const Date now = Date::fromReference(757'000'000);

// Handed to each face as a function, not as a value. The fixed zone and locale make the expected
// time text independent of the machine's settings.
CalendarContext calendar()
{
    return CalendarContext::with(QTimeZone("America/Los_Angeles"), QLocale(QStringLiteral("en_US")));
}

// Returns a fresh entry by value, so a test can change its sound, sample or performance without
// touching the other tests. The tests dereference those members directly and so rely on the
// gallery filling them in.
VeskEntry gallery(Module module)
{
    return VeskEntry::gallery(module, VeskEntry::instruments(), now);
}

WidgetEnvironment environment(WidgetFamily family, ColorScheme scheme = ColorScheme::light)
{
    return WidgetEnvironment{family, scheme, RenderingMode::fullColor, true};
}

// Looks through all descendants by object name and type, and gives null when either does not
// match. The names used below are therefore a contract with the face: renaming a part there means
// renaming it here.
template <typename T>
T* child(const QWidget& face, const char* name)
{
    return face.findChild<T*>(QString::fromLatin1(name));
}

// Asks whether the part would be seen if the face were, so the face itself need not be on screen.
// A part that does not exist counts as not visible.
bool visible(const QWidget& face, const char* name)
{
    const QWidget* w = child<QWidget>(face, name);
    return w && w->isVisibleTo(&face);
}

} // namespace

// The plan is computed from the entry alone, without building a face, so this table can cover the
// choices cheaply; the next test checks that a face follows its plan.
TEST(InstrumentFace, EachModuleShowsItsPartsPerFamily)
{
    struct Case {
        Module module;
        WidgetFamily family;
        bool withSound;
        Plan expected;
    };
    using F = WidgetFamily;
    // Each plan gives the dial's width, whether a caption sits under the dial, whether there is a
    // text column, then the gauge, the extra line and the bottom row. In small, a dial with only a
    // caption below it is 79 wide and one that shares the space with a bottom row is 71. Medium
    // always has 96 and no bottom row; large always has 145 and one, so what medium shows in a
    // bottom row's place has to fit in the column as its extra.
    const Case cases[] = {
        {Module::audio, F::small, true, {71, false, false, Indicator::none, Extra::none, Row::controls}},
        {Module::audio, F::small, false, {71, false, false, Indicator::none, Extra::none, Row::footer}},
        {Module::audio, F::medium, true, {96, false, true, Indicator::none, Extra::controls, Row::none}},
        {Module::audio, F::medium, false, {96, false, true, Indicator::none, Extra::none, Row::none}},
        {Module::audio, F::large, true, {145, false, true, Indicator::none, Extra::outputStatus, Row::controls}},
        {Module::audio, F::large, false, {145, false, true, Indicator::none, Extra::notes, Row::footer}},
        {Module::power, F::small, true, {79, true, false, Indicator::none, Extra::none, Row::none}},
        {Module::power, F::medium, true, {96, false, true, Indicator::batteryStrip, Extra::firstNote, Row::none}},
        {Module::power, F::large, true, {145, false, true, Indicator::batteryStrip, Extra::notes, Row::footer}},
        {Module::network, F::small, true, {79, true, false, Indicator::none, Extra::none, Row::none}},
        {Module::network, F::medium, true, {96, false, true, Indicator::routeLabel, Extra::firstNote, Row::none}},
        {Module::network, F::large, true, {145, false, true, Indicator::routeLabel, Extra::notes, Row::footer}},
        {Module::storage, F::small, true, {79, true, false, Indicator::none, Extra::none, Row::none}},
        {Module::storage, F::medium, true, {96, false, true, Indicator::strip, Extra::firstNote, Row::none}},
        {Module::storage, F::large, true, {145, false, true, Indicator::strip, Extra::notes, Row::footer}},
        {Module::cpu, F::small, true, {71, false, false, Indicator::none, Extra::none, Row::timeAndRefresh}},
        {Module::cpu, F::medium, true, {96, false, true, Indicator::strip, Extra::timeAndRefresh, Row::none}},
        {Module::cpu, F::large, true, {145, false, true, Indicator::strip, Extra::notes, Row::timeAndRefresh}},
        {Module::gpu, F::small, true, {71, false, false, Indicator::none, Extra::none, Row::timeAndRefresh}},
        {Module::gpu, F::medium, true, {96, false, true, Indicator::pixels, Extra::timeAndRefresh, Row::none}},
        {Module::gpu, F::large, true, {145, false, true, Indicator::pixels, Extra::notes, Row::timeAndRefresh}},
        // The gallery's weather reads "—" without a fraction: no gauge.
        {Module::weather, F::small, true, {79, true, false, Indicator::none, Extra::none, Row::none}},
        {Module::weather, F::medium, true, {96, false, true, Indicator::none, Extra::none, Row::none}},
        {Module::weather, F::large, true, {145, false, true, Indicator::none, Extra::notes, Row::footer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawText(c.module).toStdString() + " " + rawText(c.family).toStdString()
            + (c.withSound ? "" : " without sound"));
        // The sound must be removed before the plan is made, since its absence is what turns the
        // small audio face's controls into the footer and the large one's output status into
        // notes.
        VeskEntry entry = gallery(c.module);
        if (!c.withSound)
            entry.sound.reset();
        EXPECT_EQ(InstrumentFace::plan(c.module, c.family, entry, entry.reading(c.module)), c.expected);
    }
    // A weather reading with a fraction gets the plain strip.
    VeskEntry weather = gallery(Module::weather);
    // The fraction of 0.4 is what brings the gauge; the value and detail texts have no part in
    // that choice.
    weather.sample->weather = InstrumentReading{QStringLiteral("12°"), QStringLiteral("Cloudy"), 0.4, {}};
    EXPECT_EQ(InstrumentFace::plan(Module::weather, F::medium, weather, weather.reading(Module::weather)).indicator,
        Indicator::strip);
    // A medium cpu reading with a note shows the note instead of the time row.
    VeskEntry cpu = gallery(Module::cpu);
    // The gallery's own cpu reading gets the time row in the table above. Medium has room for one
    // extra only, and a note takes precedence.
    cpu.performance->notes = {QStringLiteral("8 cores")};
    EXPECT_EQ(InstrumentFace::plan(Module::cpu, F::medium, cpu, *cpu.performance).extra, Extra::firstNote);
}

// Every block builds its own face and renders it first, because the texts and the visibility come
// from the entry and environment that rendering hands over. Parts are then found by object name.
TEST(InstrumentFace, ShowsTheTextsOfItsPlan)
{
    {
        SCOPED_TRACE("small power: the detail under the dial, nothing below");
        InstrumentFace face(Module::power, calendar);
        test::renderFace(face, gallery(Module::power), environment(WidgetFamily::small));
        EXPECT_TRUE(visible(face, "widget-caption"));
        EXPECT_EQ(child<FittedLabel>(face, "widget-caption")->text(), QStringLiteral("On battery"));
        EXPECT_EQ(child<FittedLabel>(face, "widget-caption")->style().size, 11);
        EXPECT_FALSE(visible(face, "widget-footer"));
        EXPECT_EQ(child<FacePiece>(face, "widget-dial")->width(), 79);
    }
    {
        SCOPED_TRACE("small network: the value under the dial");
        InstrumentFace face(Module::network, calendar);
        test::renderFace(face, gallery(Module::network), environment(WidgetFamily::small));
        // The caption is not the same field for each module: power puts its detail here, network
        // its value.
        EXPECT_EQ(child<FittedLabel>(face, "widget-caption")->text(), QStringLiteral("Connected"));
    }
    {
        SCOPED_TRACE("small audio without a sound state: the footer");
        InstrumentFace face(Module::audio, calendar);
        VeskEntry entry = gallery(Module::audio);
        entry.sound.reset();
        test::renderFace(face, entry, environment(WidgetFamily::small));
        EXPECT_FALSE(visible(face, "widget-sound-controls"));
        EXPECT_TRUE(visible(face, "widget-footer"));
        EXPECT_EQ(child<FittedLabel>(face, "widget-footer")->text(), QStringLiteral("Gallery preview"));
    }
    {
        SCOPED_TRACE("small audio with a sound state: the controls centred at the bottom");
        InstrumentFace face(Module::audio, calendar);
        test::renderFace(face, gallery(Module::audio), environment(WidgetFamily::small));
        ASSERT_TRUE(visible(face, "widget-sound-controls"));
        // A small face is 170 points wide, so its middle is at 85; the tolerance of 1 covers the
        // whole-number centre of a rectangle. The bottom limit is 170 less the margin of 16.
        const QRect controls = child<QWidget>(face, "widget-sound-controls")->geometry();
        EXPECT_NEAR(controls.center().x(), 85, 1);
        EXPECT_LE(controls.bottom(), 170 - 16);
        EXPECT_FALSE(visible(face, "widget-caption"));
        EXPECT_EQ(child<FacePiece>(face, "widget-dial")->width(), 71);
    }
    {
        SCOPED_TRACE("small and medium cpu in the gallery: Preview and the refresh button");
        // The two families place this pair differently, small in the bottom row and medium in the
        // text column, yet the same object names must find it in both.
        for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium}) {
            InstrumentFace face(Module::cpu, calendar);
            test::renderFace(face, gallery(Module::cpu), environment(family));
            EXPECT_EQ(child<FittedLabel>(face, "widget-time")->text(), QStringLiteral("Preview"));
            EXPECT_TRUE(visible(face, "widget-refresh"));
            EXPECT_EQ(
                child<WidgetIntentButton>(face, "widget-refresh")->accessibleName(), QStringLiteral("Refresh CPU"));
        }
    }
    {
        SCOPED_TRACE("a live cpu entry shows its time");
        InstrumentFace face(Module::cpu, calendar);
        VeskEntry entry = gallery(Module::cpu);
        // The gallery flag has to be cleared, or the label would read "Preview" whatever the date.
        // The date is made with the same calendar the face formats with, so 9:41 comes back as
        // 9:41 in any system time zone.
        entry.isGallery = false;
        entry.date = calendar().date(QDate(2025, 1, 2), QTime(9, 41));
        test::renderFace(face, entry, environment(WidgetFamily::large));
        // Some locale data puts a narrow no-break space before "AM". Turning it into a plain space
        // lets the comparison hold with either.
        EXPECT_EQ(
            child<FittedLabel>(face, "widget-time")->text().replace(QChar(0x202F), u' '), QStringLiteral("9:41 AM"));
    }
    {
        SCOPED_TRACE("large audio: the output status, the controls at the bottom");
        struct Status {
            std::optional<bool> muted;
            bool adjustable;
            const char* text;
        };
        // With an adjustable output the text depends on the mute state; the output with neither a
        // settable volume nor a known mute state reads as fixed.
        for (const Status& s : {Status{true, true, "Output muted"}, Status{false, true, "Output volume"},
                 Status{std::nullopt, false, "Fixed output"}}) {
            InstrumentFace face(Module::audio, calendar);
            VeskEntry entry = gallery(Module::audio);
            entry.sound->muted = s.muted;
            entry.sound->adjustable = s.adjustable;
            test::renderFace(face, entry, environment(WidgetFamily::large));
            EXPECT_EQ(child<FittedLabel>(face, "widget-output-status")->text(), QString::fromLatin1(s.text));
            EXPECT_TRUE(visible(face, "widget-output-status"));
            EXPECT_TRUE(visible(face, "widget-sound-controls"));
        }
    }
    {
        SCOPED_TRACE("large with three notes shows two");
        InstrumentFace face(Module::storage, calendar);
        VeskEntry entry = gallery(Module::storage);
        // The gallery's storage sample already has two notes, so this one is the first that must
        // be left out.
        entry.sample->storage.notes.push_back(QStringLiteral("Third note"));
        test::renderFace(face, entry, environment(WidgetFamily::large), QStringLiteral("widget-storage-three-notes"));
        EXPECT_EQ(child<FittedLabel>(face, "widget-note-1")->text(), QStringLiteral("Startup volume"));
        EXPECT_EQ(child<FittedLabel>(face, "widget-note-2")->text(), QStringLiteral("500 GB total"));
        EXPECT_TRUE(visible(face, "widget-note-2"));
        // The search includes hidden labels, so the count is of all that the face owns and not of
        // those in use. Adding a label to the face changes this number.
        EXPECT_EQ(face.findChildren<FittedLabel*>().size(), 8) << "no label was added for the third note";
        EXPECT_TRUE(visible(face, "widget-footer"));
        // Everything stays inside the widget's margins.
        for (const QWidget* w : face.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(&face)) {
                // The rectangle is the 364 by 382 face less its margins of 16, with one point of
                // slack on each side: it spans 15 to 348 across, where the content itself ends at
                // 347. Only direct children are checked, since a geometry is relative to the
                // parent.
                EXPECT_TRUE(QRect(15, 15, 364 - 30, 382 - 30).contains(w->geometry())) << w->objectName().toStdString();
            }
    }
    {
        SCOPED_TRACE("medium: no bottom row; the last line is the column's");
        InstrumentFace face(Module::power, calendar);
        test::renderFace(face, gallery(Module::power), environment(WidgetFamily::medium));
        EXPECT_FALSE(visible(face, "widget-footer"));
        EXPECT_TRUE(visible(face, "widget-note-1"));
        // Power has a note to show, but medium's extra is the first note alone.
        EXPECT_FALSE(visible(face, "widget-note-2"));
        EXPECT_TRUE(visible(face, "widget-headline"));
        EXPECT_EQ(child<FacePiece>(face, "widget-dial")->width(), 96);
    }
}

TEST(InstrumentFace, IsOneElementLabelledByItsReadingAndOpensItsModule)
{
    // The accessible name joins the module's title, value and detail with commas, so assistive
    // technology can read the whole face as one phrase. The link ends in the module's own name.
    InstrumentFace face(Module::storage, calendar);
    test::renderFace(face, gallery(Module::storage), environment(WidgetFamily::small));
    EXPECT_EQ(face.accessibleName(), QStringLiteral("Storage, 31%, 345 GB available"));
    EXPECT_EQ(face.url(), QUrl(QStringLiteral("telvar-vesk://open/storage")));

    // Without a snapshot the chassis takes its defaults: graphite in the host's scheme.
    InstrumentFace bare(Module::power, calendar);
    // Only the date is set, so the face must supply everything else: a dash for the value,
    // "Awaiting snapshot" for the detail and no gauge. The host's scheme is dark here to show that
    // it is followed, which a light one could not tell from a fixed default.
    VeskEntry none;
    none.date = now;
    test::renderFace(bare, none, environment(WidgetFamily::medium, ColorScheme::dark),
        QStringLiteral("widget-power-medium-no-snapshot"));
    EXPECT_EQ(bare.look().finish, VeskFinish::graphite);
    EXPECT_EQ(bare.look().scheme, ColorScheme::dark);
    EXPECT_EQ(child<FittedLabel>(bare, "widget-headline")->text(), QStringLiteral("Awaiting snapshot"));
    EXPECT_FALSE(visible(bare, "widget-indicator")) << "no fraction, no gauge";
    EXPECT_EQ(bare.accessibleName(), QStringLiteral("Power, \u2014, Awaiting snapshot"));
}

TEST(InstrumentFace, SoundButtonsFollowTheOutputsState)
{
    // Volume and mute are enabled independently. The volume buttons follow the adjustable flag
    // alone, while mute needs both a settable and a known state. The symbol shows the present
    // state and the label the action, so a muted output has the slashed speaker and "Unmute
    // Output".
    struct Case {
        const char* name;
        std::optional<bool> muted;
        bool adjustable;
        bool muteAdjustable;
        const char* muteSymbol;
        const char* muteLabel;
        bool volumeEnabled;
        bool muteEnabled;
    };
    // An unknown mute state is drawn and labelled as not muted; only the disabled button sets it
    // apart.
    const Case cases[] = {
        {"not muted", false, true, true, "speaker.wave.2.fill", "Mute Output", true, true},
        {"muted", true, true, true, "speaker.slash.fill", "Unmute Output", true, true},
        {"fixed volume, settable mute", false, false, true, "speaker.wave.2.fill", "Mute Output", false, true},
        // The intent refuses a mute it cannot read, so the button is not offered.
        {"mute state unknown", std::nullopt, true, true, "speaker.wave.2.fill", "Mute Output", true, false},
        {"mute not settable", false, true, false, "speaker.wave.2.fill", "Mute Output", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VeskEntry entry = gallery(Module::audio);
        // The output's state must be in the entry before the face is rendered, since the buttons
        // take their symbols, labels and enabled state from it.
        entry.sound->muted = c.muted;
        entry.sound->adjustable = c.adjustable;
        entry.sound->muteAdjustable = c.muteAdjustable;
        InstrumentFace face(Module::audio, calendar);
        test::renderFace(face, entry, environment(WidgetFamily::medium));
        const auto* controls = child<SoundWidgetControls>(face, "widget-sound-controls");
        ASSERT_NE(controls, nullptr);
        EXPECT_EQ(controls->lower().symbol(), QStringLiteral("minus"));
        EXPECT_EQ(controls->raise().symbol(), QStringLiteral("plus"));
        EXPECT_EQ(controls->lower().accessibleName(), QStringLiteral("Lower Volume"));
        EXPECT_EQ(controls->raise().accessibleName(), QStringLiteral("Raise Volume"));
        EXPECT_EQ(controls->mute().symbol(), QString::fromLatin1(c.muteSymbol));
        EXPECT_EQ(controls->mute().accessibleName(), QString::fromLatin1(c.muteLabel));
        EXPECT_EQ(controls->lower().isEnabled(), c.volumeEnabled);
        EXPECT_EQ(controls->raise().isEnabled(), c.volumeEnabled);
        EXPECT_EQ(controls->mute().isEnabled(), c.muteEnabled);
        // A disabled button is dimmed to 0.4 and stays in place, so the row keeps its three
        // buttons whatever the output allows.
        EXPECT_EQ(controls->lower().opacity(), c.volumeEnabled ? 1.0 : 0.4);
        EXPECT_EQ(controls->mute().opacity(), c.muteEnabled ? 1.0 : 0.4);
        // Left-aligned under the headline in medium.
        EXPECT_EQ(controls->geometry().left(), child<QWidget>(face, "widget-headline")->geometry().left());
    }
}

TEST(InstrumentFace, TheCpuRefreshReloadsOnlyTheCpuWidget)
{
    // These are declared ahead of the registry that is given them, so they are destroyed after it.
    platform::audio::SimulatedAudio audio;
    AudioHardware hardware(audio);
    platform::widgets::SimulatedWidgetCenter widgets;
    WidgetBackgroundExecution execution;
    platform::intents::IntentRegistry registry;
    registerWidgetIntents(registry, {hardware, widgets, execution, {}});

    InstrumentFace face(Module::cpu, calendar);
    test::renderFace(face, gallery(Module::cpu), environment(WidgetFamily::small));
    // The outer optional tells whether the completion ran at all, the inner one whether it brought
    // an error. Success is thus an outer value that holds an empty inner one.
    std::optional<std::optional<VeskError>> outcome;
    // The face only announces the intent and does not perform it. The test takes the host's part
    // by passing the name and arguments to the registry, and must connect before the click or the
    // request would be lost.
    QObject::connect(&face, &platform::widgets::WidgetContent::intentRequested,
        [&](const platform::ipc::IntentRequest& intent, QAbstractButton*) {
            registry.perform(intent.name, intent.args, [&](std::optional<VeskError> error) { outcome = error; });
        });
    child<WidgetIntentButton>(face, "widget-refresh")->click();
    // Checked straight after the click with no event loop in between, so the intent has to
    // complete within the call.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->has_value());
    // Compares the whole list, so a reload of a second widget, or a second reload of this one,
    // fails as well.
    EXPECT_EQ(widgets.requests(), QStringList{QStringLiteral("vesk.cpu")});
}

// Seven modules, three families, two appearances and two finishes make 84 renders, each saved
// under a name built from all four so that none overwrites another.
TEST(InstrumentFace, RendersEveryModuleAndFamilyInBothSchemesAndFinishes)
{
    for (Module module :
        {Module::audio, Module::power, Module::network, Module::storage, Module::cpu, Module::gpu, Module::weather}) {
        for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
            for (VeskAppearance appearance : {VeskAppearance::light, VeskAppearance::dark}) {
                for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
                    const QString name =
                        QStringLiteral("widget-%1-%2-%3-%4")
                            .arg(rawText(module), rawText(family), rawText(appearance), rawText(finish));
                    SCOPED_TRACE(name.toStdString());
                    VeskEntry entry = gallery(module);
                    // The environment below keeps its default light scheme throughout. The dark
                    // faces therefore come from the snapshot's appearance, which must win over the
                    // host's scheme.
                    entry.sample->appearance = appearance;
                    entry.sample->finish = finish;
                    InstrumentFace face(module, calendar);
                    const QImage image = test::renderFace(face, entry, environment(family), name);
                    const WidgetPalette palette{
                        appearance == VeskAppearance::dark ? ColorScheme::dark : ColorScheme::light, finish};
                    EXPECT_EQ(face.look().scheme, palette.scheme);
                    // The corner stays clear; the plate shows just inside it.
                    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
                    // This point is at pixel (16, 60). It lies inside the 16-point left margin,
                    // where no text or dial is laid out, and far enough down to clear the rounded
                    // corner, so only the plate's colour is read.
                    const QColor plate = test::pixelAt(image, {8, 30});
                    EXPECT_EQ(plate.alpha(), 255);
                    // Lightness runs from 0 to 255 and is split in the middle: a dark scheme must
                    // give a plate below 128 and a light one must not, in both finishes.
                    EXPECT_EQ(palette.scheme == ColorScheme::dark, plate.lightness() < 128)
                        << plate.name().toStdString();
                }
            }
        }
    }
}
