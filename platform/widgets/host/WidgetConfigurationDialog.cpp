/*
 * Builds a sheet of checkboxes from a configuration description and reads their state back as a
 * configuration. The map filled by the constructor ties each parameter's name to its box, and both
 * accessors work from it. Storing the result is left to the caller.
 */
#include "platform/widgets/host/WidgetConfigurationDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::widgets {

WidgetConfigurationDialog::WidgetConfigurationDialog(
    const ConfigurationDescription& description, const Configuration& values, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("widget-configuration"));
    setWindowTitle(description.title);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(description.title, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* text = new QLabel(description.description, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    for (const ConfigurationParameter& parameter : description.parameters) {
        auto* box = new QCheckBox(parameter.title, this);
        box->setObjectName(parameter.name);
        const auto value = values.find(parameter.name);
        // A stored value beats the default: with a default of true, a stored false shows
        // unchecked, while a missing key shows checked.
        box->setChecked(value == values.end() ? parameter.defaultValue : value->second);
        layout->addWidget(box);
        // The dialog owns the boxes as their Qt parent; the map just points at them.
        m_boxes[parameter.name] = box;
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// Covers untouched boxes too, so a default that was merely shown comes back as an explicit value.
Configuration WidgetConfigurationDialog::values() const
{
    Configuration values;
    for (const auto& [name, box] : m_boxes)
        values[name] = box->isChecked();
    return values;
}

QCheckBox* WidgetConfigurationDialog::checkbox(const QString& parameter) const
{
    const auto it = m_boxes.find(parameter);
    return it == m_boxes.end() ? nullptr : it->second;
}

} // namespace platform::widgets
