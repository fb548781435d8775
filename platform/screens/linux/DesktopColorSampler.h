#pragma once

#include "platform/screens/ColorSampler.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace platform::screens {

// The desktop portal's colour picker where it answers, else an X11 pick: an invisible full-screen
// window with a crosshair pointer that reads the clicked pixel of the root window; Escape cancels.
class DesktopColorSampler final : public QObject, public ColorSampler {
    Q_OBJECT

public:
    explicit DesktopColorSampler(QDBusConnection session = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DesktopColorSampler() override;

    void pick(Done done) override;

private slots:
    void onResponse(const QDBusMessage& message);

private:
    class X11Pick;

    void finish(std::optional<SampledColor> color);
    void pickOnX11();

    QDBusConnection m_session;
    Done m_done;
    QString m_request; // the portal request being waited for
    int m_token = 0;
    std::unique_ptr<X11Pick> m_x11;
};

} // namespace platform::screens
