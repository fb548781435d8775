#pragma once

#include "shared/design/FittedText.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLayout;

namespace vesk {

// The lines `text` wraps into at `width`, at most `lines`, the last kept one cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int lines);

// A text of a tile, in the primary or secondary ink of the window's scheme. One line is cut with
// an ellipsis; more lines wrap and the last one shown is cut.
class TileText : public QWidget {
    Q_OBJECT

public:
    enum class Ink { text, secondary };

    TileText(const QString& text, TextStyle style, Ink ink = Ink::text, int lines = 1, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    const TextStyle& style() const { return m_style; }
    Ink ink() const { return m_ink; }
    int lines() const { return m_lines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_lines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    TextStyle m_style;
    Ink m_ink;
    int m_lines;
};

// A plain button that shows one system symbol in a fixed frame; its title is its accessibility
// label and its help text.
class SymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    SymbolButton(
        const QString& symbol, const QString& title, QSizeF frame, double pointSize, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QSizeF m_frame;
    double m_pointSize;
};

// Takes every item out of `layout`. The widgets are deleted once the current event is handled, as
// a pressed button may be what asked for the rebuild.
void clearLayout(QLayout& layout);

} // namespace vesk
