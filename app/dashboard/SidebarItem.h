#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace vesk {

// One entry of the dashboard's sidebar: a symbol and a title on a 32-point row that runs its action
// anywhere it is clicked. The current entry lies on the finish's active fill in its ink; another
// shows the raised surface while the pointer rests on it. The owner says which entry is current;
// a click changes nothing in the row itself.
class SidebarItem final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 32;
    static constexpr double padding = 10;
    static constexpr double symbolWidth = 17;
    static constexpr double gap = 10;
    static constexpr double cornerRadius = 8;

    SidebarItem(const QString& title, const QString& icon, const QString& identifier, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    bool selected() const { return isChecked(); }
    void setSelected(bool selected);
    bool hovering() const { return m_hovering; }

    // What the row draws in its current state and window.
    QColor background() const;
    QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Only the owner decides which entry is current.
    void nextCheckState() override {}

private:
    QString m_icon;
    bool m_hovering = false;
};

} // namespace vesk
