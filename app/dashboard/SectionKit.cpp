/*
 * Builds the shared parts of the dashboard sections: a divider, a combo box in the finish's greys,
 * margin-free layouts, wrapping notes and panels. The widgets look up the colour scheme when they
 * paint or are shown, not when they are built. The functions return new objects, and what is
 * created without a parent is owned once it is put in a layout or widget.
 */
#include "app/dashboard/SectionKit.h"

#include "shared/design/BareLayouts.h"
#include "shared/design/Finish.h"
#include "shared/design/Panel.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>
#include <QPalette>

namespace vesk::SectionKit {

Divider::Divider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Finish::line(ViewEnvironment::of(this).scheme));
}

Picker::Picker(const QString& accessibleName, QWidget* parent) : QComboBox(parent)
{
    setAccessibleName(accessibleName);
    // A long name is cut in the closed picker rather than widening the panel.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Picker::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    // Read at each show, so a scheme that changed while the picker was hidden is taken up.
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    QPalette palette = this->palette();
    for (const auto role : {QPalette::Button, QPalette::Window, QPalette::Base, QPalette::AlternateBase})
        palette.setColor(role, Finish::hover(scheme));
    for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text, QPalette::HighlightedText})
        palette.setColor(role, Finish::text(scheme));
    palette.setColor(QPalette::Highlight, Finish::line(scheme));
    // Setting a palette sends a change event through the widget, so an unchanged one is left
    // alone.
    if (palette != this->palette())
        setPalette(palette);
}

QVBoxLayout* column(int spacing, QWidget* parent)
{
    return bareColumn(spacing, parent);
}

QHBoxLayout* row(int spacing, QWidget* parent)
{
    return bareRow(spacing, parent);
}

FittedLabel* note(const QString& text, double size, FittedLabel::Ink ink)
{
    auto* label = new FittedLabel(text, TextStyle{size}, ink, 6);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets a layout ask the label how tall its wrapped text is at a given width. The flag is part
    // of the policy, so it must be set before the policy is handed over.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

Panel* panel(QLayout* layout)
{
    // The layout must not belong to a widget yet: setLayout() gives it to the new content widget,
    // along with the widgets already added to it.
    auto* content = new QWidget;
    content->setLayout(layout);
    auto* panel = new Panel(content, false);
    // The sections' columns take the panel's whole width.
    panel->layout()->setAlignment(content, Qt::Alignment());
    return panel;
}

} // namespace vesk::SectionKit
