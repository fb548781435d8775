#pragma once

#include "platform/ipc/Messages.h"
#include "widget/WidgetControlIcon.h"

#include <QAbstractButton>

namespace vesk {

// A plain button on a face whose label is a control icon and whose click asks the host to perform
// its intent. Disabled it shows at 0.4 opacity.
class WidgetIntentButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double disabledOpacity = 0.4;

    WidgetIntentButton(const QString& objectName, QWidget* parent = nullptr);

    // What the button shows and runs; the label is its accessibility label.
    void set(const QString& symbol, const QString& label, platform::ipc::IntentRequest intent, const WidgetLook& look);

    QString symbol() const { return m_icon.icon; }
    const platform::ipc::IntentRequest& intent() const { return m_intent; }
    double opacity() const { return isEnabled() ? 1 : disabledOpacity; }

    QSize sizeHint() const override;

signals:
    void intentRequested(const platform::ipc::IntentRequest& intent, QAbstractButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    WidgetControlIcon m_icon;
    WidgetLook m_look;
    platform::ipc::IntentRequest m_intent;
};

} // namespace vesk
