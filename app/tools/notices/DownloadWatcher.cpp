/*
 * Turns bursts of folder changes into one notice by comparing the finished names found now with
 * those found before. begin() places the watch and takes the first set of names; each later change
 * restarts a delay, after which look() lists the folder on the executor and its callback compares,
 * replaces m_known and emits. The pending timer and the running listing share cancelLook(), so a
 * new change or stop() drops both.
 */
#include "app/tools/notices/DownloadWatcher.h"

#include "app/tools/notices/DownloadListing.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "shared/Observed.h"

#include <QFileSystemWatcher>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>

namespace vesk {

DownloadWatcher::DownloadWatcher(platform::defaults::Defaults& defaults, platform::clock::Clock& clock,
    platform::executor::Executor& executor, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_clock(clock),
      m_executor(executor),
      m_enabled(defaults.boolean(enabledKey).value_or(false))
{}

DownloadWatcher::~DownloadWatcher()
{
    cancelLook();
}

std::optional<QString> DownloadWatcher::folder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void DownloadWatcher::setEnabled(bool on)
{
    assignObserved(this, m_enabled, on, &DownloadWatcher::enabledChanged);
    m_defaults.setBoolean(enabledKey, on);
    if (on)
        begin();
    else
        stop();
}

void DownloadWatcher::start()
{
    if (m_enabled)
        begin();
}

void DownloadWatcher::begin()
{
    // Already watching: taking the names afresh here would swallow a download that has finished
    // but is not yet told.
    if (m_source)
        return;
    const auto path = folder();
    if (!path)
        return;
    auto source = std::make_unique<QFileSystemWatcher>();
    // Watching a folder reports entries added, removed and renamed, not a file that grows.
    if (!source->addPath(*path))
        return;
    // What is there already is never reported.
    m_known = DownloadListing::finished(DownloadListing::list(*path).value_or(DownloadListing::Listing{}));
    connect(source.get(), &QFileSystemWatcher::directoryChanged, this, &DownloadWatcher::changed);
    m_source = std::move(source);
}

void DownloadWatcher::stop()
{
    m_source.reset();
    cancelLook();
}

void DownloadWatcher::cancelLook()
{
    // An m_listing without a stop state means there is no listing to stop, so this can be called
    // at any time, also from the destructor.
    m_check.cancel();
    m_check = {};
    if (m_listing.stop_possible())
        m_listing.request_stop();
    m_listing = std::stop_source(std::nostopstate);
}

void DownloadWatcher::changed()
{
    // Each change starts the wait again: changes at 0.0, 0.4 and 0.9 s give one look at 1.9 s.
    cancelLook();
    QPointer self(this);
    m_check = m_clock.after(settleDelay, [self] {
        if (self)
            self->look();
    });
}

void DownloadWatcher::look()
{
    m_check = {};
    const auto path = folder();
    if (!path)
        return;
    m_listing = std::stop_source();
    QPointer self(this);
    m_executor.run([path = *path](std::stop_token) { return DownloadListing::list(path); },
        [self](std::optional<DownloadListing::Listing> listing) {
            // A folder that could not be read tells nothing about what finished.
            if (!self || !listing)
                return;
            auto finished = DownloadListing::finished(*listing);
            std::set<QString> fresh;
            // Both sets are sorted, as set_difference requires. With a.zip known and a.zip and
            // b.pdf finished now, fresh holds b.pdf alone.
            std::set_difference(finished.begin(), finished.end(), self->m_known.begin(), self->m_known.end(),
                std::inserter(fresh, fresh.end()));
            // Replaced, not merged: once a look has missed a deleted name, its return is told
            // again.
            self->m_known = std::move(finished);
            self->m_listing = std::stop_source(std::nostopstate);
            if (fresh.size() == 1)
                emit self->finished(*fresh.begin());
            else if (fresh.size() > 1)
                emit self->finished(QString::number(fresh.size()) + QStringLiteral(" downloads"));
        },
        m_listing.get_token());
}

} // namespace vesk
