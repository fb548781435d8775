#pragma once

#include "app/notch/NotchBackdrop.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

class NotchPlacement;

// The panel's backdrop: black, glass, a tint or the blurred picture, the tint colour and the
// stored picture, and the appearance they give the panel window. Main thread only; the picture is
// made on the executor.
class NotchBackdrops final : public QObject {
    Q_OBJECT

public:
    struct Platform {
        platform::defaults::Defaults& defaults;
        platform::windows::Windows& windows;
        platform::executor::Executor& executor;
        platform::appearance::DesktopAppearance* appearance = nullptr;
    };

    // Reads the stored backdrop, tint and picture. The placement's panel window takes the appearance.
    NotchBackdrops(Platform platform, const NotchPlacement& placement, QObject* parent = nullptr);

    NotchBackdrop backdrop() const { return m_backdrop; }
    NotchTint backdropTint() const { return m_backdropTint; }
    const std::optional<QImage>& backdropPicture() const { return m_backdropPicture; }
    // Picture needs a stored picture: without one nothing changes, and the asking view lets the
    // user choose a picture first.
    void setBackdrop(NotchBackdrop backdrop);
    void setBackdropTint(NotchTint tint);
    // Makes the backdrop picture from the chosen file on the executor; once stored it is shown and
    // selected, else `pictureNotice` says why and the picture and backdrop stay as they were.
    void choosePicture(const QString& source);
    const std::optional<QString>& pictureNotice() const { return m_pictureNotice; }
    // The panel window dark in the music face or over a backdrop, else in the model's appearance.
    void applyPanelAppearance();

signals:
    void backdropChanged();
    void pictureNoticeChanged();

private:
    platform::defaults::Defaults& m_defaults;
    platform::windows::Windows& m_windows;
    platform::executor::Executor& m_executor;
    platform::appearance::DesktopAppearance* m_desktopAppearance;
    const NotchPlacement& m_placement;
    NotchBackdrop m_backdrop = NotchBackdrop::black;
    NotchTint m_backdropTint = NotchTint::violet;
    std::optional<QImage> m_backdropPicture;
    std::optional<QString> m_pictureNotice;
};

} // namespace vesk
