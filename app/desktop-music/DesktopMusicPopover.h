#pragma once

#include <QRect>
#include <QWidget>

namespace vesk {

// A pop-up window of its own, without a parent, so the player's scaled window never clips it: it
// shows its content at its natural size under (or, without room, over) an anchor rectangle in
// global coordinates, draws with the finish and scheme of the view that opened it, and closes on
// a click elsewhere.
class DesktopMusicPopover final : public QWidget {
    Q_OBJECT

public:
    static constexpr int gap = 6; // between the anchor and the pop-up

    // Takes `content`; `width` fixes its width.
    DesktopMusicPopover(QWidget* content, int width, int padding);

    QWidget& content() const { return *m_content; }
    // Opens under `anchor`, drawing like `opener`.
    void open(const QRect& anchor, const QWidget& opener);
    // Where the pop-up goes for `anchor` within `area`.
    static QRect placement(const QRect& anchor, QSize size, const QRect& area);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_content;
};

} // namespace vesk
