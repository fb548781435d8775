/*
 * Checks how lists of links are read, both by a running lifecycle and by a second start that hands
 * its arguments over. In both cases the first link naming a module counts, and links before it
 * that name none are skipped. The first test observes the dashboard and the selected module; the
 * second needs no fixture, as it only compares what the environment would send.
 */
#include "tests/shell/app/ShellFixture.h"

#include "app/shell/MainProgram.h"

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
    // Module names are matched with their case, so "Network" opens nothing and the search goes on
    // to "weather". A missing name, another host or scheme, and an extra path part are no module
    // links either.
    const std::vector<Case> cases{
        {"one module", {QStringLiteral("telvar-vesk://open/network")}, Module::network},
        {"the first of two", {QStringLiteral("telvar-vesk://open/cpu"), QStringLiteral("telvar-vesk://open/gpu")},
            Module::cpu},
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
        // The old lifecycle is destroyed before the next one is built on the same backends. A new
        // one per case also means that no dashboard from an earlier case can count as shown.
        lifecycle.reset();
        lifecycle = std::make_unique<VeskLifecycle>(VeskLifecycle::Platform{clock, executor, *defaults, screens,
                                                        windows, [] { return false; }, [] { return true; }},
            VeskLifecycle::Services{
                powerWatcher, launcher, notchControls, downloads, headphones, updater, widgetExecution});
        // The model outlives the lifecycles and would keep the module of the previous case.
        // Overview is also the value expected when no link applies.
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

// A second start hands its list over as the running instance would read it: a later module link
// must not win over the first.
TEST(DeepLinkHandOver, ASecondStartSendsOnlyTheFirstModuleLinkOfItsListOrAPlainReopen)
{
    struct Case {
        const char* name;
        QStringList arguments;
        std::vector<QUrl> sent;
        bool reopen = false;
    };
    // A plain reopen is sent only for an empty list. A list with links but no module link sends
    // neither links nor a reopen, and the marker suppresses the reopen while still letting a
    // module link through.
    const std::vector<Case> cases{
        {"the first of two", {QStringLiteral("telvar-vesk://open/cpu"), QStringLiteral("telvar-vesk://open/gpu")},
            {QUrl(QStringLiteral("telvar-vesk://open/cpu"))}},
        {"after links of no module",
            {QStringLiteral("https://example.org/"), QStringLiteral("telvar-vesk://open/Network"),
                QStringLiteral("telvar-vesk://open/weather"), QStringLiteral("telvar-vesk://open/power")},
            {QUrl(QStringLiteral("telvar-vesk://open/weather"))}},
        {"no module link", {QStringLiteral("telvar-vesk://show/audio")}, {}},
        {"no link", {}, {}, true},
        // Started only to deliver an intent, or by the login item: no dashboard.
        {"marked, no link", {QStringLiteral("--without-dashboard")}, {}},
        {"marked, a link", {QStringLiteral("--without-dashboard"), QStringLiteral("telvar-vesk://open/audio")},
            {QUrl(QStringLiteral("telvar-vesk://open/audio"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto arguments = c.arguments;
        // A process's argument list begins with the program name, so the links have to start at
        // the second entry.
        arguments.prepend(QStringLiteral("tallowmere"));
        const auto environment = MainProgram::Environment::fromProcess(arguments);
        EXPECT_EQ(environment.handedOverLinks(), c.sent);
        EXPECT_EQ(environment.handsOverReopen(), c.reopen);
    }
}

} // namespace
} // namespace vesk::test
