#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

namespace vesk {

// The one walk of a folder tree that the scanner and the storage history share: parallel over
// folders, worker threads sharing one stack of folders still to list. Entries are listed with
// readdir and examined with fstatat without following links; each folder is opened below its
// parent's descriptor through the below-folder helper, so nothing swapped for a link leads the walk
// out. Hidden entries (names beginning with ".") are never delivered.
class FolderWalker final {
public:
    struct Entry {
        const char* name;
        const struct stat* status; // null when the entry could not be examined
        bool otherVolume;          // a folder of another file system, mounted here
    };

    // One per worker; each is called from its own worker's thread only.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void examine(const Entry& entry) = 0;
    };

    struct Options {
        std::int64_t limit = 0;        // entries delivered before the walk stops
        bool enterOtherVolumes = true; // false: mounted file systems are examined but not entered
        std::stop_token stop;
    };

    struct Outcome {
        std::int64_t unreadableFolders = 0; // folders that could not be opened or listed to their end
        bool reachedLimit = false;          // more than `limit` entries were delivered
    };

    // Walks the folder open as `root`, a descriptor the walk takes over and closes, with at most one
    // worker per visitor: the calling thread, and more only while folders wait that no idle worker
    // takes. A root that cannot be listed is one unreadable folder.
    // Exactly `limit` entries are examined when more exist. Throws CancellationError once `stop` is
    // requested; the visitors then hold a partial count.
    static Outcome walk(int root, const std::vector<Visitor*>& visitors, const Options& options);

    // One worker per core.
    static int defaultWorkers();

    // For tests: called with the parent's descriptor and the name after a folder was examined and
    // before it is opened.
    static void setBeforeOpening(std::function<void(int parent, const char* name)> hook);
};

} // namespace vesk
