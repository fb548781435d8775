#pragma once

#include "app/pet/CompanionSkin.h"
#include "platform/clock/Clock.h"
#include "shared/VeskFinish.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace platform::appearance {
class DesktopAppearance;
}

namespace vesk {

class DeskCompanion;

// The header card's small stage: a rounded ground with a dot grid and the pet, still unless a
// trick preview runs. A preview steps through the frames 0, 1, 2, 2, 1, 0 at five a second (one
// still frame under reduce motion) and ends 1.35 seconds after the latest press. The pet is drawn
// again only when its frame changes, at most every 0.14 seconds. Main thread only.
class PetPreviewStage final : public QWidget {
    Q_OBJECT

public:
    static constexpr double previewSeconds = 1.35;
    static constexpr double framesPerSecond = 5;
    static constexpr double shortestRedraw = 0.14;
    static constexpr QSize stageSize{118, 100};

    PetPreviewStage(DeskCompanion& pet, VeskFinish finish, platform::clock::Clock& clock,
        platform::appearance::DesktopAppearance* appearance, QWidget* parent = nullptr);
    ~PetPreviewStage() override;

    void setFinish(VeskFinish finish);
    // Starts the preview anew from now.
    void startPreview();
    bool previewing() const { return m_previewStart.has_value(); }

    // What is drawn now.
    int step() const { return m_step; }
    CompanionPose pose() const { return m_pose; }
    // The custom picture's height share while it squashes; 1 otherwise.
    double squash() const { return m_squash; }
    const QImage& picture() const { return m_picture; }
    // Where the picture is drawn, in the stage's points.
    QRectF pictureRect() const;

    QSize sizeHint() const override { return stageSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool reduceMotion() const;
    // Computes the frame for now and schedules the next change.
    void tick();

    QPointer<DeskCompanion> m_pet;
    VeskFinish m_finish;
    platform::clock::Clock& m_clock;
    QPointer<platform::appearance::DesktopAppearance> m_appearance;
    std::optional<double> m_previewStart; // continuous seconds
    platform::clock::Handle m_end;
    platform::clock::Handle m_redraw;
    int m_step = 0;
    CompanionPose m_pose = CompanionPose::walk;
    double m_squash = 1;
    QImage m_picture;
};

} // namespace vesk
