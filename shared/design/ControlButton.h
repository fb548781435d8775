#pragma once

#include <QAbstractButton>
#include <QString>

namespace vesk {

// The one button style: semibold label, 8-point continuous corners, plain (hover fill, line
// border, text ink) or prominent (the finish's active fill and ink, no border), regular or small.
// Disabled it shows at 0.43 opacity, pressed at 0.72.
class ControlButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 8;

    explicit ControlButton(
        const QString& text = {}, bool prominent = false, bool small = false, QWidget* parent = nullptr);

    bool prominent() const { return m_prominent; }
    void setProminent(bool prominent);
    bool small() const { return m_small; }
    void setSmall(bool small);
    // A system symbol before the text (or alone when the text is empty).
    void setSymbol(const QString& name);
    QString symbol() const { return m_symbol; }
    // A fixed width for the label (symbol and text) inside the padding; 0 takes the label's own.
    // A wider label stays centred and runs into the padding.
    void setLabelWidth(double width);
    double labelWidth() const { return m_labelWidth; }
    // The first `characters` of the text stay whole when the button is too narrow for its label:
    // "Connect " before a long player name is cut from the name only. The button may then shrink
    // down to that part and an ellipsis.
    void setKeptPrefix(int characters);
    int keptPrefix() const { return m_keptPrefix; }
    // The label as drawn at the button's current width.
    QString shownText() const;

    // The opacity of the whole button in its current state.
    double opacity() const;
    // Whether the pointer rests on it: an enabled plain button then lifts its fill.
    bool hovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double fontSize() const { return m_small ? 12 : 13; }
    double horizontalPadding() const { return m_small ? 9 : 13; }
    double verticalPadding() const { return m_small ? 5 : 8; }
    double symbolGap() const;
    double availableLabelWidth() const;

    bool m_prominent;
    bool m_small;
    QString m_symbol;
    double m_labelWidth = 0;
    int m_keptPrefix = 0;
    bool m_hovered = false;
};

} // namespace vesk
