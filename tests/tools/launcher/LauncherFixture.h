#pragma once

// The launcher's model on the central model, simulated backends, the manual clock and the queued
// executor, searching the test's own home.
#include "app/tools/clipboard/ClipboardHistory.h"
#include "app/tools/launcher/LauncherActions.h"
#include "app/tools/launcher/LauncherModel.h"
#include "app/tools/notices/ShortcutsTool.h"
#include "platform/power/SimulatedKeepAwake.h"
#include "platform/screens/SimulatedColorSampler.h"
#include "platform/windows/SimulatedClientWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"

#include "tests/shell/model/ModelFixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

namespace vesk::test {

class LauncherFixture : public ModelFixture {
protected:
    LauncherFixture()
    {
        make();
        actions = std::make_unique<LauncherActions>(*model, keepAwake, sampler);
        launcher = std::make_unique<LauncherModel>(LauncherModel::Platform{clock, executor, workspace, *actions,
            shortcuts, windows, home, home + QStringLiteral("/data"), history.get()});
    }

    // The titles of the rows, in order.
    QStringList titles() const
    {
        QStringList out;
        for (const auto& row : launcher->results())
            out << row.title;
        return out;
    }

    // Shows the launcher as its controller does: lists gathered, search run.
    void show()
    {
        launcher->loadApps();
        settle();
    }

    // Made before the model in the constructor, so the model can list it.
    std::unique_ptr<ClipboardHistory> history =
        std::make_unique<ClipboardHistory>(*defaults, clock, *QGuiApplication::clipboard());
    platform::workspace::SimulatedWorkspace workspace;
    platform::windows::SimulatedClientWindows windows;
    platform::power::SimulatedKeepAwake keepAwake;
    platform::screens::SimulatedColorSampler sampler;
    ShortcutsTool shortcuts;
    QString home = TestEnvironment::current().makeFolder(QStringLiteral("user"));
    std::unique_ptr<LauncherActions> actions;
    std::unique_ptr<LauncherModel> launcher;
};

} // namespace vesk::test
