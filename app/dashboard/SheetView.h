#pragma once

#include <QWidget>

namespace vesk {

// The content of a dashboard sheet that answers Return, Enter and Escape itself: a column of a
// fixed width over the finish's base colour, as tall as its wrapped lines need there. Once shown
// it has the keys, before the dialog's own shortcuts, and the keys reach it from a focused card
// or button too, whatever the style presses with them: a subclass's keyPressEvent takes them.
class SheetView : public QWidget {
    Q_OBJECT

public:
    explicit SheetView(int width, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_width;
};

} // namespace vesk
