/*
 * Keeps the Pocket's items and last message in memory and announces each change with a signal sent
 * after the data is updated. Opening goes through the desktop, and a failure there ends up as a
 * message instead of a return value.
 */
#include "app/tools/DeskPocket.h"

#include "app/tools/ToolsLog.h"
#include "app/tools/PocketInput.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace vesk {

namespace {

const QString unavailable = QStringLiteral("Item unavailable. Add it again to restore access.");

} // namespace

void DeskPocket::remove(const QUrl& url)
{
    // Equal URLs all go at once, since add() keeps duplicates. The argument must not refer into
    // m_items, whose elements move during the comparison.
    const auto gone = std::ranges::remove(m_items, url);
    if (gone.empty())
        return;
    m_items.erase(gone.begin(), gone.end());
    emit itemsChanged();
}

void DeskPocket::setMessage(const QString& message)
{
    // An absent message equals no string, so the first one is announced.
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void DeskPocket::open(const QUrl& url, bool reveal)
{
    // Checked before the folder is worked out, so revealing a missing file reports it rather than
    // opening its old folder.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        qCWarning(lcTools) << "A pocket item is gone:" << url.toLocalFile();
        setMessage(unavailable);
        return;
    }
    // The desktop has no call that selects a file in its file manager, so the folder opens.
    const QUrl target =
        reveal && url.isLocalFile() ? QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath()) : url;
    if (!QDesktopServices::openUrl(target)) {
        qCWarning(lcTools) << "The desktop did not open a pocket item:" << target.toString();
        setMessage(unavailable);
    }
}

void DeskPocket::chooseFiles()
{
    auto* picker = new QFileDialog(nullptr, QStringLiteral("Add to Pocket"));
    picker->setFileMode(QFileDialog::ExistingFiles);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Each add() runs outside slots that could destroy the pocket, hence the check on every pass.
    QPointer self(this);
    connect(picker, &QFileDialog::urlsSelected, this, [self](const QList<QUrl>& urls) {
        for (const QUrl& url : urls)
            if (self)
                self->add(url);
    });
    connect(picker, &QFileDialog::finished, this, [self] {
        if (self && self->pickerFinished)
            self->pickerFinished();
    });
    picker->open();
}

bool DeskPocket::receive(const QMimeData& data)
{
    const std::vector<QUrl> urls = PocketInput::urls(data);
    for (const QUrl& url : urls)
        add(url);
    return !urls.empty();
}

} // namespace vesk
