#pragma once

#include "app/intents/WidgetMusicAction.h"
#include "shared/VeskFinish.h"
#include "shared/design/Finish.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;

namespace vesk {

// The row of transport controls: which controls exist, in which order, with which symbol and title.
// The caller builds each control, once per control on every rebuild, left to right.
class MusicTransport : public QWidget {
    Q_OBJECT

public:
    struct Control {
        WidgetMusicAction action;
        QString symbol;
        QString title;
        bool operator==(const Control&) const = default;
    };
    using Builder = std::function<QWidget*(WidgetMusicAction action, const QString& symbol, const QString& title)>;

    static constexpr double spacing = 16;

    MusicTransport(bool playing, bool canSeek, Builder control, QWidget* parent = nullptr);

    // The controls for a state: previous, toggle and next, between the ten-second ones when seeking.
    static std::vector<Control> controls(bool playing, bool canSeek);

    bool playing() const { return m_playing; }
    bool canSeek() const { return m_canSeek; }
    void setState(bool playing, bool canSeek);
    // The built controls, left to right.
    const std::vector<QWidget*>& controlViews() const { return m_views; }

private:
    void rebuild();

    bool m_playing;
    bool m_canSeek;
    Builder m_control;
    QHBoxLayout* m_row;
    std::vector<QWidget*> m_views;
};

// The round face of one transport control: a large filled disc for play and pause, faint outlined
// discs for previous and next, bare glyphs for the ten-second controls. Only the circle takes clicks:
// set into the caller's control, it keeps a press in the square's corners to itself, so the control
// never sees it, and lets a press on the circle through.
class MusicTransportIcon : public QWidget {
    Q_OBJECT

public:
    struct Face {
        double side;      // the square frame and the circle in it
        double glyphSize; // points
        QColor glyph;
        QColor disc;
        QColor outline;
    };
    static Face face(WidgetMusicAction action, VeskFinish finish, ColorScheme scheme);

    MusicTransportIcon(WidgetMusicAction action, const QString& icon, QWidget* parent = nullptr);

    WidgetMusicAction action() const { return m_action; }
    QString icon() const { return m_icon; }
    // Whether a point of the view lies on the circle.
    bool hits(QPointF point) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WidgetMusicAction m_action;
    QString m_icon;
    bool m_pressOutside = false; // a press in a corner, held by the face until its release
};

} // namespace vesk
