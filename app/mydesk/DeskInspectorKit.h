#pragma once

#include "shared/design/Finish.h"
#include "shared/design/SegmentedControl.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>

#include <algorithm>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vesk {

// The small pieces the My Desk page and its inspectors are built of.
namespace deskKit {

// A label in the page's primary or secondary ink; the page recolours them when the scheme changes.
QLabel* label(const QString& text, const QFont& font, bool secondary, QWidget* parent = nullptr);
// Secondary text in the caption font, wrapping.
QLabel* caption(const QString& text, QWidget* parent = nullptr);
// The titled field of every inspector: the title (12-point medium, secondary, wrapping) over the
// content, 8 points apart.
QWidget* field(const QString& title, QWidget* content, QWidget* parent = nullptr);
// Gives every label under `root` its ink for `scheme`.
void recolor(QWidget& root, ColorScheme scheme);
// The segmented pickers of the inspectors, as wide as the inspector's column.
extern const SegmentedControl::Style segments;

// Where a value stands in one of the option lists, the list's size when it is absent.
template <typename List, typename Value>
int indexOf(const List& list, Value value)
{
    return int(std::find(list.begin(), list.end(), value) - list.begin());
}

} // namespace deskKit

// A small square symbol button with the hover fill: the inspectors' icon buttons (28 points,
// bordered) and the nudges (30 points). The title is its help text and accessible name.
class DeskSquareButton final : public QAbstractButton {
    Q_OBJECT

public:
    DeskSquareButton(const QString& symbol, const QString& title, double side, double pointSize, bool bordered,
        QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_side;
    double m_pointSize;
    bool m_bordered;
};

// A rounded panel in the surface fill: the cards, the invitation and the dial tiles' picker.
class DeskGround : public QWidget {
    Q_OBJECT

public:
    DeskGround(double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
};

// A button drawn as a link: its text in the finish's accent colour.
class DeskLinkButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit DeskLinkButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A collapsible group: a titled toggle over content shown only while expanded.
class DeskDisclosure final : public QWidget {
    Q_OBJECT

public:
    explicit DeskDisclosure(const QString& title, QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QToolButton& toggle() const { return *m_toggle; }
    QVBoxLayout& content() const { return *m_content; }

signals:
    // The user opened or closed it.
    void toggled(bool expanded);

private:
    QToolButton* m_toggle;
    QWidget* m_body;
    QVBoxLayout* m_content;
    bool m_expanded = false;
};

} // namespace vesk
