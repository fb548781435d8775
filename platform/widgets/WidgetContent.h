#pragma once

#include "platform/ipc/Messages.h"
#include "platform/widgets/Timeline.h"
#include "platform/widgets/WidgetEnvironment.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace platform::widgets {

// What draws one widget: it keeps its child views and updates them for each entry. The host gives
// it the widget's whole rectangle, with the content margins as its contents margins.
class WidgetContent : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    using QWidget::show;

    // Shows `entry`, one made by this widget kind's provider, as `environment` asks.
    virtual void show(const TimelineEntry& entry, const WidgetEnvironment& environment) = 0;
    // The link a click outside the buttons opens; none asks the host's default.
    virtual std::optional<QUrl> url() const = 0;

signals:
    // A button asks the host to perform an intent; the host keeps `button` disabled until it is done.
    void intentRequested(const platform::ipc::IntentRequest& intent, QAbstractButton* button);
    // A link inside the content was clicked.
    void linkRequested(const QUrl& link);
};

} // namespace platform::widgets
