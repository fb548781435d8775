#pragma once

// A dashboard section in a window of its own over the central model on simulated backends.
#include "tests/shared/design/ViewRender.h"
#include "tests/shell/model/ModelFixture.h"

#include <QVBoxLayout>

#include <memory>

namespace vesk::test {

class SectionFixture : public ModelFixture {
protected:
    // Places a new section made by `make` in a fresh window of the finish and scheme, laid out at
    // the dashboard's content width.
    template <typename Section, typename Make>
    Section& place(Make make, VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::light)
    {
        host.reset();
        host = std::make_unique<Host>(finish, scheme);
        auto* layout = new QVBoxLayout(&host->window);
        layout->setContentsMargins(0, 0, 0, 0);
        Section* section = make();
        layout->addWidget(section);
        host->window.resize(width, 100);
        host->window.show();
        fit();
        return *section;
    }

    // Gives the window the height its content asks for now.
    void fit()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QLayout& layout = *host->window.layout();
        layout.activate();
        const int height =
            layout.hasHeightForWidth() ? layout.totalHeightForWidth(width) : layout.totalSizeHint().height();
        host->window.resize(width, std::max(height, layout.totalMinimumSize().height()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    QImage renderWindow(const QString& name)
    {
        fit();
        return render(host->window, name, Finish::base(ViewEnvironment::of(&host->window).scheme));
    }

    static constexpr int width = 896;
    std::unique_ptr<Host> host;
};

} // namespace vesk::test
