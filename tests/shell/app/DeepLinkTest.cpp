#include "tests/shell/app/ShellFixture.h"

namespace vesk::test {
namespace {

class DeepLinks : public ShellFixture {};

TEST_F(DeepLinks, TheFirstModuleLinkSelectsItsModuleAndPresentsTheDashboard)
{
    struct Case {
        const char* name;
        std::vector<QString> links;
        std::optional<Module> opened;
    };
    const std::vector<Case> cases{
        {"one module", {QStringLiteral("telvar-vesk://open/network")}, Module::network},
        {"the first of two", {QStringLiteral("telvar-vesk://open/cpu"), QStringLiteral("telvar-vesk://open/gpu")}, Module::cpu},
        {"after links of no module",
            {QStringLiteral("https://example.org/"), QStringLiteral("telvar-vesk://open/Network"),
                QStringLiteral("telvar-vesk://open/weather")},
            Module::weather},
        {"no module link",
            {QStringLiteral("telvar-vesk://open/"), QStringLiteral("telvar-vesk://show/audio"),
                QStringLiteral("other://open/audio"), QStringLiteral("telvar-vesk://open/audio/extra")},
            std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lifecycle.reset();
        lifecycle = std::make_unique<VeskLifecycle>(
            VeskLifecycle::Platform{clock, *defaults, screens, windows, [] { return false; }, [] { return true; }},
            VeskLifecycle::Services{powerWatcher, launcher, notchControls, downloads, headphones, updater, widgetExecution});
        model->select(Module::overview);
        // A login run: the links alone open the dashboard.
        launch(true);

        std::vector<QUrl> urls;
        for (const auto& link : c.links)
            urls.emplace_back(link);
        lifecycle->open(urls);
        EXPECT_EQ(dashboardShown(), c.opened.has_value());
        EXPECT_EQ(model->module(), c.opened.value_or(Module::overview));
    }
}

} // namespace
} // namespace vesk::test
