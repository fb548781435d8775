// The notch backdrop picture beside libvips' own tools, in one run on the same 24-megapixel photo
// (6000 × 4000 JPEG): ours (shrink-on-load to 1,800 px wide, Gaussian blur σ 20, JPEG Q 86, read
// back) against vipsthumbnail to 1,800 px wide, then vips gaussblur σ 20 with the same float mask
// cut off at the same amplitude, saving the JPEG at Q 86.
// Wall time is the median of five runs, each on a fresh copy so no operation cache answers. Peak
// memory: ours as this process's high-water mark over the first run (reset before it), also less
// its resident size before; theirs as GNU time's maximum resident size of the larger of the tools.
// Target: ours at most 1.2 times theirs.
#include "app/notch/NotchPicture.h"

#include "bench/Median.h"
#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace vesk;

double statusKB(const QByteArray& field)
{
    return bench::statusKB(QStringLiteral("/proc/self/status"), field);
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A photo-like picture: broad gradients and shapes under fine grain, as a camera JPEG.
bool makePhoto(const QString& path)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double wave = std::sin(x / 420.0) * std::cos(y / 310.0);
            const int grain = int(random->bounded(24)) - 12;
            line[x] = qRgb(std::clamp(int(120 + 80 * wave) + grain, 0, 255),
                std::clamp(int(90 + 60 * std::sin((x + y) / 700.0)) + grain, 0, 255),
                std::clamp(int(160 - 70 * wave) + grain, 0, 255));
        }
    }
    return image.save(path, "JPEG", 92);
}

struct Tool {
    double seconds = 0;
    double peakKB = 0;
    bool ok = false;
};

// Runs a tool under GNU time: its wall time and maximum resident size.
Tool timed(const QString& program, const QStringList& arguments, const QString& report)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/time"),
        QStringList{QStringLiteral("-f"), QStringLiteral("%e %M"), QStringLiteral("-o"), report, program} + arguments);
    const auto begin = std::chrono::steady_clock::now();
    Tool tool;
    tool.ok = process.waitForFinished(60000) && process.exitCode() == 0;
    tool.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    QFile file(report);
    if (file.open(QIODevice::ReadOnly))
        tool.peakKB = file.readAll().trimmed().split(' ').value(1).toDouble();
    return tool;
}

void BesideTheVipsTools(benchmark::State& state)
{
    for (const char* tool : {"vipsthumbnail", "vips"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            state.SkipWithError("libvips-tools is missing");
            return;
        }
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
    // Made in a child, so this process's memory holds none of it when ours is measured.
    const pid_t maker = ::fork();
    if (maker == 0)
        ::_exit(makePhoto(photo) ? 0 : 1);
    int status = 0;
    if (maker < 0 || ::waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("the photo could not be made");
        return;
    }
    const int sigma = int(NotchPicture::sigma(NotchPicture::maxWidth));
    const QString blur = QString::number(sigma);
    const QString save = QStringLiteral("[Q=%1,strip]").arg(NotchPicture::quality);

    for (auto _ : state) {
        std::vector<double> ours, theirs;
        double oursPeak = 0, oursAbove = 0, theirsPeak = 0;
        for (int run = 0; run < 5; ++run) {
            const QString source = folder.filePath(QStringLiteral("ours-%1.jpg").arg(run));
            QFile::copy(photo, source);
            const double idle = statusKB("VmRSS");
            resetPeak();
            const auto begin = std::chrono::steady_clock::now();
            const auto result = NotchPicture::store(source, folder.filePath(QStringLiteral("ours-out.jpg")));
            ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            if (!result.image || result.image->width() != NotchPicture::maxWidth) {
                state.SkipWithError(("ours failed: " + result.notice.toStdString()).c_str());
                return;
            }
            // Later runs start with libvips' caches of the earlier ones in memory.
            if (run == 0) {
                oursPeak = statusKB("VmHWM");
                oursAbove = oursPeak - idle;
            }

            const QString input = folder.filePath(QStringLiteral("theirs-%1.jpg").arg(run));
            QFile::copy(photo, input);
            const QString thumbnail = folder.filePath(QStringLiteral("theirs-%1.v").arg(run));
            const Tool shrink = timed(QStringLiteral("vipsthumbnail"),
                {input, QStringLiteral("--size"), QStringLiteral("%1x").arg(NotchPicture::maxWidth),
                    QStringLiteral("-o"), thumbnail},
                folder.filePath(QStringLiteral("time-shrink")));
            const Tool blurred = timed(QStringLiteral("vips"),
                {QStringLiteral("gaussblur"), thumbnail, folder.filePath(QStringLiteral("theirs-out.jpg")) + save, blur,
                    QStringLiteral("--min-ampl"), QString::number(NotchPicture::minAmplitude),
                    QStringLiteral("--precision"), QStringLiteral("float")},
                folder.filePath(QStringLiteral("time-blur")));
            if (!shrink.ok || !blurred.ok) {
                state.SkipWithError("the vips tools failed");
                return;
            }
            theirs.push_back(shrink.seconds + blurred.seconds);
            theirsPeak = std::max({theirsPeak, shrink.peakKB, blurred.peakKB});
        }
        state.counters["ours_s"] = bench::median(ours);
        state.counters["theirs_s"] = bench::median(theirs);
        state.counters["ratio"] = bench::median(ours) / bench::median(theirs);
        state.counters["ours_peak_rss_mb"] = oursPeak / 1024;
        state.counters["ours_peak_above_idle_mb"] = oursAbove / 1024;
        state.counters["theirs_peak_rss_mb"] = theirsPeak / 1024;
        state.counters["photo_mb"] = double(QFile(photo).size()) / (1024 * 1024);
    }
}
BENCHMARK(BesideTheVipsTools)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
