// The widget extension as the host loads it: the intents its buttons run.
#include "app/intents/EmptyTrashWidget.h"
#include "app/intents/RefreshPerformanceWidget.h"
#include "app/intents/ScanCacheWidget.h"
#include "app/intents/WidgetMusicIntent.h"
#include "app/intents/WidgetSoundIntent.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/widgets/WidgetContent.h"
#include "platform/widgets/WidgetExtension.h"

#include <QPluginLoader>

#include <gtest/gtest.h>

#include <set>

using namespace vesk;

namespace {

// The plug-in's machine lives as long as the process: made on simulated backends, it leaves no
// sound server connection retrying into later tests' folders.
struct Simulated {
    // Set through the process environment because the plug-in takes no argument from the tests. It
    // has to be in place before the loader creates the instance.
    Simulated() { qputenv("TALLOWMERE_SIMULATE", "all"); }
    ~Simulated() { qunsetenv("TALLOWMERE_SIMULATE"); }
};

} // namespace

TEST(TallowmereWidget, RegistersTheFiveIntentsAndRunsTheRefreshItself)
{
    // Declared before the loader, so the variable is set before instance() runs and is cleared
    // only when the test scope ends, even after a failed ASSERT.
    const Simulated simulated;
    QPluginLoader loader(QStringLiteral(VESK_WIDGET_PLUGIN));
    // Gives null both when the library fails to load and when its root object lacks the interface,
    // hence the loader's own error text in the assertion below.
    auto* extension = qobject_cast<platform::widgets::WidgetExtension*>(loader.instance());
    ASSERT_NE(extension, nullptr) << loader.errorString().toStdString();

    platform::intents::IntentRegistry registry;
    platform::widgets::SimulatedWidgetCenter widgets;
    extension->registerIntents(registry, widgets);
    // A set makes the comparison independent of the order in which the intents are registered. It
    // would also hide a name declared twice.
    std::set<QString> names;
    for (const auto& declaration : registry.declarations())
        names.insert(declaration.name);
    EXPECT_EQ(names,
        (std::set{RefreshPerformanceWidget::name, ScanCacheWidget::name, EmptyTrashWidget::name,
            WidgetMusicIntent::name, WidgetSoundIntent::name}));

    // The outer optional tells whether the callback ran, the inner one carries the error. A
    // success assigns an empty inner value, which still engages the outer: called and no error.
    std::optional<std::optional<VeskError>> outcome;
    registry.perform(RefreshPerformanceWidget::name, RefreshPerformanceWidget(WidgetPerformanceKind::gpu).args(),
        [&](std::optional<VeskError> error) { outcome = std::move(error); });
    // Checked straight after perform() with no event loop in between, so the refresh must call
    // back before perform() returns.
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    // Exactly one request, for the gpu kind passed as the argument. A refresh that reloaded the
    // cpu widget as well would fail here.
    EXPECT_EQ(widgets.requests(), QStringList{QStringLiteral("vesk.gpu")});
}

TEST(TallowmereWidget, OffersTheDrawnWidgetsWithTheirProvidersAndFaces)
{
    // QPluginLoader leaves the library loaded when it is destroyed, so in a full run this test
    // gets the root object that the previous test created.
    const Simulated simulated;
    QPluginLoader loader(QStringLiteral(VESK_WIDGET_PLUGIN));
    auto* extension = qobject_cast<platform::widgets::WidgetExtension*>(loader.instance());
    ASSERT_NE(extension, nullptr) << loader.errorString().toStdString();
    // A list rather than a set, since here the order of the kinds is part of what is compared.
    QStringList kinds;
    for (const auto& widget : extension->widgets())
        kinds << widget.kind;
    EXPECT_EQ(kinds,
        (QStringList{QStringLiteral("vesk.overview"), QStringLiteral("vesk.audio"), QStringLiteral("vesk.power"),
            QStringLiteral("vesk.network"), QStringLiteral("vesk.storage"), QStringLiteral("vesk.music"),
            QStringLiteral("vesk.music.sleeve"), QStringLiteral("vesk.calendar"), QStringLiteral("vesk.cpu"),
            QStringLiteral("vesk.gpu"), QStringLiteral("vesk.cleanup"), QStringLiteral("vesk.weather"),
            QStringLiteral("vesk.clock")}));

    auto* provider = extension->provider(QStringLiteral("vesk.clock"));
    ASSERT_NE(provider, nullptr);
    // Compares addresses: asking twice for one kind must give the same provider object, not an
    // equal one.
    EXPECT_EQ(provider, extension->provider(QStringLiteral("vesk.clock"))); // made once
    // Starts at zero, so a provider that does not call back before timeline() returns fails the
    // count below instead of passing unnoticed.
    std::size_t entries = 0;
    provider->timeline({}, [&](platform::widgets::Timeline timeline) { entries = timeline.entries.size(); });
    EXPECT_EQ(entries, 61u);
    auto content = extension->makeContent(QStringLiteral("vesk.clock"));
    ASSERT_TRUE(content);
    // The clock has no page to open, unlike the faces checked below, which each carry a link.
    EXPECT_FALSE(content->url());
    auto overview = extension->makeContent(QStringLiteral("vesk.overview"));
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->url(), QUrl(QStringLiteral("telvar-vesk://open/overview")));
    auto cpu = extension->makeContent(QStringLiteral("vesk.cpu"));
    ASSERT_TRUE(cpu);
    EXPECT_EQ(cpu->url(), QUrl(QStringLiteral("telvar-vesk://open/cpu")));
    EXPECT_NE(extension->provider(QStringLiteral("vesk.cpu")), nullptr);
    // The music widgets share the music module's entries but draw them with faces of their own.
    for (const char* kind : {"vesk.music", "vesk.music.sleeve", "vesk.calendar", "vesk.cleanup"}) {
        SCOPED_TRACE(kind);
        EXPECT_NE(extension->provider(QString::fromLatin1(kind)), nullptr);
        auto face = extension->makeContent(QString::fromLatin1(kind));
        ASSERT_TRUE(face);
        // Takes the second dot-separated part, so "vesk.music" and "vesk.music.sleeve" both give
        // "music" and must link to the same page, while "vesk.calendar" gives "calendar".
        const QString module = QString::fromLatin1(kind).section(u'.', 1, 1);
        EXPECT_EQ(face->url(), QUrl(QStringLiteral("telvar-vesk://open/") + module));
    }
    // An unknown kind is neither offered nor made.
    EXPECT_EQ(extension->provider(QStringLiteral("vesk.reminders")), nullptr);
    EXPECT_FALSE(extension->makeContent(QStringLiteral("vesk.reminders")));
}
