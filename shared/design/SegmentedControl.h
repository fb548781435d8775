#pragma once

#include "shared/design/FittedText.h"
#include "shared/design/RoundedGround.h"

#include <QStringList>

#include <optional>
#include <vector>

class QAbstractButton;

namespace vesk {

// A row of segments on one rounded ground in the hover fill, at most one of them selected: the
// selected one's label sits on the finish's active fill in its ink. A press on a segment asks for
// it; the owner decides and sets the selection it keeps, so a refused choice never shows. Each
// segment is a button of its own for assistive tools, named by its label, checked while selected.
class SegmentedControl final : public RoundedGround {
    Q_OBJECT

public:
    struct Style {
        TextStyle text;
        double segmentHeight;
        double labelPadding; // added to a label's width to make its segment's
        double inset;        // the ground around the segments
        double gap;          // between two segments
        double radius;       // the ground's corners
        double thumbRadius;  // the selected segment's
        // Above 0 the control stretches up to this width and its segments share it equally;
        // otherwise each segment fits its label and the control keeps its size.
        double width = 0;
    };

    SegmentedControl(const QStringList& labels, Style style, QWidget* parent = nullptr);

    int count() const { return int(m_segments.size()); }
    QAbstractButton* segment(int index) const { return m_segments.at(std::size_t(index)); }
    QString text(int index) const;
    std::optional<int> selected() const { return m_selected; }
    // None, or an index outside the segments, selects none.
    void setSelected(std::optional<int> index);
    // Asks for the segment, as a press on it does.
    void choose(int index);

    QSize sizeHint() const override;

signals:
    void chosen(int index);

private:
    class Segment;

    std::vector<QAbstractButton*> m_segments;
    std::optional<int> m_selected;
    double m_width;
};

} // namespace vesk
