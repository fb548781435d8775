#pragma once

#include <QWidget>

#include <functional>

namespace vesk {

// A menu of the bar in its own pop-up window: rows of title and symbol, 178 points wide unless told, padded 6
// with 3 between rows; a click outside dismisses it.
class BarMenu final : public QWidget {
    Q_OBJECT

public:
    static constexpr int menuWidth = 178;

    explicit BarMenu(QWidget* parent = nullptr, int width = menuWidth);

    void addRow(QWidget* row);
    QWidget* addDivider();
    // Shows the menu with its bottom-left at `anchor` (above a horizontal bar's button) or its
    // top-left at `anchor` (beside a vertical bar's).
    void popUp(QPointF anchor, bool above);

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// A menu row in the platform's plain style: the symbol beside the title, the whole padded row
// takes clicks.
class BarMenuRow final : public QWidget {
    Q_OBJECT

public:
    BarMenuRow(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString symbol() const { return m_symbol; }
    void setContent(const QString& title, const QString& symbol);
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_title;
    QString m_symbol;
    bool m_hovered = false;
};

} // namespace vesk
