/*
 * Shows the stages of an update in one small window at a time and passes the user's choice back
 * through callbacks. The show functions choose texts and buttons and give them to present(), which
 * takes down the window before it and builds a new one. An answer comes from a button or from the
 * title bar, not from both, since closeWindow() clears the closing callback. A window that the
 * driver itself takes down answers nothing.
 */
#include "platform/updates/StandardUserDriver.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace platform::updates {

namespace {

constexpr int margin = 24;
constexpr int minimumWidth = 380;

// Closing the window by its title bar counts as the window's last choice ("Later" or "OK").
class UpdateWindow final : public QWidget {
public:
    // Null when closing needs no answer, as for the download window.
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        // The member is emptied before the call, so a second close event cannot answer again and
        // the callback may take this window down.
        if (auto fn = std::exchange(closed, nullptr))
            fn();
    }
};

} // namespace

StandardUserDriver::StandardUserDriver(UserDriverDelegate* delegate, std::function<bool()> inFocus, QObject* parent)
    : QObject(parent), m_delegate(delegate), m_inFocus(std::move(inFocus))
{}

StandardUserDriver::~StandardUserDriver()
{
    // The window has no parent widget that would delete it, so it has to be taken down here.
    closeWindow();
}

QWidget* StandardUserDriver::window() const
{
    // Closing by the title bar only hides the window and leaves m_window set, so visibility has to
    // be tested too.
    return m_window && m_window->isVisible() ? m_window.data() : nullptr;
}

void StandardUserDriver::showUpdateFound(
    const UpdateItem& item, UpdateStage stage, bool userInitiated, std::function<void(UpdateChoice)> reply)
{
    // A check the user asked for is shown here without asking. Only a scheduled one, with a
    // delegate that supports gentle reminders, can be left to the delegate.
    bool handle = true;
    if (!userInitiated && m_delegate && m_delegate->supportsGentleScheduledUpdateReminders())
        handle = m_delegate->shouldHandleShowingScheduledUpdate(item, m_inFocus && m_inFocus());
    // The delegate is told in both cases; `handle` says whether this window shows the update.
    if (m_delegate)
        m_delegate->willHandleShowingUpdate(handle, item, stage);
    // `reply` is not called on this path. An older window is removed so that it does not stay up
    // beside the delegate's own reminder.
    if (!handle) {
        closeWindow();
        return;
    }
    // Turns one choice into a callback without arguments, the form that buttons and closing need.
    // `reply` is copied, so it outlives this call.
    auto answer = [reply](UpdateChoice choice) { return [reply, choice] { reply(choice); }; };
    const QString version = item.displayVersion;
    switch (stage) {
    case UpdateStage::available:
        present(QStringLiteral("Tallowmere %1 is available").arg(version),
            QStringLiteral("The new version is checked, unpacked beside this one and installed when Tallowmere quits."),
            item.notes,
            {{"update-install", QStringLiteral("Install on Quit"), answer(UpdateChoice::install)},
                {"update-later", QStringLiteral("Later"), answer(UpdateChoice::later)}},
            answer(UpdateChoice::later));
        break;
    case UpdateStage::informative:
        present(QStringLiteral("Tallowmere %1 is available").arg(version),
            QStringLiteral("This copy of Tallowmere is not updated in place. Update it with its package manager "
                           "or from the download page."),
            item.notes,
            {{"update-open-page", QStringLiteral("Open Download Page"), answer(UpdateChoice::openPage)},
                {"update-later", QStringLiteral("Later"), answer(UpdateChoice::later)}},
            answer(UpdateChoice::later));
        break;
    // Only one answer is possible at this stage: OK and closing the window both send `later`.
    case UpdateStage::ready:
        present(QStringLiteral("Tallowmere %1 is ready").arg(version),
            QStringLiteral("It is installed when Tallowmere quits."), item.notes,
            {{"update-ok", QStringLiteral("OK"), answer(UpdateChoice::later)}}, answer(UpdateChoice::later));
        break;
    }
}

void StandardUserDriver::showDownloading(const UpdateItem& item)
{
    // No buttons and no closing callback: closing this window hides it and tells nobody, so the
    // download goes on.
    present(QStringLiteral("Downloading Tallowmere %1…").arg(item.displayVersion),
        QStringLiteral("The download is checked against Tallowmere's signature before anything is unpacked."), {}, {},
        nullptr);
}

