/*
 * Builds the rows of a settings form. Each helper makes a widget, adds it to the layout it is
 * given and returns what the caller fills or connects; picker and segmented do so through
 * labelledRow. The widgets are made without a parent and get theirs from the layout, so that
 * layout must end up on a widget.
 */
#include "app/settings/SettingsForm.h"

#include "shared/design/Fonts.h"
#include "shared/design/RoundedGround.h"
#include "shared/design/SectionLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr double groupRadius = 8;

} // namespace

QSize WrappedLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    // Before the label has a width there is nothing to wrap to, so QLabel's own hint stands.
    if (width() > 0)
        hint.setHeight(heightForWidth(width()));
    return hint;
}

void WrappedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // A new width can change the number of lines, so the layout is told to ask for the hint again.
    // Once the height fits, the test fails and the resizing settles.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

namespace settingsForm {

QVBoxLayout& section(QVBoxLayout& form, const QString& title)
{
    form.addSpacing(6);
    form.addWidget(new SectionLabel(title));
    auto* ground = new RoundedGround(RoundedGround::Role::surface, groupRadius);
    // The ground owns this layout, so the returned reference is good only while the ground lives.
    auto* rows = new QVBoxLayout(ground);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(6);
    form.addWidget(ground);
    return *rows;
}

QCheckBox* toggle(QVBoxLayout& rows, const char* id, const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(id));
    box->setFont(Fonts::font(13));
    rows.addWidget(box);
    return box;
}

QLabel* helpLine(QVBoxLayout& rows, const QString& text)
{
    auto* line = new WrappedLabel(text);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setFont(Fonts::font(11));
    line->setForegroundRole(QPalette::PlaceholderText);
    rows.addWidget(line);
    return line;
}

QWidget* labelledRow(QVBoxLayout& rows, const QString& label, QWidget* trailing)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    text->setFont(Fonts::font(13));
    line->addWidget(text, 1);
    // Without a trailing widget the label takes the whole row.
    if (trailing)
        line->addWidget(trailing);
    rows.addWidget(row);
    return row;
}

QComboBox* picker(QVBoxLayout& rows, const char* id, const QString& label)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(id));
    box->setAccessibleName(label);
    box->setFont(Fonts::font(13));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    labelledRow(rows, label, box);
    return box;
}

SegmentedControl* segmented(QVBoxLayout& rows, const char* id, const QString& label, const QStringList& options)
{
    // Built on the first call and shared by every later one.
    static const SegmentedControl::Style style{TextStyle{12, QFont::Medium}, 22, 16, 2, 2, 7, 5, 260};
    auto* control = new SegmentedControl(options, style);
    if (id)
        control->setObjectName(QString::fromLatin1(id));
    control->setAccessibleName(label);
    labelledRow(rows, label, control);
    return control;
}

} // namespace settingsForm

} // namespace vesk
