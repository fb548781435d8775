#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace vesk {

// A button that shows one system symbol in a fixed frame whose whole area takes clicks; its title
// is its accessible name. In the plain style it dims while held; a press style may take that over.
class DesktopMusicButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Ink { primary, secondary };

    DesktopMusicButton(
        const QString& symbol, double pointSize, QSize frame, Ink ink = Ink::primary, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // A fixed colour in place of the ink.
    void setColor(std::optional<QColor> color);
    QColor color() const;
    // Whether the button dims itself while held (off once a press style draws it).
    void setDimsWhenHeld(bool dims) { m_dimsWhenHeld = dims; }

    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_pointSize;
    QSize m_frame;
    Ink m_ink;
    std::optional<QColor> m_color;
    bool m_dimsWhenHeld = true;
};

// The 11-point semibold secondary symbol in a 26-point frame of the player's window controls.
DesktopMusicButton* windowIcon(const QString& systemName);

} // namespace vesk
