// The cache cleanup beside its command-line peers, in one run: scanning a cache folder of 25,000
// entries against find | sort | head, moving 200 files to the Trash against `gio trash`, and
// emptying a Trash of 10,000 entries against `rm -rf`.
#include "app/storage/CacheFiles.h"
#include "platform/files/HomeTrash.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace vesk;

// Sets our cache cleanup and Trash code against command-line tools on equal data, all inside one
// temporary home. `sandbox` builds that home on first use and redirects the environment, so the
// child processes work in it too. The scan benchmarks share one folder built once, while moving
// and emptying use up their files and so prepare new ones in each iteration with the timer paused.
// The peers are started through `run`, so their times include the process start.
void make(const QByteArray& path, qint64 size)
{
    // Truncating a new file up to `size` gives it that length without writing data, which keeps
    // thousands of files quick to make. If the open fails, the file is simply not there.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        (void)!::ftruncate(fd, size);
        ::close(fd);
    }
}

// A home of its own, set before GLib first reads HOME and XDG_DATA_HOME.
struct Sandbox {
    QTemporaryDir dir;
    QByteArray home;
    QByteArray trash;
    QByteArray noMounts;

    Sandbox()
    {
        // Symbolic links in the temporary path are resolved, so paths built from `home` name the
        // real folder.
        home = QFile::encodeName(QDir(dir.path()).canonicalPath());
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        trash = home + "/.local/share/Trash";
        // Nothing here creates this path; it is handed to `HomeTrash` beside the Trash folder.
        noMounts = home + "/no-mounts";
        QDir().mkpath(QFile::decodeName(trash));
    }
};

Sandbox& sandbox()
{
    // Built on the first call and kept until the program ends, when the temporary folder is
    // removed. A benchmark has to come through here before it starts a peer, or the peer would see
    // the user's own home.
    static Sandbox box;
    return box;
}

// 25,000 entries: 100 folders of 249 files each, sizes spread so that ties occur.
QByteArray scanFolder()
{
    // Whichever scan benchmark comes first builds the tree; the other reads the same one.
    static const QByteArray root = [] {
        const QByteArray folder = sandbox().home + "/.cache/app";
        for (int d = 0; d < 100; ++d) {
            const QByteArray sub = folder + "/d" + QByteArray::number(d);
            QDir().mkpath(QFile::decodeName(sub));
            // Sizes run from 1 to 65536, so no file is empty and the peer's `-size +0c` drops
            // none. For d = 1 and f = 1: 7919 + 104729 = 112648, modulo 65536 is 47112, plus 1
            // makes 47113.
            for (int f = 0; f < 249; ++f)
                make(sub + "/f" + QByteArray::number(f), 1 + (d * 7919 + f * 104729) % 65536);
        }
        return folder;
    }();
    return root;
}

// False if the program could not start, ran longer than ten minutes or ended with a code other
// than 0.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600'000) && process.exitCode() == 0;
}

void BM_ScanOurs(benchmark::State& state)
{
    // Fetched before the loop, so building the tree is never timed.
    const QByteArray root = scanFolder();
    for (auto _ : state)
        benchmark::DoNotOptimize(CacheFiles::scan(root, sandbox().home));
}
BENCHMARK(BM_ScanOurs)->Unit(benchmark::kMillisecond);

void BM_ScanFindSortHead(benchmark::State& state)
{
    const QByteArray root = scanFolder();
    // `arg` replaces only numbered places such as `%1`, so find's own `%s` and `%P` pass through
    // unchanged. Sorting by number in reverse puts the largest first, and head keeps 200.
    const QString pipeline = QStringLiteral("find '%1' -type f -size +0c -printf '%s %P\\n' | sort -rn | head -200")
                                 .arg(QFile::decodeName(root));
    for (auto _ : state)
        run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), pipeline});
}
BENCHMARK(BM_ScanFindSortHead)->Unit(benchmark::kMillisecond);

// 200 new files of a fresh folder, scanned as the cleanup would have scanned them.
std::vector<CacheFile> twoHundred(QByteArray& root)
{
    // The counter gives every call a folder not used before: move0, move1 and so on. The caller
    // gets it through `root`, since `moveToTrash` needs it beside the files.
    static int round = 0;
    root = sandbox().home + "/.cache/move" + QByteArray::number(round++);
    QDir().mkpath(QFile::decodeName(root));
    for (int i = 0; i < 200; ++i)
        make(root + "/file" + QByteArray::number(i), 100 + i);
    return CacheFiles::scan(root, sandbox().home);
}

void clearTrash()
{
    // Serves both as untimed preparation for the move benchmarks and as the timed work of
    // `BM_EmptyOurs`.
    platform::files::HomeTrash(QFile::decodeName(sandbox().trash), QFile::decodeName(sandbox().noMounts)).empty();
}

void BM_MoveOurs(benchmark::State& state)
{
    for (auto _ : state) {
        // Emptying the Trash, making the files and scanning them stay out of the time; only the
        // move itself counts.
        state.PauseTiming();
        clearTrash();
        QByteArray root;
        const auto files = twoHundred(root);
        state.ResumeTiming();
        // Fewer moves would look like a faster run, so a short count ends the benchmark with an
        // error.
        if (CacheFiles::moveToTrash(files, root).count != 200)
            state.SkipWithError("not every file moved");
    }
}
BENCHMARK(BM_MoveOurs)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MoveGioTrash(benchmark::State& state)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return state.SkipWithError("gio is not installed");
    for (auto _ : state) {
        state.PauseTiming();
        clearTrash();
        QByteArray root;
        const auto files = twoHundred(root);
        // All 200 paths go into one call, so gio pays for a single process start.
        QStringList arguments{QStringLiteral("trash")};
        for (const auto& file : files)
            arguments << QFile::decodeName(file.url);
        state.ResumeTiming();
        run(gio, arguments);
    }
}
BENCHMARK(BM_MoveGioTrash)->Unit(benchmark::kMillisecond)->Iterations(10);

// A Trash of 10,000 entries: 100 trashed folders of 99 files each, and their 100 records.
void fillTrash()
{
    const QByteArray files = sandbox().trash + "/files";
    const QByteArray info = sandbox().trash + "/info";
    QDir().mkpath(QFile::decodeName(info));
    for (int d = 0; d < 100; ++d) {
        const QByteArray folder = files + "/folder" + QByteArray::number(d);
        QDir().mkpath(QFile::decodeName(folder));
        for (int f = 0; f < 99; ++f)
            make(folder + "/f" + QByteArray::number(f), 10);
        // The Trash layout pairs `files/folder7` with `info/folder7.trashinfo`. These records have
        // a size but no real content, just zero bytes.
        make(info + "/folder" + QByteArray::number(d) + ".trashinfo", 60);
    }
}

void BM_EmptyOurs(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The iteration before emptied the Trash, so it is filled again, untimed.
        fillTrash();
        state.ResumeTiming();
        clearTrash();
    }
}
BENCHMARK(BM_EmptyOurs)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EmptyRmRf(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        fillTrash();
        state.ResumeTiming();
        // Removes both folders in one call and leaves the Trash folder itself; `fillTrash` makes
        // them again for the next iteration.
        run(QStringLiteral("/bin/rm"),
            {QStringLiteral("-rf"), QFile::decodeName(sandbox().trash + "/files"),
                QFile::decodeName(sandbox().trash + "/info")});
    }
}
BENCHMARK(BM_EmptyRmRf)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
