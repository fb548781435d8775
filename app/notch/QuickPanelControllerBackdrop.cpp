/*
 * Keeps the panel's backdrop, its tint and an optional picture, and carries them onto the panel
 * window. Loading fills the three members from the defaults and the stored picture file; the
 * setters change a member through assignObserved and write the choice back. A new picture travels
 * from the file dialog to a pool thread that stores it, then back to the application's thread,
 * where it must be in m_backdropPicture before the backdrop switches to it.
 */
#include "app/notch/QuickPanelController.h"

#include "app/notch/NotchPicture.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "platform/windows/Windows.h"
#include "shared/Json.h"
#include "shared/Observed.h"
#include "shared/design/ViewEnvironment.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QThreadPool>

namespace vesk {

namespace {

// The blurred picture kept from an earlier choice, when it reads.
std::optional<QImage> storedPicture()
{
    const QString location = NotchPicture::location();
    if (location.isEmpty())
        return std::nullopt;
    QImage image(location);
    // A file that is missing or cannot be decoded gives a null image, which counts here as having
    // no picture.
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

// Fills the members directly, so loading sends no signal, writes nothing back and leaves the
// window as it is.
void QuickPanelController::loadBackdrop()
{
    m_backdrop = backdrops::backdropFrom(m_defaults.text(backdrops::backdropKey));
    m_backdropTint = backdrops::tintFrom(m_defaults.text(backdrops::tintKey));
    m_backdropPicture = storedPicture();
}

void QuickPanelController::setBackdrop(NotchBackdrop backdrop)
{
    // With no picture in hand the chooser opens instead, and both the current backdrop and the
    // stored one stay, so a cancelled dialog changes nothing. storePicture calls back in here once
    // it holds an image.
    if (backdrop == NotchBackdrop::picture && !m_backdropPicture) {
        choosePicture();
        return;
    }
    if (assignObserved(this, m_backdrop, backdrop, &QuickPanelController::backdropChanged))
        applyPanelAppearance();
    m_defaults.setText(backdrops::backdropKey, rawText(backdrop));
}

void QuickPanelController::setBackdropTint(NotchTint tint)
{
    assignObserved(this, m_backdropTint, tint, &QuickPanelController::backdropChanged);
    m_defaults.setText(backdrops::tintKey, rawText(tint));
    // Picking a tint while another backdrop shows also switches to the tint. When the tint already
    // shows, the window needs no new appearance, because applyPanelAppearance does not depend on
    // which tint it is.
    if (m_backdrop != NotchBackdrop::tint)
        setBackdrop(NotchBackdrop::tint);
}

void QuickPanelController::choosePicture()
{
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Choose a picture for the notch background"));
    // The dialog has no parent to free it, so it deletes itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.tif *.tiff *.gif *.heic *.avif)"));
    connect(dialog, &QFileDialog::fileSelected, this, &QuickPanelController::storePicture);
    dialog->open();
}

void QuickPanelController::storePicture(const QString& source)
{
    // The controller may be gone before the worker ends, so the worker only carries this weak
    // pointer along; it is tested in the queued call, on the application object's thread.
    QPointer<QuickPanelController> self(this);
    QThreadPool::globalInstance()->start([self, source] {
        NotchPicture::Result result = NotchPicture::store(source, NotchPicture::location());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result = std::move(result)] {
                if (!self)
                    return;
                // A failed store changes only the notice; the earlier picture and backdrop remain.
                if (!result.image) {
                    assignObserved(self.data(), self->m_pictureNotice, std::optional<QString>(result.notice),
                        &QuickPanelController::pictureNoticeChanged);
                    return;
                }
                assignObserved(self.data(), self->m_pictureNotice, std::optional<QString>(),
                    &QuickPanelController::pictureNoticeChanged);
                // The picture goes in first, since setBackdrop would otherwise open the chooser
                // again. The signal is sent here because replacing one picture with another leaves
                // the backdrop value itself the same.
                self->m_backdropPicture = result.image;
                emit self->backdropChanged();
                self->setBackdrop(NotchBackdrop::picture);
            },
            Qt::QueuedConnection);
    });
}

void QuickPanelController::applyPanelAppearance()
{
    // Before the window exists there is nothing to dress; the choice already stands in m_backdrop.
    if (!m_window)
        return;
    // Light ink cannot stand on a coloured or see-through backdrop, so those are always dark.
    const VeskAppearance appearance = m_backdrop != NotchBackdrop::black ? VeskAppearance::dark : panelAppearance();
    applyVeskAppearance(*m_window, appearance);
    ViewEnvironment::install(*m_window, m_desktopAppearance).setFinish(finish());
    // The glass fill is see-through; a blur behind it keeps the desktop from showing sharp.
    m_windows.setBlursBehind(*m_window, m_backdrop == NotchBackdrop::glass);
}

} // namespace vesk
