/*
 * Paints a cover that breathes and cross-fades, or hands the whole area to a child record widget
 * in the vinyl style. Setters that affect motion store their value and call follow, which compares
 * animates() with its last result, starts or ends the coast, and then brings the record and the
 * frame timeline into line. New bytes also pass through decode, which swaps the pictures and
 * starts the fade. Timeline and fade callbacks only change numbers and ask for a repaint;
 * paintEvent reads them.
 */
#include "app/panel/MusicArtworkView.h"

#include "app/desktop-music/views/CoverImage.h"
#include "app/music/NativeMusicRecord.h"
#include "shared/design/Accessibility.h"
#include "shared/design/Animation.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

MusicArtworkView::MusicArtworkView(platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_clock(clock),
      m_animator(std::make_unique<Animator>(clock, ViewEnvironment::reduceMotionOf(this)))
{
    setObjectName(QStringLiteral("music-artwork"));
    hideFromAccessibility(*this);
    // A view built outside its final window may find no environment yet, so this is tried again on
    // show and in follow.
    watchEnvironment();
}

// Both clock callbacks capture this, so they are cancelled before the members go.
MusicArtworkView::~MusicArtworkView()
{
    m_timeline.cancel();
    m_coast.cancel();
}

double MusicArtworkView::breathingScale(double t)
{
    // At t = 0 the cosine is 1 and the scale 1; half a breath later, at about 6.98 s, the cosine
    // is -1 and the scale 1.05. It never drops below 1, so the picture always covers its frame.
    return 1 + 0.025 * (1 - std::cos(0.45 * t));
}

bool MusicArtworkView::reduceMotion() const
{
    return ViewEnvironment::of(this).reduceMotion;
}

bool MusicArtworkView::animates() const
{
    return m_onScreen && m_playing && m_appearance.movesArtwork && !reduceMotion() && m_data.has_value();
}

void MusicArtworkView::setData(const std::optional<QByteArray>& data)
{
    // The m_decoded test lets a first call with no data through, although m_data is already empty,
    // so the placeholder goes through decode too.
    if (m_decoded && data == m_data)
        return;
    m_data = data;
    decode();
    follow();
}

void MusicArtworkView::setAppearance(const MusicAppearance& appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    if (!appearance.movesArtwork)
        m_scale = 1;
    follow();
    update();
}

void MusicArtworkView::setFrame(double width, double height)
{
    m_width = std::max(0.0, width);
    m_height = std::max(0.0, height);
    // The widget takes whole pixels while painting keeps the exact size: a width of 120.4 gives a
    // widget 120 wide and a frame of 120.4.
    setFixedSize(int(std::lround(m_width)), int(std::lround(m_height)));
    updateRecord();
    update();
}

void MusicArtworkView::setCornerRadius(double radius)
{
    m_cornerRadius = std::max(0.0, radius);
    update();
}

void MusicArtworkView::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    follow();
}

void MusicArtworkView::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    follow();
}

void MusicArtworkView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchEnvironment();
    if (!m_decoded) {
        decode();
        follow();
    }
}

// Reduce motion comes from the window, which may change while the view lives.
void MusicArtworkView::watchEnvironment()
{
    // The unique connection lets this run on every follow without calling the slot several times
    // per change.
    if (ViewEnvironment* environment = ViewEnvironment::find(this))
        connect(environment, &ViewEnvironment::changed, this, &MusicArtworkView::follow, Qt::UniqueConnection);
}

// Main thread, once per change of the bytes: drawing never decodes.
void MusicArtworkView::decode()
{
    m_decoded = true;
    // If a fade is still running, the picture it was bringing in becomes the outgoing one, and the
    // older picture is dropped.
    m_previous = m_image;
    // Bytes that cannot be decoded give a null image, which paintPicture replaces with the note
    // symbol.
    m_image = m_data ? QImage::fromData(*m_data) : QImage();
    ++m_coverID;
    // The old run is cancelled first, so two fades do not write m_fade at once.
    if (m_fadeRun)
        m_animator->cancel(m_fadeRun);
    m_fade = 0;
    m_fadeRun = m_animator->animate(
        0, 1, Timing::easeInOut(fadeDuration),
        [this](double value) {
            m_fade = value;
            update();
        },
        [this] {
            m_fadeRun = 0;
            m_previous = QImage();
        });
    // With no run in progress, the outgoing picture is not needed and its memory is released here.
    if (!m_fadeRun)
        m_previous = QImage();
    updateRecord();
    update();
}

// Runs after every input that may change whether the cover moves.
void MusicArtworkView::follow()
{
    watchEnvironment();
    const bool now = animates();
    // The first call always enters here, because m_lastAnimates is still empty. Later, pausing
    // turns true into false and starts a coast, and resuming ends it.
    if (m_lastAnimates != now) {
        m_lastAnimates = now;
        restartCoast();
    } else if (m_coasting && (!m_onScreen || reduceMotion())) {
        // A coast outlives neither the window leaving the screen nor a wish for reduced motion.
        m_coast.cancel();
        m_coasting = false;
    }
    updateRecord();
    // Comes last because it reads m_coasting, which the steps above may have changed.
    updateTimeline();
}

