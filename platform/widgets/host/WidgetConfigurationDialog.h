#pragma once

#include "platform/widgets/Timeline.h"
#include "platform/widgets/WidgetDescription.h"

#include <QDialog>

#include <map>

class QCheckBox;

namespace platform::widgets {

// The sheet that edits one placed widget: the configuration's title and description, a checkbox
// per parameter and "Done". Window-modal on the widget; Escape leaves everything as it was.
class WidgetConfigurationDialog final : public QDialog {
    Q_OBJECT

public:
    WidgetConfigurationDialog(
        const ConfigurationDescription& description, const Configuration& values, QWidget* parent);

    Configuration values() const;
    QCheckBox* checkbox(const QString& parameter) const;

private:
    std::map<QString, QCheckBox*> m_boxes;
};

} // namespace platform::widgets