void StandardUserDriver::showReadyToInstallOnQuit(const UpdateItem& item, std::function<void()> acknowledged)
{
    // `acknowledged` is given to both the button and the title bar, so either way of leaving the
    // window reports back, and only the first one does.
    present(QStringLiteral("Tallowmere %1 is ready").arg(item.displayVersion),
        QStringLiteral("It is installed when Tallowmere quits."), item.notes,
        {{"update-ok", QStringLiteral("OK"), acknowledged}}, acknowledged);
}

void StandardUserDriver::showUpToDate(const QString& version, std::function<void()> acknowledged)
{
    present(QStringLiteral("Tallowmere is up to date"),
        version.isEmpty() ? QStringLiteral("No newer version is available.")
                          : QStringLiteral("%1 is the newest version.").arg(version),
        {}, {{"update-ok", QStringLiteral("OK"), acknowledged}}, acknowledged);
}

void StandardUserDriver::showError(const QString& message, std::function<void()> acknowledged)
{
    present(QStringLiteral("The update failed"), message, {}, {{"update-ok", QStringLiteral("OK"), acknowledged}},
        acknowledged);
}

void StandardUserDriver::showNoUpdateFeed(std::function<void()> acknowledged)
{
    present(QStringLiteral("This build does not check for updates."),
        QStringLiteral("It was built without an update feed. Update it with its package manager or from its download "
                       "page."),
        {}, {{"update-ok", QStringLiteral("OK"), acknowledged}}, acknowledged);
}

void StandardUserDriver::dismissUpdateInstallation()
{
    // The delegate hears of the end of the session even when no window is open.
    if (m_delegate)
        m_delegate->willFinishUpdateSession();
    closeWindow();
}

void StandardUserDriver::closeWindow()
{
    if (!m_window)
        return;
    // The cast holds because present() is the only place that fills m_window, and it makes an
    // UpdateWindow.
    auto* window = static_cast<UpdateWindow*>(m_window.data());
    window->closed = nullptr;
    window->hide();
    // Deleted later: the button that led here may still be inside its click.
    window->deleteLater();
    // Cleared at once, not when the deletion happens, so a late click from this window no longer
    // matches m_window.
    m_window = nullptr;
}

void StandardUserDriver::present(const QString& title, const QString& message, const QString& notes,
    std::vector<Button> buttons, std::function<void()> closed)
{
    // A window still open goes without an answer, so the callbacks of the previous show call are
    // dropped.
    closeWindow();
    auto* window = new UpdateWindow;
    window->setObjectName(QStringLiteral("update-window"));
    window->setWindowTitle(QStringLiteral("Software Update"));
    // Closing must only hide the window; deleting it is left to closeWindow().
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    // Room around every text, and a width that lets a message wrap instead of meeting the border.
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(12);
    window->setMinimumWidth(minimumWidth);
    auto* heading = new QLabel(title, window);
    heading->setObjectName(QStringLiteral("update-title"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* text = new QLabel(message, window);
    text->setObjectName(QStringLiteral("update-message"));
    text->setWordWrap(true);
    // The message can be free text, as in showError(), so markup characters are shown as written.
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    if (!notes.isEmpty()) {
        auto* notesView = new QPlainTextEdit(notes, window);
        notesView->setObjectName(QStringLiteral("update-notes"));
        notesView->setReadOnly(true);
        layout->addWidget(notesView);
    }
    auto* row = new QHBoxLayout;
    // The stretch takes the spare width and pushes the buttons to the end of the row.
    row->addStretch();
    for (auto& button : buttons) {
        auto* push = new QPushButton(button.text, window);
        push->setObjectName(QString::fromLatin1(button.name));
        // Every button closes the window; what it answers may open the next one.
        connect(push, &QPushButton::clicked, this, [this, window, pressed = button.pressed] {
            // A window that was replaced lives on until its deferred deletion, and a click on it
            // must not answer for the new one.
            if (m_window != window)
                return;
            // Has to come before the answer: `pressed` may call present(), and closing afterwards
            // would take down the window it just opened.
            closeWindow();
            if (pressed)
                pressed();
        });
        row->addWidget(push);
    }
    layout->addLayout(row);
    window->closed = std::move(closed);
    m_window = window;
    // Shown before it is placed, because frameGeometry() knows the final size only then. With the
    // screen's centre at (960, 540) and a frame at (0, 0) whose centre is (200, 150), the window
    // moves to (760, 390).
    window->show();
    // Centred once its layout has settled its size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->frameGeometry().center()
            + window->frameGeometry().topLeft());
    window->raise();
    window->activateWindow();
}

} // namespace platform::updates
