#pragma once

#include "app/bar/BarButtonStyle.h"
#include "app/bar/BarTile.h"
#include "app/bar/DesktopBarApp.h"

#include <QAbstractButton>
#include <QPointer>

#include <map>

class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace vesk {

class BarMenu;

// One app of the apps tile: its icon with a mark under it, the signal bar when it is frontmost, a
// silver dot while it runs, a clear dot else, so the icon keeps its place.
class BarAppButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double buttonWidth = 32;
    static constexpr double buttonHeight = 40;

    BarAppButton(BarTileContext context, QWidget* parent = nullptr);

    const DesktopBarApp& app() const { return m_app; }
    void setApp(const DesktopBarApp& app);
    // The mark's width and colour: 9 wide in signal, 3 in silver or 3 clear.
    double markWidth() const;
    QColor markColor() const;
    // The context menu's one item: "Pin …" or "Unpin …". The caller owns the menu, which has no
    // parent.
    QMenu* makeContextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BarTileContext m_context;
    DesktopBarApp m_app;
};

// A row of the apps popup: icon, name on one line, elided.
class BarAppRow final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double rowHeight = 26;
    explicit BarAppRow(QWidget* parent = nullptr);
    const DesktopBarApp& app() const { return m_app; }
    void setApp(const DesktopBarApp& app);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopBarApp m_app;
};

// The apps module: the first three apps of the bar, then the overflow button whose popup lists
// every app and offers "Pin application…". One button and one row per id, kept and reordered as
// the list changes.
class BarAppsTile final : public BarTile {
    Q_OBJECT

public:
    static constexpr int visibleApps = 3;
    static constexpr double spacing = 3;
    static constexpr double rowStep = 28;
    static constexpr double listLimit = 216;
    static constexpr int popupWidth = 180;

    explicit BarAppsTile(BarTileContext context, QWidget* parent = nullptr);
    ~BarAppsTile() override;

    // The app buttons in the order shown.
    std::vector<BarAppButton*> buttons() const;
    BarButton* overflowButton() const { return m_overflow; }
    // The popup while it exists; its list and rows.
    BarMenu* popup() const { return m_popup; }
    QScrollArea* popupList() const { return m_list; }
    std::vector<BarAppRow*> rows() const;

protected:
    void relayout() override;

private:
    void follow();
    void showPopup(bool shown);
    void followPopup();

    std::vector<QString> m_order;
    std::map<QString, BarAppButton*> m_buttons;
    BarButton* m_overflow = nullptr;
    QPointer<BarMenu> m_popup;
    QScrollArea* m_list = nullptr;
    QWidget* m_listContent = nullptr;
    QWidget* m_divider = nullptr;
    std::vector<QString> m_rowOrder;
    std::map<QString, BarAppRow*> m_rows;
};

} // namespace vesk
