#pragma once

#include "app/tools/launcher/LauncherPage.h"
#include "shared/CalendarContext.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace platform::workspace {
class Workspace;
}

namespace vesk {

class ClipboardHistory;
class ControlButton;
class InkText;
class LauncherAppRow;
class LauncherModel;
class LauncherRows;

// The whole launcher panel: the search field, the page buttons with the temperature or "Clear",
// and the page (results, clipboard history or busy applications). It shows the model and the
// history and calls their operations; the busy applications are sampled only while their page
// shows. Main thread only.
class LauncherSurface final : public QWidget {
    Q_OBJECT

public:
    static constexpr double width = 620;
    static constexpr double height = 440;
    static constexpr double cornerRadius = 18;

    struct Platform {
        const platform::workspace::Workspace& workspace;
        CalendarContext calendar;
        std::int64_t ownPid = 0; // our own process, whose Quit is disabled; 0 takes this process's
    };

    LauncherSurface(LauncherModel& model, ClipboardHistory& history, Platform platform, QWidget* parent = nullptr);

    // The surface's outline, for a window without a compositor.
    static QPainterPath ground(const QSizeF& size);

    QLineEdit& field() const { return *m_field; }
    QListView& list() const { return *m_list; }
    // The page that shows: the rows, a hint, the offer to turn the history on, the busy
    // applications or their progress indicator.
    QWidget* shownPage() const;

    // The next page in the order search, clipboard, apps, wrapping to search.
    static LauncherPage nextPage(LauncherPage page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshApps();
    void focusFollowsPage();
    void updateLoad();
    void type();
    void clicked(int row);
    void recolour();
    QWidget* makeHint();
    QWidget* makeOffer();

    LauncherModel& m_model;
    ClipboardHistory& m_history;
    const platform::workspace::Workspace& m_workspace;
    std::int64_t m_ownPid;

    LauncherRows* m_rows;
    QLineEdit* m_field = nullptr;
    InkText* m_magnifier = nullptr;
    std::array<ControlButton*, 3> m_pageButtons{};
    InkText* m_temperature = nullptr;
    ControlButton* m_clear = nullptr;
    QWidget* m_divider = nullptr;
    QStackedWidget* m_pages = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_rowsPage = nullptr;
    QWidget* m_hint = nullptr;
    InkText* m_hintSymbol = nullptr;
    InkText* m_hintTitle = nullptr;
    InkText* m_hintDetail = nullptr;
    QWidget* m_offer = nullptr;
    QLabel* m_offerText = nullptr;
    QScrollArea* m_apps = nullptr;
    QVBoxLayout* m_appRows = nullptr;
    std::vector<LauncherAppRow*> m_appRowViews;
    QProgressBar* m_progress = nullptr;
    bool m_environmentConnected = false;
};

} // namespace vesk
