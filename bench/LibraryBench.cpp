// A keystroke in the Library's search until the page has repainted, in the whole main program: the
// dashboard on the Library with the desk's owners live, keys typed into the search field ("cpu",
// then three Backspaces, round and round), each timed from its key press to the page's first paint.
#include "app/dashboard/Dashboard.h"
#include "app/mydesk/DeskLibraryView.h"
#include "app/shell/DashboardWindow.h"
#include "app/shell/VeskApp.h"
#include "bench/InProcessProgram.h"
#include "bench/Median.h"
#include "bench/PaintWatch.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace {

using namespace vesk;

void LibrarySearchKeystroke(benchmark::State& state)
{
    bench::Program& p = bench::program();
    if (!p.main) {
        state.SkipWithError("the main program did not start");
        return;
    }
    VeskApp& app = *p.main->app();
    app.lifecycle().presentDashboard();
    DashboardWindow* window = app.lifecycle().dashboardWindow();
    auto* dashboard = window ? window->findChild<Dashboard*>() : nullptr;
    if (!dashboard) {
        state.SkipWithError("no dashboard");
        return;
    }
    dashboard->showPage(DeskPage::library);
    DeskLibraryView* library = nullptr;
    bench::runUntil(
        [&] {
            library = window->findChild<DeskLibraryView*>();
            return library && library->isVisible();
        },
        10);
    auto* field = library ? library->findChild<QLineEdit*>(QStringLiteral("library-search")) : nullptr;
    if (!field) {
        state.SkipWithError("the Library did not show");
        return;
    }
    field->setFocus();
    bench::cpuOver(1);
    bench::PaintWatch page([library](QWidget* w) { return w == library || library->isAncestorOf(w); });
    const struct Key {
        int key;
        QString text;
    } keys[] = {{Qt::Key_C, QStringLiteral("c")}, {Qt::Key_P, QStringLiteral("p")}, {Qt::Key_U, QStringLiteral("u")},
        {Qt::Key_Backspace, {}}, {Qt::Key_Backspace, {}}, {Qt::Key_Backspace, {}}};
    std::vector<double> times;
    std::size_t next = 0;
    for (auto _ : state) {
        const Key& key = keys[next++ % std::size(keys)];
        const double painted = page.time([field, &key] {
            // As the platform delivers a key: posted to the focused field.
            QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, key.key, Qt::NoModifier, key.text));
            QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, key.key, Qt::NoModifier, key.text));
        });
        state.SetIterationTime(std::max(painted, 0.0));
        times.push_back(painted * 1000);
        bench::cpuOver(0.05);
    }
    state.counters["median_ms"] = bench::median(times);
    state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["within_16ms"] = bench::median(times) <= 16 ? 1 : 0;
}

BENCHMARK(LibrarySearchKeystroke)->Iterations(120)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    vesk::bench::endProgram();
    return result;
}
