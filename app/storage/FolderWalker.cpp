#include "app/storage/FolderWalker.h"

#include "platform/files/linux/BelowFolder.h"
#include "platform/volumes/linux/KernelFileSystems.h"
#include "shared/CancellationError.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace vesk {

namespace {

std::function<void(int, const char*)>& beforeOpening()
{
    static std::function<void(int, const char*)> hook;
    return hook;
}

// An open folder. It keeps its parent open until it is done, so a walk holds one descriptor per
// level of the folder it is in, as a depth-first walk does: running out of descriptors then stops
// it at the same depth whatever the number of workers.
struct Folder {
    Folder(DIR* d, dev_t dev, std::shared_ptr<const Folder> up) : dir(d), device(dev), parent(std::move(up)) {}
    ~Folder()
    {
        if (dir)
            ::closedir(dir);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    DIR* dir;
    dev_t device;
    std::shared_ptr<const Folder> parent;
};

// A folder examined and still to be listed.
struct Pending {
    std::shared_ptr<const Folder> parent;
    std::string name;
};

class Walk {
public:
    Walk(std::shared_ptr<const Folder> root, const FolderWalker::Options& options,
        std::vector<FolderWalker::Visitor*> spare)
        : m_options(options), m_spare(std::move(spare))
    {
        m_ready.push_back(Pending{std::move(root), {}});
    }

    // Runs the walk on the calling thread with `visitor`, and on the workers it starts on the way.
    void run(FolderWalker::Visitor& visitor)
    {
        work(visitor);
        std::vector<std::jthread> workers;
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
            workers = std::move(m_workers);
        }
        workers.clear(); // joins them
    }

    void work(FolderWalker::Visitor& visitor, bool starting = false)
    {
        try {
            while (auto next = take(starting)) {
                starting = false;
                list(*next, visitor);
                finish();
            }
        } catch (...) {
            {
                std::lock_guard lock(m_mutex);
                if (!m_failure)
                    m_failure = std::current_exception();
                --m_active;
            }
            halt();
        }
    }

    FolderWalker::Outcome outcome()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (m_cancelled.load())
            throw CancellationError();
        return {m_unreadable.load(), m_reachedLimit.load()};
    }

private:
    std::optional<Pending> take(bool starting)
    {
        std::unique_lock lock(m_mutex);
        if (starting)
            --m_starting;
        ++m_idle;
        m_wake.wait(lock, [&] { return m_halted.load() || !m_ready.empty() || m_active == 0; });
        --m_idle;
        if (m_halted.load() || m_ready.empty())
            return std::nullopt;
        Pending next = std::move(m_ready.back());
        m_ready.pop_back();
        ++m_active;
        return next;
    }

    void finish()
    {
        std::lock_guard lock(m_mutex);
        --m_active;
        if (m_active == 0 && m_ready.empty())
            m_wake.notify_all();
    }

    void give(std::vector<Pending>& found)
    {
        if (found.empty())
            return;
        {
            std::lock_guard lock(m_mutex);
            for (auto& pending : found)
                m_ready.push_back(std::move(pending));
            // A worker more only for folders that no idle one will take, so a small folder is
            // walked by one thread alone.
            while (!m_spare.empty() && !m_closed && !m_halted.load()
                && m_ready.size() > std::size_t(m_idle + m_starting)) {
                FolderWalker::Visitor* visitor = m_spare.back();
                try {
                    m_workers.emplace_back([this, visitor] { work(*visitor, true); });
                } catch (const std::system_error&) {
                    break; // no thread to be had: those running share the walk
                }
                m_spare.pop_back();
                ++m_starting;
            }
        }
        found.clear();
        m_wake.notify_all();
    }

    void halt()
    {
        m_halted.store(true);
        std::lock_guard lock(m_mutex);
        m_wake.notify_all();
    }

