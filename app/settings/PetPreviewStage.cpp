/*
 * Turns the pet's state, the finish and the clock into one picture, then paints it. tick()
 * computes step, pose, squash and picture together, and paintEvent only draws what it stored. It
 * runs after each pet signal connected here, a finish or reduce motion change, the start and end
 * of a preview, and its own redraw wait. A preview is just a start time: the frame is worked out
 * from the time passed, so a late or extra tick cannot shift the sequence.
 */
#include "app/settings/PetPreviewStage.h"

#include "app/pet/CompanionArtwork.h"
#include "app/pet/DeskCompanion.h"
#include "app/pet/PetWearables.h"
#include "platform/appearance/DesktopAppearance.h"
#include "shared/design/Finish.h"
#include "shared/design/Shapes.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace vesk {

namespace {

// Indexed by frame 0 to 5. The last entry starts at 1.0 second and holds until the preview ends; a
// change of length must also change the two limits of 5 in tick().
constexpr std::array trickSteps{0, 1, 2, 2, 1, 0};
constexpr double groundRadius = 14;
constexpr double pictureBox = 74;
constexpr double lift = 5;
// Clock sums such as 0.2 + 0.4 land a hair under the frame they reach.
constexpr double frameSlack = 1e-9;

} // namespace

// The clock is held by reference and must outlive the stage, while the pet and the appearance may
// go first. The closing tick() gives the first paint a picture.
PetPreviewStage::PetPreviewStage(DeskCompanion& pet, VeskFinish finish, platform::clock::Clock& clock,
    platform::appearance::DesktopAppearance* appearance, QWidget* parent)
    : QWidget(parent), m_pet(&pet), m_finish(finish), m_clock(clock), m_appearance(appearance)
{
    setObjectName(QStringLiteral("desk-pet-stage"));
    setFixedSize(stageSize);
    connect(&pet, &DeskCompanion::preferencesChanged, this, &PetPreviewStage::tick);
    connect(&pet, &DeskCompanion::customImageChanged, this, &PetPreviewStage::tick);
    connect(&pet, &DeskCompanion::focusingChanged, this, &PetPreviewStage::tick);
    if (appearance)
        connect(
            appearance, &platform::appearance::DesktopAppearance::reduceMotionChanged, this, &PetPreviewStage::tick);
    tick();
}

PetPreviewStage::~PetPreviewStage()
{
    m_end.cancel();
    m_redraw.cancel();
}

void PetPreviewStage::setFinish(VeskFinish finish)
{
    if (m_finish == finish)
        return;
    m_finish = finish;
    tick();
}

bool PetPreviewStage::reduceMotion() const
{
    return m_appearance && m_appearance->reduceMotion();
}

void PetPreviewStage::startPreview()
{
    m_previewStart = m_clock.continuous();
    // A second press cancels the running wait: the preview ends 1.35 seconds after the latest one.
    m_end.cancel();
    QPointer self(this);
    m_end = m_clock.after(previewSeconds, [self] {
        if (!self)
            return;
        // Cleared before the tick, which would otherwise still find a preview and keep the trick
        // pose.
        self->m_previewStart.reset();
        self->tick();
    });
    tick();
}

void PetPreviewStage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A preview still marked when the tab comes back waits its whole length again.
    if (m_previewStart && !m_end.active())
        startPreview();
}

void PetPreviewStage::tick()
{
    // Signals can bring a tick before the planned one, so the old wait goes first and at most one
    // is pending.
    m_redraw.cancel();
    if (!m_pet)
        return;
    const bool napping = m_pet->napping();
    const bool focusing = m_pet->focusing();
    // A nap or a focus session hides the trick without stopping its clock; if it ends in time, the
    // trick resumes at the frame now due.
    const bool tricking = m_previewStart && !napping && !focusing;
    int frame = 0;
    double elapsed = 0;
    if (m_previewStart) {
        elapsed = std::max(0.0, m_clock.continuous() - *m_previewStart);
        // 0.5 seconds gives floor(2.5), frame 2. From 1.2 seconds on the floor is 6, and the cap
        // keeps the index inside trickSteps.
        frame = std::min(5, int(std::floor(elapsed * framesPerSecond + frameSlack)));
    }
    const bool still = reduceMotion();
    const int step = still ? 2 : trickSteps[std::size_t(frame)];
    m_step = step;
    m_pose = napping ? CompanionPose::rest : tricking ? CompanionPose::trick : CompanionPose::walk;

    const CompanionSkin skin = m_pet->skin();
    const bool monochrome = m_finish == VeskFinish::monochrome;
    // A custom skin without an image falls through to the sprite call.
    const bool custom = skin == CompanionSkin::custom && m_pet->customImage();
    QImage picture = custom ? *m_pet->customImage() : artwork::sprite(skin, tricking ? step : 0, m_pose, monochrome);
    // Headphones replace the chosen accessory during focus; the two are not worn together.
    const PetWearable wearing = focusing ? PetWearable::headphones : m_pet->accessory();
    if (wearing != PetWearable::none)
        picture = wearables::apply(wearing, picture, skin, monochrome);
    m_picture = picture;
    // A custom picture has no trick frames, so its height moves instead: 0.94 at step 1, 0.88 at
    // step 2.
    m_squash = custom && tricking ? 1 - 0.06 * step : 1;
    update();

    // The next frame boundary, never sooner than the shortest redraw; none once the frames end.
    if (tricking && !still && frame < 5) {
        // At 0.25 seconds the wait is 0.15, up to the boundary at 0.4. At 0.35 only 0.05 is left,
        // so it waits 0.14 and redraws at 0.49, still within frame 2.
        const double next = std::max((frame + 1) / framesPerSecond - elapsed, shortestRedraw);
        QPointer self(this);
        m_redraw = m_clock.after(next, [self] {
            if (self)
                self->tick();
        });
    }
}

QRectF PetPreviewStage::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    const QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(pictureBox, pictureBox), Qt::KeepAspectRatio);
    // Centred and lifted; a squash keeps the bottom edge where it stands.
    const double bottom = (stageSize.height() + fitted.height()) / 2 - lift;
    // A square picture is 74 high with its bottom at 82. Squashed to 0.88 it is 65.12 high, and
    // its top drops from 8 to 16.88.
    const double height = fitted.height() * m_squash;
    return QRectF((stageSize.width() - fitted.width()) / 2, bottom - height, fitted.width(), height);
}

void PetPreviewStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QPainterPath ground = Shapes::continuousRoundedRect(bounds, groundRadius);
    painter.fillPath(ground, Finish::grey(0.095));
    painter.save();
    painter.setClipPath(ground);
    QColor dot(255, 255, 255);
    dot.setAlphaF(0.19f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    for (double x = 5; x < bounds.width(); x += 6)
        for (double y = 5; y < bounds.height(); y += 6)
            painter.drawEllipse(QRectF(x, y, 1, 1));
    // Lifts the clip that kept the dots inside the rounded corners, so the pet is not cut by it.
    painter.restore();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(pictureRect(), m_picture);
}

} // namespace vesk
