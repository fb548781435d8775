#include "platform/workspace/linux/GioWorkspace.h"

#include "platform/bundle/AppGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::workspace {

namespace {

constexpr int endPollMs = 1000; // how often an end is looked for without a pidfd

// A pidfd's notifier, owning the descriptor.
class PidfdNotifier final : public QSocketNotifier {
public:
    PidfdNotifier(int fd, QObject* parent) : QSocketNotifier(fd, QSocketNotifier::Read, parent), m_fd(fd) {}
    ~PidfdNotifier() override
    {
        setEnabled(false);
        ::close(m_fd);
    }

private:
    int m_fd;
};

} // namespace

int GioWorkspace::openPidfd(std::int64_t pid) const
{
    if (!m_pidfds) {
        errno = ENOSYS;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

namespace {

// Our own processes but this one whose executable, as /proc/<pid>/exe names it, `wanted` accepts;
// each with that name. Read straight from the directory and the owner looked up only for those
// wanted: a busy machine has hundreds of processes, and each player switch looks through them.
template <typename Wanted>
std::vector<std::pair<std::int64_t, QString>> ourExecutables(Wanted wanted)
{
    std::vector<std::pair<std::int64_t, QString>> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const int procFd = ::dirfd(proc);
    const pid_t self = ::getpid();
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == self)
            continue;
        char link[sizeof entry->d_name + 8];
        std::snprintf(link, sizeof link, "%s/exe", entry->d_name);
        char target[4096];
        const ssize_t length = ::readlinkat(procFd, link, target, sizeof target - 1);
        if (length <= 0 || !wanted(QByteArrayView(target, length)))
            continue;
        struct stat info {};
        if (::fstatat(procFd, entry->d_name, &info, 0) == 0 && info.st_uid == user)
            found.emplace_back(pid, QString::fromLocal8Bit(target, length));
    }
    ::closedir(proc);
    return found;
}

// Whether the process keeps its data where this one does, and so shares its App Group container
// and its store: a helper of another desk session of the same user (another display, a test's own
// folders) is left alone. A process whose environment cannot be read counts as ours.
bool sharesOurData(std::int64_t pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return true;
    QString home;
    QString dataHome;
    for (const QByteArray& entry : file.readAll().split('\0')) {
        if (entry.startsWith("HOME="))
            home = QString::fromLocal8Bit(entry.mid(5));
        else if (entry.startsWith("XDG_DATA_HOME="))
            dataHome = QString::fromLocal8Bit(entry.mid(14));
    }
    // The standards ignore a relative value.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) {
        if (home.isEmpty())
            return true;
        dataHome = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(dataHome) == QDir::cleanPath(platform::bundle::AppGroup::dataHome());
}

} // namespace

std::vector<std::int64_t> GioWorkspace::runningHelpers(const QString& program) const
{
    // Matched by the executable itself: a name can be taken by any process.
    const QByteArray path = QFile::encodeName(program);
    const QByteArray deleted = path + " (deleted)";
    std::vector<std::int64_t> found;
    for (const auto& [pid, exe] : ourExecutables(
             [&](QByteArrayView exe) { return exe == QByteArrayView(path) || exe == QByteArrayView(deleted); }))
        if (sharesOurData(pid))
            found.push_back(pid);
    std::sort(found.begin(), found.end());
    return found;
}

QStringList GioWorkspace::runningProgramNames() const
{
    QStringList names;
    for (auto [pid, exe] : ourExecutables([](QByteArrayView) { return true; })) {
        if (exe.endsWith(QStringLiteral(" (deleted)")))
            exe.chop(10);
        names << exe.section(u'/', -1);
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

void GioWorkspace::askToQuit(std::int64_t pid)
{
    ::kill(static_cast<pid_t>(pid), SIGTERM);
}

bool GioWorkspace::hasEnded(std::int64_t pid) const
{
    const int fd = openPidfd(pid);
    if (fd < 0 && errno != ESRCH)
        return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    if (fd < 0)
        return true;
    // A pidfd reads as ready once the process has ended, zombie or not.
    pollfd poll{fd, POLLIN, 0};
    const bool ended = ::poll(&poll, 1, 0) > 0;
    ::close(fd);
    return ended;
}

std::unique_ptr<ProcessEnd> GioWorkspace::watchEnd(std::int64_t pid)
{
    const int fd = openPidfd(pid);
    if (fd < 0 && errno == ESRCH)
        return nullptr;
    auto end = std::make_unique<ProcessEnd>(pid);
    ProcessEnd* told = end.get();
    if (fd >= 0) {
        // A pidfd reads as ready once the process has ended.
        auto* notifier = new PidfdNotifier(fd, told);
        QObject::connect(notifier, &QSocketNotifier::activated, told, [told, notifier] {
            notifier->setEnabled(false);
            notifier->deleteLater();
            told->finish();
        });
        return end;
    }
    if (hasEnded(pid))
        return nullptr;
    auto* poll = new QTimer(told);
    QObject::connect(poll, &QTimer::timeout, told, [this, told, poll] {
        if (!hasEnded(told->pid()))
            return;
        poll->stop();
        told->finish();
    });
    poll->start(endPollMs);
    return end;
}

void GioWorkspace::openHelper(const QString& program, HelperOpened done)
{
    std::vector<QByteArray> kept;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "DESKTOP_STARTUP_ID=", 19) != 0
            && std::strncmp(*entry, "XDG_ACTIVATION_TOKEN=", 21) != 0)
            kept.emplace_back(*entry);
    std::vector<char*> environment;
    for (auto& entry : kept)
        environment.push_back(entry.data());
    environment.push_back(nullptr);

    QByteArray path = QFile::encodeName(program);
    char* argv[] = {path.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, path.constData(), nullptr, &attributes, argv, environment.data());
    posix_spawnattr_destroy(&attributes);

    std::optional<QString> result;
    if (error != 0) {
        result = QString::fromLocal8Bit(std::strerror(error));
    } else {
        // Our own child: reaped when it ends, through its pidfd, else by a thread that waits for it.
        const int fd = openPidfd(pid);
        if (fd >= 0) {
            auto* notifier = new PidfdNotifier(fd, &m_reapers);
            QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid] {
                ::waitpid(pid, nullptr, WNOHANG);
                notifier->setEnabled(false);
                notifier->deleteLater();
            });
        } else {
            std::thread([pid] {
                while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
            }).detach();
        }
    }
    QTimer::singleShot(0, [done = std::move(done), result, pid] { done(result, result ? 0 : pid); });
}

} // namespace platform::workspace
