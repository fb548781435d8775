/*
 * Draws the open panel's ground and keeps one body under the header: the editor, the pocket, music
 * and sound, an empty state, a strip or a grid. Signals from the controller and the model lead to
 * a rebuild, usually posted so that a burst becomes one. Rebuild works out the frame and the kind
 * of body, refreshes the header, and replaces the body only if its key changed. Painting is
 * separate: the ground is drawn into a cached pixmap and copied until something it depends on
 * changes.
 */
#include "app/notch/QuickPanelSurface.h"

#include "app/notch/NotchBackdrops.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchLayoutEditor.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelBodies.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelHeader.h"
#include "app/notch/SoundControls.h"
#include "app/panel/MusicTile.h"
#include "app/shell/VeskModel.h"
#include "app/tools/camera/CameraMirror.h"
#include "platform/executor/Executor.h"
#include "shared/design/Animation.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Finish.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Under this preset, or with none selected, the music face is titled “Music + Sound”; under
// another preset it carries that preset's name.
const QString musicPresetID = QStringLiteral("music");

} // namespace

// Takes a view out of the tree at once, so nothing finds it, and deletes it once the current event
// is handled: a press inside it may be what replaced it. One still waiting goes with the surface, as
// its tiles hold the clock and the model.
void QuickPanelSurface::retire(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
    // Entries whose widget has since been deleted are cleared out here, so the list does not grow
    // with each body change.
    std::erase_if(m_retired, [](const QPointer<QWidget>& retired) { return retired.isNull(); });
    m_retired.emplace_back(view);
}

// The order of the tests is the priority. Editing wins over everything, and an empty layout counts
// only when neither the pocket nor the music face is up.
QuickPanelSurface::Body QuickPanelSurface::bodyFor(
    bool editing, bool pocket, bool musicAndSound, const PanelLayout& layout)
{
    if (editing)
        return Body::editor;
    if (pocket)
        return Body::pocket;
    if (musicAndSound)
        return Body::musicAndSound;
    if (layout.modules().empty())
        return Body::empty;
    return layout.usesCompactStrip() ? Body::compactStrip : Body::grid;
}

// Black at a notch, outside music, gives padding 13, margin 3 and radius 18: a black outer shape
// with the surface inset by 3. Black without a notch has no margin or outer shape, but a border.
// Other backdrops fill the outer shape and leave the inner one out.
QuickPanelSurface::Frame QuickPanelSurface::frameFor(NotchBackdrop backdrop, bool notch, bool musicAndSound)
{
    const bool black = backdrop == NotchBackdrop::black;
    Frame frame{};
    frame.spacing = musicAndSound ? 8 : 10;
    frame.padding = musicAndSound ? 11 : 13;
    frame.innerRadius = notch ? 18 : 22;
    frame.inner = !black ? Frame::Inner::none : (musicAndSound ? Frame::Inner::graphite : Frame::Inner::surface);
    frame.innerBorder = !musicAndSound && !notch && black;
    frame.margin = notch ? 3 : 0;
    frame.outer = !black ? Frame::Outer::backdrop : (notch ? Frame::Outer::black : Frame::Outer::none);
    return frame;
}

QString QuickPanelSurface::titleFor(bool pocket, bool editing, bool musicAndSound, const NotchPresets& presets)
{
    if (pocket)
        return QStringLiteral("Pocket");
    if (editing)
        return QStringLiteral("Notch Modules");
    const std::optional<NotchPreset> selected = presets.selected();
    if (musicAndSound)
        return !selected || selected->id == musicPresetID ? QStringLiteral("Music + Sound") : selected->name;
    return selected ? selected->name : QStringLiteral("Tallowmere");
}