void MusicArtworkView::restartCoast()
{
    m_coast.cancel();
    // With the other conditions met, animates() can be false only because playback stopped or the
    // cover is missing; those are the cases that coast.
    m_coasting = !animates() && m_onScreen && m_appearance.movesArtwork && !reduceMotion();
    if (m_coasting)
        m_coast = m_clock.after(coastDuration, [this] {
            m_coasting = false;
            updateTimeline();
        });
}

void MusicArtworkView::updateTimeline()
{
    const bool runs = m_appearance.style != MusicArtworkStyle::vinyl && (animates() || m_coasting);
    // The record moves by itself, so the vinyl style needs no frames here. Acting only on a
    // difference keeps a running timeline from being restarted.
    if (runs == m_timeline.active())
        return;
    if (!runs) {
        m_timeline.cancel();
        return;
    }
    // Forgetting the last entry lets the first new frame draw at once.
    m_lastEntry.reset();
    m_timeline = m_clock.frames([this](double uptime) { tick(uptime); });
}

// Frames arriving too soon are dropped without moving m_lastEntry. At 60 frames a second they are
// about 0.0167 s apart, so every third one draws.
void MusicArtworkView::tick(double uptime)
{
    // A little slack, so display frames that land on the interval are not skipped by rounding.
    if (m_lastEntry && uptime - *m_lastEntry < frameInterval - 1e-6)
        return;
    m_lastEntry = uptime;
    ++m_entries;
    // The phase follows the clock's date rather than the time since starting, so views on one
    // clock breathe in step. The test for movesArtwork matters when movement is turned off during
    // a coast, which keeps ticking until its timer ends.
    m_scale = m_appearance.movesArtwork ? breathingScale(m_clock.now().secondsSinceReference) : 1;
    update();
}

void MusicArtworkView::updateRecord()
{
    const bool vinyl = m_appearance.style == MusicArtworkStyle::vinyl;
    if (!vinyl) {
        delete m_record;
        m_record = nullptr;
        return;
    }
    const double side = std::min(m_width, m_height);
    if (!m_record) {
        m_record = new NativeMusicRecord(m_clock, side, this);
        m_record->setObjectName(QStringLiteral("music-artwork-record"));
        // A child created after its parent is visible stays hidden until shown.
        m_record->show();
    }
    m_record->setSize(side);
    m_record->setData(m_data);
    m_record->setPlaying(m_playing);
    m_record->setActive(animates());
    m_record->setCoasts(m_onScreen && m_appearance.movesArtwork && !reduceMotion() && m_data.has_value());
    // Centres a square in the frame: 200 by 120 gives a side of 120 at x = 40, y = 0.
    m_record->setGeometry(int(std::lround((m_width - side) / 2)), int(std::lround((m_height - side) / 2)),
        int(std::lround(side)), int(std::lround(side)));
}

void MusicArtworkView::paintPicture(QPainter& painter, const QImage& image, const QRectF& frame) const
{
    if (!image.isNull()) {
        CoverImage::drawFilling(painter, image, frame);
        return;
    }
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    painter.fillRect(frame, Finish::base(scheme));
    // The symbol grows with the frame up to 24: a height of 60 gives 13.8, while 120 would give
    // 27.6 and is capped.
    const double pointSize = std::min(24.0, 0.23 * frame.height());
    Symbols::draw(painter, QStringLiteral("music.note"), Shapes::centredSquare(frame, Symbols::side(pointSize)),
        Finish::secondary(scheme), QFont::Medium);
}

void MusicArtworkView::paintEvent(QPaintEvent*)
{
    if (m_record)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(0, 0, m_width, m_height);
    const QPainterPath window = Shapes::continuousRoundedRect(frame, m_cornerRadius);

    painter.save();
    // The clip is set before the scaling, so the rounded window stays still while the picture
    // grows inside it.
    painter.setClipPath(window);
    const QPointF centre = frame.center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    if (m_fade < 1) {
        // The old picture is painted first and the new one over it: at m_fade = 0.25 they have
        // opacities 0.75 and 0.25.
        painter.setOpacity(1 - m_fade);
        paintPicture(painter, m_previous, frame);
    }
    painter.setOpacity(m_fade);
    paintPicture(painter, m_image, frame);
    // Drops the clip, scale and opacity, so the border neither breathes nor fades.
    painter.restore();

    QColor ink = Finish::text(ViewEnvironment::of(this).scheme);
    ink.setAlphaF(0.12f);
    Shapes::strokeInsideRoundedRect(painter, frame, m_cornerRadius, Shapes::borderPen(ink, 1));
}

} // namespace vesk
