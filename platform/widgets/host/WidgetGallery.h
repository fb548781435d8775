#pragma once

#include "platform/clock/Clock.h"
#include "platform/widgets/WidgetContent.h"
#include "platform/widgets/WidgetDescription.h"

#include <QWidget>

#include <memory>
#include <vector>

class QPushButton;

namespace platform::screens {
class Screens;
}

namespace platform::widgets {

class DesktopWidgets;
class WidgetExtension;

// "Tallowmere Widgets": the offered widgets in the plug-in's order, each with its name, its
// description, a live preview, the families and "Add to Desktop".
class WidgetGallery final : public QWidget {
    Q_OBJECT

public:
    // Previews are asked again at this interval, so they show the present.
    static constexpr double previewInterval = 60;

    WidgetGallery(WidgetExtension& extension, DesktopWidgets& desktop, screens::Screens& screens, clock::Clock& clock,
        QWidget* parent = nullptr);
    ~WidgetGallery() override;

    // The family buttons and the add button of the widget of `kind`, for tests and accessibility.
    QPushButton* familyButton(const QString& kind, WidgetFamily family) const;
    QPushButton* addButton(const QString& kind) const;
    WidgetContent* preview(const QString& kind) const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row;

    void refreshPreviews();
    void setFamily(Row& row, WidgetFamily family);
    void addToDesktop(const Row& row);

    WidgetExtension& m_extension;
    DesktopWidgets& m_desktop;
    screens::Screens& m_screens;
    clock::Clock& m_clock;
    std::vector<std::unique_ptr<Row>> m_rows;
    clock::Handle m_refresh;
};

} // namespace platform::widgets