QuickPanelSurface::QuickPanelSurface(QuickPanelController& controller, VeskModel& model, platform::clock::Clock& clock,
    platform::executor::Executor& executor, RecordHandle::Platform record, QWidget* parent)
    : QWidget(parent),
      m_controller(&controller),
      m_model(&model),
      m_clock(clock),
      m_executor(executor),
      m_record{record, &controller}
{
    setObjectName(QStringLiteral("vesk-quick-panel"));
    setAccessibleName(QStringLiteral("Notch"));
    m_stack = new QVBoxLayout(this);
    m_header = new QuickPanelHeader(controller, model, clock);
    m_stack->addWidget(m_header);
    // The editor is made once and reused, unlike the other bodies. It is a hidden child until
    // updateBody puts it in the stack.
    m_editor = new NotchLayoutEditor(controller.layouts(), clock, executor, this);
    m_editor->hide();
    // Must exist before the rebuild at the end of this constructor, which asks it for the first
    // body.
    m_bodies = std::make_unique<QuickPanelBodies>(controller, model, clock, m_record);

    const auto later = [this] { scheduleRebuild(); };
    NotchPlacement& placement = controller.placement();
    for (auto signal : {&NotchPlacement::modeChanged, &NotchPlacement::notchChanged,
             &NotchPlacement::opensOnHoverChanged, &NotchPlacement::showingPocketChanged})
        connect(&placement, signal, this, later);
    // Shut, the panel only notes a layout switch and catches up as it opens: a starter desk or an
    // automatic switch can change the layout many times unseen, and the tiles are the costly part.
    const auto whenShown = [this] {
        if (isVisible())
            scheduleRebuild();
        else
            m_stale = true;
    };
    for (auto signal : {&NotchLayouts::presetsChanged, &NotchLayouts::layoutChanged})
        connect(&controller.layouts(), signal, this, whenShown);
    connect(&controller.backdrops(), &NotchBackdrops::backdropChanged, this, later);
    connect(&placement, &NotchPlacement::editingLayoutChanged, this, [this] {
        // On leaving the editor its state is reset at once, before the posted rebuild swaps it
        // out.
        if (m_controller && !m_controller->placement().editingLayout())
            m_editor->reset();
        scheduleRebuild();
    });
    connect(&model, &VeskModel::finishChanged, this, later);
    connect(&model, &VeskModel::appearanceChanged, this, [this] {
        // The appearance is applied straight away, so the rebuild that follows already works with
        // it.
        if (m_controller)
            m_controller->backdrops().applyPanelAppearance();
        scheduleRebuild();
    });
    connect(&controller.commands().cameraMirror(), &CameraMirror::isOpenChanged, this, later);
    connect(&placement, &NotchPlacement::modeChanged, this, [this] { followExpanded(); });
    followExpanded();
    rebuild();
}

QuickPanelSurface::~QuickPanelSurface()
{
    // Retired views have no parent, so Qt's tree would not delete them with the surface. Those
    // already gone read as null, and deleting null does nothing.
    for (const QPointer<QWidget>& retired : m_retired)
        delete retired.data();
}

QuickPanelSurface::Frame QuickPanelSurface::frame() const
{
    if (!m_controller)
        return frameFor(NotchBackdrop::black, false, false);
    return frameFor(m_controller->backdrops().backdrop(), m_controller->placement().notch().has_value(),
        m_controller->placement().showsMusicAndSound());
}

void QuickPanelSurface::scheduleRebuild()
{
    // Several signals in one turn lead to a single rebuild: a switch that raises both
    // presetsChanged and layoutChanged posts once. The flag is cleared before the rebuild runs, so
    // a change made during it can post another.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    m_executor.post(this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void QuickPanelSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up directly instead of posting, so the panel does not first appear with the old
    // layout's tiles.
    if (std::exchange(m_stale, false))
        rebuild();
}

void QuickPanelSurface::rebuild()
{
    // A rebuild for any reason covers a noted layout change too, so the next show has nothing left
    // to do.
    m_stale = false;
    if (!m_controller || !m_model)
        return;
    const Frame f = frame();
    // The content clears both the margin and the padding: 13 + 3 = 16 at a notch, or 11 + 3 = 14
    // in the music face.
    const double inset = f.padding + f.margin;
    m_stack->setContentsMargins(int(inset), int(inset), int(inset), int(inset));
    m_stack->setSpacing(int(f.spacing));
    QuickPanelController& c = *m_controller;
    // Set before updateBody, which builds its key from it.
    m_body = bodyFor(c.placement().editingLayout(), c.placement().showingPocket(), c.placement().showsMusicAndSound(),
        c.layouts().layout());
    m_header->refresh();
    updateBody();
    update();
}

