#pragma once

#include "app/music/RecordHandle.h"
#include "app/notch/NotchBackdrop.h"
#include "shared/Module.h"
#include "shared/NotchPresets.h"
#include "shared/PanelLayout.h"
#include "shared/design/ViewEnvironment.h"

#include <QPixmap>
#include <QPointer>
#include <memory>
#include <optional>
#include <QWidget>

class QVBoxLayout;

namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}

namespace vesk {

class Animator;
class NotchLayoutEditor;
class QuickPanelBodies;
class QuickPanelHeader;
class QuickPanelController;
class VeskModel;

// The whole content of the open notch panel: the header, one of the bodies, and the panel's
// rounded background and border over its backdrop. The header keeps its controls and sets their
// symbols, labels and visibility from the controller; the body is made again only when its kind,
// modules, compactness or ground change. Main thread only.
class QuickPanelSurface : public QWidget {
    Q_OBJECT

public:
    enum class Body { editor, pocket, musicAndSound, empty, compactStrip, grid };
    // The first body that applies, in this order.
    static Body bodyFor(bool editing, bool pocket, bool musicAndSound, const PanelLayout& layout);

    // Radii, paddings and fills of the panel by backdrop, notch and face.
    struct Frame {
        enum class Inner { none, surface, graphite };
        enum class Outer { none, black, backdrop };
        double spacing;     // between header and body
        double padding;     // around header and body
        double innerRadius; // of the inner background
        Inner inner;
        bool innerBorder; // a 1-point line inside a radius-22 shape
        double margin;    // between the inner and the outer shape
        Outer outer;      // filling the radius-22 outer shape
        bool operator==(const Frame&) const = default;
    };
    static constexpr double outerRadius = 22;
    static Frame frameFor(NotchBackdrop backdrop, bool notch, bool musicAndSound);

    // The header's title.
    static QString titleFor(bool pocket, bool editing, bool musicAndSound, const NotchPresets& presets);

    // The record platform lets the music tiles carry the record handle.
    QuickPanelSurface(QuickPanelController& controller, VeskModel& model, platform::clock::Clock& clock,
        platform::executor::Executor& executor, RecordHandle::Platform record, QWidget* parent = nullptr);
    ~QuickPanelSurface() override;

    Body body() const { return m_body; }
    Frame frame() const;
    // The layout editor, while editing.
    NotchLayoutEditor* editor() const { return m_editor; }
    // The tiles' contents in layout order, while the tiles show.
    const std::vector<QWidget*>& tileContents() const { return m_contents; }

    // How far the panel shows: 1 open, 0 closed; the scale and opacity follow it.
    double openness() const { return m_openness; }
    double scaleX() const;
    double scaleY() const;
    double opacity() const { return m_openness; }
    bool animating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What the panel's ground is drawn from; the cached ground is redrawn when it changes.
    struct GroundKey {
        QSize size;
        qreal pixelRatio;
        Frame frame;
        ColorScheme scheme;
        VeskFinish finish;
        NotchBackdrop backdrop;
        NotchTint tint;
        qint64 picture;
        bool operator==(const GroundKey&) const = default;
    };
    void paintGround(QPainter& painter, const Frame& f, ColorScheme scheme, VeskFinish finish) const;

    // What the body view is made for; the tiles follow their readings themselves.
    struct BodyKey {
        Body body;
        std::vector<Module> modules;
        bool compact;
        bool black;
        bool operator==(const BodyKey&) const = default;
    };

    void followExpanded();
    void scheduleRebuild();
    void rebuild();
    void updateBody();
    void retire(QWidget* view);

    QPointer<QuickPanelController> m_controller;
    QPointer<VeskModel> m_model;
    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    RecordHandle::Setup m_record;
    Body m_body = Body::empty;
    QVBoxLayout* m_stack = nullptr;
    QuickPanelHeader* m_header = nullptr;
    NotchLayoutEditor* m_editor = nullptr;
    std::unique_ptr<QuickPanelBodies> m_bodies;
    std::optional<BodyKey> m_bodyKey;
    QWidget* m_bodyView = nullptr;
    std::vector<QWidget*> m_contents;
    std::vector<QPointer<QWidget>> m_retired; // replaced views not yet deleted
    bool m_rebuildPending = false;
    bool m_stale = false; // a change came while the panel was shut
    std::unique_ptr<Animator> m_animator;
    int m_motion = 0;
    double m_openness = 0;
    // A frame of the record repaints the panel under it, so the ground is drawn once and copied.
    std::optional<GroundKey> m_groundKey;
    QPixmap m_ground;
};

} // namespace vesk
