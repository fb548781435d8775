/*
 * Gives the launcher's built-in actions their titles and carries them out. Both the title and the
 * run switch ask the model or the keep-awake for the present state, so a toggling row names what a
 * run would do at that moment. Most cases hand over to another object and return at once; the
 * colour pick finishes in a callback, and turning off the display starts a separate program. The
 * panel is optional throughout and, apart from opening the pocket, serves only to show notices.
 */
#include "app/tools/launcher/LauncherActions.h"

#include "app/notch/NotchCommands.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "app/storage/CacheCleanup.h"
#include "platform/power/KeepAwake.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace vesk {

LauncherActions::LauncherActions(VeskModel& model, platform::power::KeepAwake& keepAwake,
    platform::screens::ColorSampler& sampler, QString displayOff)
    : m_model(model), m_keepAwake(keepAwake), m_sampler(sampler), m_displayOff(std::move(displayOff))
{}

// Two titles depend on live state, so a caller that keeps the text must ask again after a focus
// session or the keep-awake changes.
QString LauncherActions::title(LauncherAction action) const
{
    switch (action) {
    case LauncherAction::playPause:
        return QStringLiteral("Play or Pause Music");
    case LauncherAction::nextTrack:
        return QStringLiteral("Next Track");
    case LauncherAction::mute:
        return QStringLiteral("Mute or Unmute");
    case LauncherAction::focus:
        return m_model.focusSession() ? QStringLiteral("End Focus") : QStringLiteral("Start 25 Minute Focus");
    case LauncherAction::pocket:
        return QStringLiteral("Open Pocket");
    case LauncherAction::color:
        return QStringLiteral("Pick a Color from the Screen");
    case LauncherAction::awake:
        return m_keepAwake.active() ? QStringLiteral("Let This Computer Sleep")
                                    : QStringLiteral("Keep This Computer Awake");
    case LauncherAction::displayOff:
        return QStringLiteral("Turn Off the Display");
    case LauncherAction::trash:
        return QStringLiteral("Open Trash");
    }
    return {};
}

QString LauncherActions::hex(const platform::screens::SampledColor& color)
{
    QString text = QStringLiteral("#");
    for (const double component : {color.red, color.green, color.blue}) {
        // Clamping first keeps the value within 0 to 255, so it never needs more than two digits.
        // For example 0.5 gives 127.5, rounds to 128 and becomes "80"; 0.02 gives 5.1, rounds to 5
        // and is padded to "05".
        const long value = std::lround(std::clamp(component, 0.0, 1.0) * 255);
        text += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

void LauncherActions::run(LauncherAction action, QuickPanelController* panel)
{
    switch (action) {
    case LauncherAction::playPause:
        m_model.services().commandMusic(WidgetMusicAction::toggle);
        return;
    case LauncherAction::nextTrack:
        m_model.services().commandMusic(WidgetMusicAction::next);
        return;
    case LauncherAction::mute:
        m_model.toggleMute();
        return;
    case LauncherAction::focus:
        // The same test as in title(), so the row does what it says: it ends a running session, or
        // else starts one of 25 minutes.
        if (m_model.focusSession())
            m_model.endFocus();
        else
            m_model.startFocus(25);
        return;
    case LauncherAction::pocket:
        if (panel)
            panel->commands().showPocket();
        return;
    case LauncherAction::color:
        // The callback may come after this call has returned, so it watches the panel through a
        // QPointer and captures no `this`. Without a colour it leaves the clipboard alone; with
        // one the text is copied even if the panel has gone, and only the notice is dropped.
        m_sampler.pick([panel = QPointer<QuickPanelController>(panel), hadPanel = panel != nullptr](
                           std::optional<platform::screens::SampledColor> color) {
            if (!color)
                return;
            const QString text = hex(*color);
            QGuiApplication::clipboard()->setText(text);
            if (hadPanel && panel)
                panel->showNotice(QStringLiteral("eyedropper"), text);
        });
        return;
    case LauncherAction::awake: {
        // Must be read before the toggle, since afterwards a failed request to stay awake and a
        // successful request to sleep both look inactive.
        const bool asked = !m_keepAwake.active();
        m_keepAwake.toggle();
        // Asked to stay awake and still not: no inhibitor on this desktop agreed.
        const QString text = m_keepAwake.active() ? QStringLiteral("Awake")
            : asked ? QStringLiteral("This desktop offers no way to keep the computer awake.")
                    : QStringLiteral("Can sleep");
        if (panel)
            panel->showNotice(QStringLiteral("cup.and.saucer.fill"), text);
        return;
    }
    case LauncherAction::displayOff: {
        // The name is looked up on PATH first; when it isn't found the action ends quietly without
        // a notice.
        const QString program = QStandardPaths::findExecutable(m_displayOff);
        if (program.isEmpty())
            return;
        // Detached, so it is reaped without anyone waiting for it.
        QProcess tool;
        tool.setProgram(program);
        tool.setArguments({QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("off")});
        // The child's output goes to the null device so that it doesn't mix with this program's
        // own.
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.setStandardErrorFile(QProcess::nullDevice());
        tool.startDetached();
        return;
    }
    case LauncherAction::trash: {
        // The launcher has closed by now; the notch is where a failure can still be read.
        CacheCleanup& cleanup = m_model.cacheCleanup();
        // A notice appears only when opening failed, a panel exists and the cleanup has a text to
        // show.
        if (!cleanup.openTrash() && panel && cleanup.notice())
            panel->showNotice(QStringLiteral("trash"), *cleanup.notice());
        return;
    }
    }
}

} // namespace vesk