void QuickPanelSurface::updateBody()
{
    QuickPanelController& c = *m_controller;
    const PanelLayout layout = c.layouts().layout();
    // Holds just what forces new tiles. Of the backdrop, only whether it is black counts, so a new
    // tint or picture repaints the ground and keeps the body.
    const BodyKey key{
        m_body, layout.modules(), layout.usesCompactStrip(), c.backdrops().backdrop() == NotchBackdrop::black};
    if (key != m_bodyKey) {
        m_bodyKey = key;
        // The editor is only taken out of the layout and hidden, since it is used again; any other
        // body is retired for good.
        if (m_bodyView != m_editor)
            retire(m_bodyView);
        m_stack->removeWidget(m_editor);
        m_editor->hide();
        // These are plain pointers that may lead into the body just retired, so they are dropped
        // before the new one fills the list.
        m_contents.clear();
        m_bodyView = m_body == Body::editor ? m_editor : m_bodies->make(m_body, m_contents);
        m_stack->addWidget(m_bodyView, 1);
        m_bodyView->show();
    }
    // Runs even when the body was kept, so a music tile follows the panel opening and closing
    // without being rebuilt.
    for (QWidget* content : m_contents)
        if (auto* music = qobject_cast<MusicTile*>(content))
            music->setWindowVisible(c.placement().expanded());
}

void QuickPanelSurface::paintEvent(QPaintEvent*)
{
    if (!m_controller || size().isEmpty())
        return;
    QPainter painter(this);
    const Environment environment = ViewEnvironment::of(this);
    const Frame f = frame();
    // The copy stays sharp only when it lands pixel for pixel; any other transform paints directly.
    const QTransform device = painter.deviceTransform();
    // Rotation, shear, uneven scaling and mirroring all take the direct path, because the cache is
    // described by one positive pixel ratio.
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) {
        paintGround(painter, f, environment.scheme, environment.finish);
        return;
    }
    const std::optional<QImage>& picture = m_controller->backdrops().backdropPicture();
    // Lists everything the ground is drawn from, so a new input to paintGround has to be added
    // here or the old picture stays up. The picture is compared by its cache key, not its pixels,
    // with 0 for none.
    const GroundKey key{size(), device.m11(), f, environment.scheme, environment.finish,
        m_controller->backdrops().backdrop(), m_controller->backdrops().backdropTint(),
        picture ? picture->cacheKey() : 0};
    if (key != m_groundKey) {
        // A surface of 400 by 200 at ratio 2 gets an 800 by 400 pixmap that still draws at 400 by
        // 200. It is cleared to transparent because a new pixmap's content is undefined and the
        // rounded corners stay unpainted.
        m_ground = QPixmap((QSizeF(size()) * key.pixelRatio).toSize());
        m_ground.setDevicePixelRatio(key.pixelRatio);
        m_ground.fill(Qt::transparent);
        QPainter ground(&m_ground);
        paintGround(ground, key.frame, key.scheme, key.finish);
        m_groundKey = key;
    }
    painter.drawPixmap(QPointF(0, 0), m_ground);
}

// Paints the outer shape, then the inner one over it, then the border. It reads the backdrop
// through m_controller without a check, so callers must make sure the controller is alive, as
// paintEvent does.
void QuickPanelSurface::paintGround(QPainter& painter, const Frame& f, ColorScheme scheme, VeskFinish finish) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    const QPainterPath outerShape = Shapes::continuousRoundedRect(outer, outerRadius);
    switch (f.outer) {
    case Frame::Outer::none:
        break;
    case Frame::Outer::black:
        painter.fillPath(outerShape, Qt::black);
        break;
    case Frame::Outer::backdrop:
        // The clip is undone before the inner shape is drawn, so it limits the backdrop alone.
        painter.save();
        painter.setClipPath(outerShape);
        NotchBackdropLayer::paint(painter, outer, m_controller->backdrops().backdrop(),
            m_controller->backdrops().backdropTint(), m_controller->backdrops().backdropPicture());
        painter.restore();
        break;
    }
    const QRectF inner = outer.adjusted(f.margin, f.margin, -f.margin, -f.margin);
    switch (f.inner) {
    case Frame::Inner::none:
        break;
    case Frame::Inner::surface:
        painter.fillPath(Shapes::continuousRoundedRect(inner, f.innerRadius), Finish::surface(scheme));
        break;
    case Frame::Inner::graphite:
        GraphitePanelSurface::paint(painter, inner, f.innerRadius, chassis(finish));
        break;
    }
    // A pen 1 wide straddles its path, so the half-point inset keeps the whole line inside the
    // rectangle.
    if (f.innerBorder)
        painter.strokePath(Shapes::continuousRoundedRect(inner.adjusted(0.5, 0.5, -0.5, -0.5), outerRadius),
            QPen(Finish::line(scheme), 1));
}

} // namespace vesk
