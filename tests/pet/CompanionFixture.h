/*
 * Puts a DeskCompanion on simulated backends, so tests can set stored data, screens, processes and
 * time by hand. A test first arranges what the controller reads at its start, then calls make(),
 * and usually anchor() to give it a screen.
 */
#pragma once

#include "app/desktop-music/DesktopMusicStore.h"
#include "app/pet/DeskCompanion.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "platform/wake/Wake.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/pet/PetFixture.h"

#include <memory>
#include <set>

namespace vesk::test {

// A desk pet controller on simulated backends and the manual clock, on the one panel screen.
inline const QString key = QStringLiteral("vesk-desk-companion-v1");
inline const QString helper = QStringLiteral("/opt/tallowmere/lib/tallowmere/tallowmere-live-music");

struct Pet : test::PetPlatform {
    platform::wake::SimulatedWake wake;
    platform::appearance::SimulatedDesktopAppearance appearance;
    platform::workspace::SimulatedWorkspace workspace;
    DesktopMusicStore store{test::TestEnvironment::current().makeFolder(QStringLiteral("group")) + "/snapshot.json"};
    std::set<std::uint32_t> fullScreen;
    // Declared after the backends and the store, so it is destroyed before them.
    std::unique_ptr<DeskCompanion> pet;
    int playbackRefreshes = 0;
    // The test main's zone, Europe/Berlin.
    CalendarContext calendar = CalendarContext::current();
    std::function<int(int lower, int upper)> draw = &DeskCompanion::drawUniform;

    // Can be called again to start a second controller on the same stored data. The playback
    // counter is hooked up only after construction, so refreshes made by the constructor are not
    // counted. Full-screen windows and the calendar are read through callbacks and may change
    // later.
    void make()
    {
        pet = std::make_unique<DeskCompanion>(DeskCompanion::Platform{clock, *defaults, screens, windows, pointer, wake,
            &appearance, &workspace, &store, [this] { return fullScreen; }, helper, [this] { return calendar; }, draw});
        pet->refreshPlayback = [this] { ++playbackRefreshes; };
    }
    void keep(const char* json) { defaults->setData(key, QByteArray(json)); }
    void anchor(VeskFinish finish = VeskFinish::graphite)
    {
        pet->updateAnchor(screens.screens()[0], std::nullopt, true, finish);
    }
    // Reads the record in the defaults, not the controller's state, and is empty when nothing was
    // stored.
    std::optional<CompanionPreferences> stored() const
    {
        const auto data = defaults->data(key);
        return data ? decode<CompanionPreferences>(*data) : std::nullopt;
    }
    // Where the walking pet is, in screen points.
    double petX() const { return pet->overlay()->petRect().midX(); }
    std::int64_t runHelper(const QString& program = helper) { return workspace.addProcess({program}); }
};

} // namespace vesk::test
