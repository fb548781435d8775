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

TEST(TallowmereWidget, RegistersTheFiveIntentsAndRunsTheRefreshItself)
{
    QPluginLoader loader(QStringLiteral(VESK_WIDGET_PLUGIN));
    auto* extension = qobject_cast<platform::widgets::WidgetExtension*>(loader.instance());
    ASSERT_NE(extension, nullptr) << loader.errorString().toStdString();

    platform::intents::IntentRegistry registry;
    platform::widgets::SimulatedWidgetCenter widgets;
    extension->registerIntents(registry, widgets);
    std::set<QString> names;
    for (const auto& declaration : registry.declarations())
        names.insert(declaration.name);
    EXPECT_EQ(names,
        (std::set{RefreshPerformanceWidget::name, ScanCacheWidget::name, EmptyTrashWidget::name,
            WidgetMusicIntent::name, WidgetSoundIntent::name}));

    std::optional<std::optional<VeskError>> outcome;
    registry.perform(RefreshPerformanceWidget::name, RefreshPerformanceWidget(WidgetPerformanceKind::gpu).args(),
        [&](std::optional<VeskError> error) { outcome = std::move(error); });
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(widgets.requests(), QStringList{QStringLiteral("vesk.gpu")});
}

TEST(TallowmereWidget, OffersTheDrawnWidgetsWithTheirProvidersAndFaces)
{
    QPluginLoader loader(QStringLiteral(VESK_WIDGET_PLUGIN));
    auto* extension = qobject_cast<platform::widgets::WidgetExtension*>(loader.instance());
    ASSERT_NE(extension, nullptr) << loader.errorString().toStdString();
    QStringList kinds;
    for (const auto& widget : extension->widgets())
        kinds << widget.kind;
    EXPECT_EQ(kinds,
        (QStringList{QStringLiteral("vesk.overview"), QStringLiteral("vesk.audio"), QStringLiteral("vesk.power"),
            QStringLiteral("vesk.network"), QStringLiteral("vesk.storage"), QStringLiteral("vesk.cpu"),
            QStringLiteral("vesk.gpu"), QStringLiteral("vesk.weather"), QStringLiteral("vesk.clock")}));

    auto* provider = extension->provider(QStringLiteral("vesk.clock"));
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider, extension->provider(QStringLiteral("vesk.clock"))); // made once
    std::size_t entries = 0;
    provider->timeline({}, [&](platform::widgets::Timeline timeline) { entries = timeline.entries.size(); });
    EXPECT_EQ(entries, 61u);
    auto content = extension->makeContent(QStringLiteral("vesk.clock"));
    ASSERT_TRUE(content);
    EXPECT_FALSE(content->url());
    auto overview = extension->makeContent(QStringLiteral("vesk.overview"));
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->url(), QUrl(QStringLiteral("telvar-vesk://open/overview")));
    auto cpu = extension->makeContent(QStringLiteral("vesk.cpu"));
    ASSERT_TRUE(cpu);
    EXPECT_EQ(cpu->url(), QUrl(QStringLiteral("telvar-vesk://open/cpu")));
    EXPECT_NE(extension->provider(QStringLiteral("vesk.cpu")), nullptr);
    // Kinds without a face are neither offered nor made.
    EXPECT_EQ(extension->provider(QStringLiteral("vesk.music")), nullptr);
    EXPECT_FALSE(extension->makeContent(QStringLiteral("vesk.cleanup")));
}
