/*
 * Holds the panel's backdrop choice, writes changes to the defaults and dresses the panel window
 * to match. The constructor loads the stored state; after that the setters update the members,
 * signal the change and store the raw name. A chosen picture goes through the executor first and
 * selects itself once it is there. Changes of backdrop end in applyPanelAppearance(), which reads
 * the window afresh from the placement.
 */
#include "app/notch/NotchBackdrops.h"

#include "app/notch/NotchPicture.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelWindow.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "platform/windows/Windows.h"
#include "shared/Json.h"
#include "shared/Observed.h"
#include "shared/design/ViewEnvironment.h"

#include <QFileInfo>
#include <QPointer>

namespace vesk {

namespace {

// The blurred picture kept from an earlier choice, when it reads.
std::optional<QImage> storedPicture()
{
    const QString location = NotchPicture::location();
    // Qt looks for a missing file under every image format's suffix, loading each format's plug-in.
    if (location.isEmpty() || !QFileInfo::exists(location))
        return std::nullopt;
    QImage image(location);
    // A file that exists but cannot be decoded counts as no picture, so a filled optional holds an
    // image that can be drawn.
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

NotchBackdrops::NotchBackdrops(Platform platform, const NotchPlacement& placement, QObject* parent)
    : QObject(parent),
      m_defaults(platform.defaults),
      m_windows(platform.windows),
      m_executor(platform.executor),
      m_desktopAppearance(platform.appearance),
      m_placement(placement)
{
    // The members are set directly, without signals or a change to the window. A stored choice of
    // picture is kept even when no picture loads; the layer then paints black.
    m_backdrop = backdrops::backdropFrom(m_defaults.text(backdrops::backdropKey));
    m_backdropTint = backdrops::tintFrom(m_defaults.text(backdrops::tintKey));
    m_backdropPicture = storedPicture();
}

void NotchBackdrops::setBackdrop(NotchBackdrop backdrop)
{
    if (backdrop == NotchBackdrop::picture && !m_backdropPicture)
        return;
    if (assignObserved(this, m_backdrop, backdrop, &NotchBackdrops::backdropChanged))
        applyPanelAppearance();
    m_defaults.setText(backdrops::backdropKey, rawText(backdrop));
}

void NotchBackdrops::setBackdropTint(NotchTint tint)
{
    // The tint is set before the backdrop switches, so listeners told of the switch already find
    // the new colour.
    assignObserved(this, m_backdropTint, tint, &NotchBackdrops::backdropChanged);
    m_defaults.setText(backdrops::tintKey, rawText(tint));
    if (m_backdrop != NotchBackdrop::tint)
        setBackdrop(NotchBackdrop::tint);
}

void NotchBackdrops::choosePicture(const QString& source)
{
    // The work captures only the path, and the completion holds a guarded pointer, because this
    // object may be destroyed while the picture is being made.
    QPointer<NotchBackdrops> self(this);
    m_executor.run([source](std::stop_token) { return NotchPicture::store(source, NotchPicture::location()); },
        [self](NotchPicture::Result result) {
            if (!self)
                return;
            if (!result.image) {
                assignObserved(self.data(), self->m_pictureNotice, std::optional<QString>(result.notice),
                    &NotchBackdrops::pictureNoticeChanged);
                return;
            }
            assignObserved(
                self.data(), self->m_pictureNotice, std::optional<QString>(), &NotchBackdrops::pictureNoticeChanged);
            // The picture has to be in place before setBackdrop(), which refuses the picture
            // backdrop without one. The signal is sent by hand because a new picture may replace
            // another while the backdrop value stays the same.
            self->m_backdropPicture = result.image;
            emit self->backdropChanged();
            self->setBackdrop(NotchBackdrop::picture);
        });
}

void NotchBackdrops::applyPanelAppearance()
{
    QuickPanelWindow* window = m_placement.window();
    if (!window)
        return;
    // Light ink cannot stand on a coloured or see-through backdrop, so those are always dark.
    const VeskAppearance appearance =
        m_backdrop != NotchBackdrop::black ? VeskAppearance::dark : m_placement.panelAppearance();
    applyVeskAppearance(*window, appearance);
    ViewEnvironment::install(*window, m_desktopAppearance).setFinish(m_placement.finish());
    // The glass fill is see-through; a blur behind it keeps the desktop from showing sharp.
    m_windows.setBlursBehind(*window, m_backdrop == NotchBackdrop::glass);
}

} // namespace vesk
