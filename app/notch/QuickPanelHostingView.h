#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

namespace vesk {

// The content of the panel and strip windows: holds one root view filling it, reports the pointer
// over it (also while another program is active) and hands dropped files, links and text to its
// owner. A click acts at once, since these windows never wait to be activated first.
class QuickPanelHostingView final : public QWidget {
    Q_OBJECT

public:
    // Takes the root view as its only child.
    explicit QuickPanelHostingView(QWidget* rootView);

    QWidget* rootView() const { return m_root; }

    // The pointer entered or moved (true) or left (false) the view. Tracking runs only while set.
    void setPointerChanged(std::function<void(bool)> changed);
    bool tracksPointer() const { return hasMouseTracking(); }

    // A drag with droppable items entered.
    std::function<void()> dragEntered;
    // Droppable items were dropped; drags are refused while unset.
    std::function<void(const std::vector<QUrl>&)> dropURLs;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* m_root;
    std::function<void(bool)> m_pointerChanged;
};

} // namespace vesk
