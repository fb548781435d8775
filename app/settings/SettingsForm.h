#pragma once

#include "shared/design/SegmentedControl.h"

#include <QLabel>
#include <QString>

class QCheckBox;
class QComboBox;
class QVBoxLayout;
class QWidget;

namespace vesk {

// The grouped form of the settings tabs: section headers over rounded groups of rows, help lines
// under the control they explain, and labelled rows with a control at their trailing edge.
namespace settingsForm {

// A section: its header, then a rounded group whose rows the caller adds.
QVBoxLayout& section(QVBoxLayout& form, const QString& title);
QCheckBox* toggle(QVBoxLayout& rows, const char* id, const QString& text);
// Caption-size text in the secondary ink, under the control it explains; it wraps.
QLabel* helpLine(QVBoxLayout& rows, const QString& text);
// A label with an optional control at its trailing edge.
QWidget* labelledRow(QVBoxLayout& rows, const QString& label, QWidget* trailing = nullptr);
QComboBox* picker(QVBoxLayout& rows, const char* id, const QString& label);
// A segmented picker under its label, stretching over the row; its object name is `id` when given.
SegmentedControl* segmented(QVBoxLayout& rows, const char* id, const QString& label, const QStringList& options);

} // namespace settingsForm

// A wrapped label asks for the height its text takes at the width it was given, not at the narrower
// width QLabel guesses, which would leave gaps above and below a one-line text.
class WrappedLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace vesk
