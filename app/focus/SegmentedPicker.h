#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace vesk {

// A row of segments of which at most one is selected: a value not among them selects none. A
// press on a segment asks for its value; the owner decides and sets the selection it keeps.
class SegmentedPicker final : public QWidget {
    Q_OBJECT

public:
    static constexpr double maximumWidth = 290;
    static constexpr double height = 24;

    SegmentedPicker(std::vector<std::int64_t> values, QString unit, QWidget* parent = nullptr);

    const std::vector<std::int64_t>& values() const { return m_values; }
    QString text(std::size_t segment) const;
    void setValue(std::int64_t value);
    // The selected segment; none when the value is not among them.
    std::optional<std::size_t> selected() const { return m_selected; }
    // Asks for the segment's value, as a press on it does.
    void choose(std::size_t segment);

    QSize sizeHint() const override;

signals:
    void chosen(std::int64_t value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF segment(std::size_t index) const;

    std::vector<std::int64_t> m_values;
    QString m_unit;
    std::optional<std::size_t> m_selected;
};

} // namespace vesk
