#pragma once

#include <QString>
#include <QWidget>

namespace vesk {

// A title and value row: the title in the secondary ink, at least 14 points of space, the value in
// the text ink at medium weight, wrapping with its lines on the trailing edge; 13-point text, both
// on one first baseline, with 6 points above and below.
class DetailRow : public QWidget {
    Q_OBJECT

public:
    static constexpr double verticalPadding = 6;
    static constexpr double minimumGap = 14;
    static constexpr double spacing = 8; // the default spacing on both sides of the flexible space

    DetailRow(const QString& title, const QString& value, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString value() const { return m_value; }
    void setValue(const QString& value);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF valueBounds(double width) const;

    QString m_title;
    QString m_value;
};

} // namespace vesk
