#pragma once

#include "platform/updates/UserDriver.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace platform::updates {

// The updater's own window ("update-window"): what was found, its notes and the choices, a
// download in progress, "up to date" and errors. A delegate may take over updates that scheduled
// checks find; the window then stays closed until a user-initiated check shows them.
class StandardUserDriver final : public QObject, public UserDriver {
    Q_OBJECT

public:
    // The delegate is not owned and must outlive the driver; it may be null.
    StandardUserDriver(UserDriverDelegate* delegate, std::function<bool()> inFocus, QObject* parent = nullptr);
    ~StandardUserDriver() override;

    void showUpdateFound(const UpdateItem& item, UpdateStage stage, bool userInitiated,
        std::function<void(UpdateChoice)> reply) override;
    void showDownloading(const UpdateItem& item) override;
    void showReadyToInstallOnQuit(const UpdateItem& item, std::function<void()> acknowledged) override;
    void showUpToDate(const QString& version, std::function<void()> acknowledged) override;
    void showError(const QString& message, std::function<void()> acknowledged) override;
    void showNoUpdateFeed(std::function<void()> acknowledged) override;
    void dismissUpdateInstallation() override;

    // The window on screen, if one is.
    QWidget* window() const;

private:
    struct Button {
        const char* name;
        QString text;
        std::function<void()> pressed;
    };
    void present(const QString& title, const QString& message, const QString& notes, std::vector<Button> buttons,
        std::function<void()> closed);
    void closeWindow();

    UserDriverDelegate* m_delegate;
    std::function<bool()> m_inFocus;
    QPointer<QWidget> m_window;
};

} // namespace platform::updates
