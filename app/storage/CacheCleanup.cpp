#include "app/storage/CacheCleanup.h"

#include "platform/clock/Clock.h"
#include "platform/widgets/WidgetCenter.h"
#include "platform/workspace/Workspace.h"
#include "shared/FileError.h"
#include "shared/Observed.h"

#include <QDesktopServices>
#include <QUrl>

namespace vesk {

CacheCleanup::CacheCleanup(platform::defaults::Defaults& defaults, platform::widgets::WidgetCenter& widgets,
    platform::clock::Clock& clock, platform::files::HomeTrash trash, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_widgets(widgets),
      m_clock(clock),
      m_trash(std::move(trash)),
      m_status(CacheWidgetStatus::read()),
      m_oneClickEmptyTrash(defaults.boolean(oneClickEmptyTrashKey).value_or(false))
{}

void CacheCleanup::scan(Completion done)
{
    if (m_busy) {
        done(std::nullopt);
        return;
    }
    setBusy(true);
    setNotice(std::nullopt);
    // Until the bookmarks of chosen folders can be resolved here, a stored one cannot give access.
    const VeskError error(m_defaults.data(folderBookmarkKey) ? staleFolder : noFolder);
    setNotice(error.message());
    store(CacheWidgetStatus(
        m_status ? m_status->folder : QStringLiteral("Cache"), std::nullopt, std::nullopt, m_clock.now(), true));
    setBusy(false);
    done(error);
}

void CacheCleanup::emptyTrash(Completion done)
{
    if (!m_oneClickEmptyTrash || m_busy) {
        done(VeskError(emptyTrashRefused));
        return;
    }
    setBusy(true);
    const int failure = m_trash.empty();
    std::optional<VeskError> error;
    if (failure != 0)
        error = VeskError(QStringLiteral("The Trash could not be emptied (%1).").arg(failure));
    setNotice(error ? error->message() : trashEmptied);
    setBusy(false);
    done(std::move(error));
}

void CacheCleanup::openTrash()
{
    const QUrl target = platform::workspace::handlesScheme(QStringLiteral("trash"))
        ? QUrl(QStringLiteral("trash:///"))
        : QUrl::fromLocalFile(m_trash.folder() + QStringLiteral("/files"));
    if (!QDesktopServices::openUrl(target))
        setNotice(openTrashRefused);
}

void CacheCleanup::store(CacheWidgetStatus status)
{
    status.emptyTrashEnabled = m_oneClickEmptyTrash;
    assignObserved(this, m_status, std::optional(status), &CacheCleanup::statusChanged);
    try {
        status.write();
    } catch (const VeskError& error) {
        setNotice(error.message());
    } catch (const FileError& error) {
        setNotice(error.message());
    }
    m_widgets.reloadTimelines(widgetKind);
}

void CacheCleanup::setBusy(bool busy)
{
    assignObserved(this, m_busy, busy, &CacheCleanup::busyChanged);
}

void CacheCleanup::setNotice(std::optional<QString> notice)
{
    assignObserved(this, m_notice, std::move(notice), &CacheCleanup::noticeChanged);
}

} // namespace vesk
