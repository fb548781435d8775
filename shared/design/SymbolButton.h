#pragma once

#include <QAbstractButton>
#include <QSizeF>
#include <QString>

namespace vesk {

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

} // namespace vesk
