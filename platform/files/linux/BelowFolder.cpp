#include "platform/files/linux/BelowFolder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace platform::files {

namespace {

// Kernels before 5.6 (and some sandboxes) have no openat2; then each component is opened in turn.
std::atomic<bool> noOpenat2{false};

int stepByStep(int base, const char* relative, int flags)
{
    if (relative[0] == '/') {
        errno = EXDEV;
        return -1;
    }
    std::string rest(relative);
    int current = -1; // -1: still at `base`, which is the caller's
    std::size_t start = 0;
    while (true) {
        while (start < rest.size() && rest[start] == '/')
            ++start;
        const std::size_t end = rest.find('/', start);
        const std::string name = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::size_t next = end == std::string::npos ? rest.size() : end;
        while (next < rest.size() && rest[next] == '/')
            ++next;
        const bool last = next >= rest.size();
        if (name == "..") {
            if (current >= 0)
                ::close(current);
            errno = EXDEV;
            return -1;
        }
        const int from = current >= 0 ? current : base;
        int opened;
        if (name.empty() || name == ".")
            opened = ::openat(from, ".", last ? (flags | O_NOFOLLOW | O_CLOEXEC) : (O_PATH | O_DIRECTORY | O_CLOEXEC));
        else
            opened = ::openat(from, name.c_str(),
                last ? (flags | O_NOFOLLOW | O_CLOEXEC) : (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const int saved = errno;
        if (current >= 0)
            ::close(current);
        if (opened < 0) {
            // A link in the middle fails O_DIRECTORY with O_NOFOLLOW; one at the end fails O_NOFOLLOW.
            errno = saved;
            return -1;
        }
        if (last)
            return opened;
        current = opened;
        start = next;
    }
}

} // namespace

int openBelow(int base, const char* relative, int flags)
{
    if (!relative || !relative[0]) {
        errno = ENOENT;
        return -1;
    }
    if (!noOpenat2.load(std::memory_order_relaxed)) {
        open_how how;
        std::memset(&how, 0, sizeof how);
        how.flags = static_cast<unsigned long long>(flags | O_NOFOLLOW | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long fd;
        int tries = 0;
        do {
            fd = ::syscall(SYS_openat2, base, relative, &how, sizeof how);
            // EAGAIN: a rename elsewhere raced the lookup; the kernel asks for another try.
        } while (fd < 0 && (errno == EINTR || errno == EAGAIN) && ++tries < 16);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(fd);
        // ENOSYS: no such call; EPERM: a seccomp filter that refuses it.
        noOpenat2.store(true, std::memory_order_relaxed);
    }
    int fd;
    do {
        fd = stepByStep(base, relative, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace platform::files