    // Opens an examined folder below its parent; null when it cannot be opened or is not entered.
    std::shared_ptr<const Folder> open(const Pending& pending)
    {
        const int parent = ::dirfd(pending.parent->dir);
        if (const auto& hook = beforeOpening())
            hook(parent, pending.name.c_str());
        const int fd = platform::files::openBelow(parent, pending.name.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            ++m_unreadable;
            return nullptr;
        }
        // What was opened decides, not what was examined: the entry may have been replaced since.
        struct stat status;
        if (::fstat(fd, &status) != 0) {
            ::close(fd);
            ++m_unreadable;
            return nullptr;
        }
        if (status.st_dev != pending.parent->device
            && (!m_options.enterOtherVolumes || platform::volumes::holdsNoStoredData(fd))) {
            ::close(fd);
            return nullptr;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            ++m_unreadable;
            return nullptr;
        }
        return std::make_shared<const Folder>(dir, status.st_dev, pending.parent);
    }

    void list(const Pending& pending, FolderWalker::Visitor& visitor)
    {
        const std::shared_ptr<const Folder> folder = pending.name.empty() ? pending.parent : open(pending);
        if (!folder)
            return;
        const int fd = ::dirfd(folder->dir);
        std::vector<Pending> found;
        while (true) {
            errno = 0;
            const dirent* entry = ::readdir(folder->dir);
            if (!entry) {
                // A folder that vanished or failed while being listed; what it still held is missed.
                if (errno != 0)
                    ++m_unreadable;
                break;
            }
            const char* name = entry->d_name;
            if (name[0] == '.')
                continue; // ".", ".." and hidden entries are never delivered
            if (m_halted.load(std::memory_order_relaxed))
                break;
            if (m_options.stop.stop_requested()) {
                m_cancelled.store(true);
                halt();
                break;
            }
            if (m_delivered.fetch_add(1, std::memory_order_relaxed) >= m_options.limit) {
                m_reachedLimit.store(true);
                halt();
                break;
            }
            struct stat status;
            const bool examined = ::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
            const bool otherVolume = examined && S_ISDIR(status.st_mode) && status.st_dev != folder->device;
            visitor.examine({name, examined ? &status : nullptr, otherVolume});
            if (examined && S_ISDIR(status.st_mode) && (!otherVolume || m_options.enterOtherVolumes)) {
                found.push_back(Pending{folder, name});
                // Share work early in a large folder, so idle workers need not wait for its end.
                if (found.size() >= 32)
                    give(found);
            }
        }
        give(found);
    }

    const FolderWalker::Options& m_options;
    std::mutex m_mutex; // guards m_ready, m_active, m_idle and the workers
    std::condition_variable m_wake;
    std::vector<Pending> m_ready; // taken last-in first-out, so the walk stays close to depth-first
    int m_active = 0;
    int m_idle = 0;                              // workers waiting for a folder
    int m_starting = 0;                          // workers started that have not asked for one yet
    std::vector<FolderWalker::Visitor*> m_spare; // visitors of workers not started yet
    std::vector<std::jthread> m_workers;
    bool m_closed = false;
    std::exception_ptr m_failure;
    std::atomic<bool> m_halted{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_reachedLimit{false};
    std::atomic<std::int64_t> m_delivered{0};
    std::atomic<std::int64_t> m_unreadable{0};
};

} // namespace

FolderWalker::Outcome FolderWalker::walk(int root, const std::vector<Visitor*>& visitors, const Options& options)
{
    struct stat status;
    DIR* dir = nullptr;
    if (visitors.empty() || ::fstat(root, &status) != 0 || !(dir = ::fdopendir(root))) {
        ::close(root);
        return {1, false};
    }
    std::vector<Visitor*> spare(visitors.rbegin(), visitors.rend() - 1);
    Walk walk(std::make_shared<const Folder>(dir, status.st_dev, nullptr), options, std::move(spare));
    walk.run(*visitors.front());
    return walk.outcome();
}

int FolderWalker::defaultWorkers()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void FolderWalker::setBeforeOpening(std::function<void(int parent, const char* name)> hook)
{
    beforeOpening() = std::move(hook);
}

} // namespace vesk
