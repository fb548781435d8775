/*
 * Shows the music module of the bar: artwork with a thin position bar over it, title, artist and
 * transport buttons, or a prompt to connect a player. Notices from the services run the tile's
 * follow(), which reads the whole state again, fills the child widgets and ends in relayout(),
 * where they are placed by hand for a vertical or horizontal bar. The position bar keeps its own
 * one-shot timer: restart() arms it through tick(), and its callback redraws and arms the next.
 * Both widgets read the same playback, and new position samples go to the position bar alone.
 */
#include "app/bar/BarMusicTile.h"

#include "app/bar/BarButtonStyle.h"
#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarPanel.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vesk {

namespace {

void fillCapsule(QPainter& painter, const QRectF& r, const QColor& color)
{
    painter.fillPath(Shapes::capsule(r), color);
}

// The symbol in a font of `size` points, centred in the rectangle.
void drawSymbol(
    QPainter& painter, const QString& name, const QRectF& r, double size, const QColor& tint, QFont::Weight weight)
{
    const double side = Symbols::side(size);
    Symbols::draw(
        painter, name, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), tint, weight);
}

} // namespace

// ---- position bar ----

BarPositionBar::BarPositionBar(BarTileContext context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("bar-music-position"));
    // The bar lies on the artwork button, so a click on this strip must fall through for the
    // button to open the music section.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(static_cast<int>(barWidth), static_cast<int>(barHeight));
    // Hidden from assistive tools: the player's own controls say where the track is.
    setAccessibleName(QString());
    setAccessibleDescription(QString());
    // The window shown or hidden: ticking starts or stops; a move leaves it be.
    connect(&m_context.bar, &DesktopBarController::windowUpdated, this, [this] {
        // Compares what should run with what runs. A visible but paused bar also gets here;
        // restart() then refreshes the width and arms no timer.
        if (seen() != m_timer.active())
            restart();
    });
}

BarPositionBar::~BarPositionBar()
{
    m_timer.cancel();
}

// The unrounded width in points. At 100 s of a 290 s track it is 29 * 100 / 290 = 10; a position
// past the end is held at 29, and a missing or zero duration gives 0.
double BarPositionBar::fillWidth() const
{
    const NowPlaying& playback = m_context.model.services().playback();
    if (!playback.duration || *playback.duration <= 0)
        return 0;
    const double fraction = playback.position(m_context.clock) / *playback.duration;
    // Written as a negation so that NaN gives 0 as well as zero and negative fractions do.
    if (!(fraction > 0))
        return 0;
    return barWidth * std::min(fraction, 1.0);
}

// Screen pixels in one point of the bar, from the bar's own scale and the device's ratio. The
// lower limit of 0.25 keeps it above zero, because shownWidth() divides by it and tick() divides
// by a rate made from it.
double BarPositionBar::pixelsPerPoint() const
{
    return std::max(0.25, m_context.bar.scale() * devicePixelRatioF());
}

double BarPositionBar::shownWidth() const
{
    const double pixels = pixelsPerPoint();
    // With 2 pixels to a point, a fill of 10.3 is 20.6 pixels, cut to 20 and returned as 10.0. The
    // tiny addend keeps a product that lands just under a whole number from losing a pixel.
    return std::floor(fillWidth() * pixels + 1e-9) / pixels;
}

// Compares the rounded width, so progress within one pixel costs no repaint. m_shown starts at -1,
// which no width equals, so the first call asks for a repaint.
bool BarPositionBar::refresh()
{
    const double shown = shownWidth();
    if (shown == m_shown)
        return false;
    m_shown = shown;
    update();
    return true;
}

void BarPositionBar::follow()
{
    const NowPlaying& playback = m_context.model.services().playback();
    // Visibility is set before restart(), because seen() asks for it when deciding whether to
    // tick.
    setVisible(playback.duration && *playback.duration > 0);
    restart();
}

bool BarPositionBar::seen() const
{
    // The face is drawn through a scene, so its widgets stay visible while the window is hidden.
    const DesktopBarPanel* window = m_context.bar.window();
    // isVisibleTo() tells whether this widget itself has been hidden, as follow() does without a
    // duration; the window's own state is asked separately.
    return window && window->isVisible() && isVisibleTo(parentWidget());
}

// Brings the width up to date even when paused or unseen, then drops the pending wait before
// arming another, so two chains of ticks cannot run side by side.
void BarPositionBar::restart()
{
    refresh();
    m_timer.cancel();
    if (seen() && m_context.model.services().playback().isPlaying)
        tick();
}

// Arms one wait for the moment the next pixel fills. With 1 pixel to a point and a 290 s track the
// rate is 0.1 pixels a second; at 103 s the fill is 10.3, the next pixel is 11, and the wait is
// 0.7 / 0.1 + 0.01 = 7.01 s. A 10 s track fills 2.9 pixels a second, so the lower limit of one
// second applies and several pixels fill at once.
void BarPositionBar::tick()
{
    const NowPlaying& playback = m_context.model.services().playback();
    if (!playback.duration || *playback.duration <= 0)
        return;
    const double perSecond = barWidth * pixelsPerPoint() / *playback.duration; // pixels a second
    const double filled = barWidth * pixelsPerPoint() * playback.position(m_context.clock) / *playback.duration;
    if (filled >= barWidth * pixelsPerPoint())
        return; // full: nothing moves until the next reading
    // Uses the same addend as shownWidth(), so both agree on which pixel is already filled and the
    // wait aims at the one after it.
    const double next = std::floor(filled + 1e-9) + 1;
    // A little past the pixel's moment, so the redraw finds it filled.
    const double wait = std::max(1.0, (next - filled) / perSecond + 0.01);
    // The callback holds a guarded pointer, since it must do nothing once the widget is gone; the
    // destructor also cancels the wait.
    QPointer self(this);
    m_timer = m_context.clock.after(wait, [self] {
        if (!self)
            return;
        // Counts the redraws that come from the timer; those asked for by restart() are left out.
        if (self->refresh())
            ++self->m_redraws;
        // Continues the chain while the bar is seen. Hidden, it ends here, and windowUpdated
        // starts it again. Whether the player plays is not asked here: a change of playback comes
        // through follow(), whose restart() cancels the wait.
        if (self->seen())
            self->tick();
    });
}

void BarPositionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, QRectF(0, 0, barWidth, barHeight), QColor::fromRgbF(0, 0, 0, 0.65));
    // Paints the same rounded width that refresh() compares, so a skipped repaint leaves nothing
    // out of date on screen.
    if (const double fill = shownWidth(); fill > 0)
        fillCapsule(painter, QRectF(0, 0, fill, barHeight), m_context.signal());
}

// ---- tile ----

BarMusicTile::BarMusicTile(BarTileContext context, QWidget* parent) : BarTile(context, parent)
{
    // The drawing reads m_image when it paints, so follow() has only to replace the image and call
    // update().
    m_artwork = new BarButton(
        [this](QPainter& painter, const QRectF& r) {
            if (m_image.isNull()) {
                drawSymbol(painter, QStringLiteral("opticaldisc.fill"), r, 26, BarTileContext::silver(), QFont::Normal);
                return;
            }
            // Aspect fill, clipped to the rounded frame.
            QPainterPath clip;
            clip.addRoundedRect(r, 5, 5);
            painter.setClipPath(clip);
            const QSizeF image = m_image.size();
            // The larger ratio covers the frame on both axes. A 640 by 480 image in a 35 by 35
            // frame takes 35 / 480, is drawn about 46.7 by 35, and the clip cuts some 5.8 from
            // each side.
            const double scale = std::max(r.width() / image.width(), r.height() / image.height());
            const QSizeF drawn = image * scale;
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2,
                                  drawn.width(), drawn.height()),
                m_image);
        },
        this);
    m_artwork->setObjectName(QStringLiteral("bar-music-artwork"));
    m_artwork->setFixedSize(35, 35);
    m_artwork->setAccessibleName(QStringLiteral("Open Music"));
    connect(m_artwork, &QAbstractButton::clicked, this, [this] { m_context.panel.open(Module::music); });
    // A child of the artwork, so it moves with it and its place is given in the artwork's
    // coordinates. At x 3 its 29 points leave 3 on the right of the 35; at y 30 its 2 points leave
    // 3 below.
    m_position = new BarPositionBar(m_context, m_artwork);
    m_position->move(3, 35 - 3 - 2);

    // Both titles exist from the start and get the same text; relayout() shows the one that suits
    // the bar's direction.
    m_title = new FittedLabel(QString(), TextStyle{11, QFont::DemiBold}, 1, this);
    m_titleVertical = new FittedLabel(QString(), TextStyle{9, QFont::DemiBold}, 2, this);
    m_artist = new FittedLabel(QString(), TextStyle{9}, 1, this);
    for (FittedLabel* label : {m_title, m_titleVertical})
        label->setColor(Qt::white);
    m_artist->setColor(BarTileContext::silver());

    // Makes a transport button with no drawing yet; the symbols are set below. The action is
    // captured by value because the parameter is gone by the time of a click.
    const auto transport = [this](PlaybackAction action, const char* name) {
        auto* button = new BarButton({}, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(22, 18);
        connect(
            button, &QAbstractButton::clicked, this, [this, action] { m_context.model.services().command(action); });
        return button;
    };
    m_previous = transport(PlaybackAction::previous(), "bar-music-previous");
    m_toggle = transport(PlaybackAction::toggle(), "bar-music-toggle");
    m_next = transport(PlaybackAction::next(), "bar-music-next");
    for (auto [button, symbol, label] : {std::tuple{m_previous, "backward.end.fill", "Previous track"},
             std::tuple{m_next, "forward.end.fill", "Next track"}}) {
        const QString name = QString::fromLatin1(symbol);
        button->setLabel([name](QPainter& painter, const QRectF& r) {
            drawSymbol(painter, name, r, 10, Qt::white, QFont::DemiBold);
        });
        button->setToolTip(QString::fromLatin1(label));
        button->setAccessibleName(QString::fromLatin1(label));
    }
    // Set apart from the other two because its symbol depends on m_playing, read at each paint.
    m_toggle->setLabel([this](QPainter& painter, const QRectF& r) {
        drawSymbol(painter, m_playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), r, 10, Qt::white,
            QFont::DemiBold);
    });

    m_connect = new BarButton(
        [this](QPainter& painter, const QRectF& r) {
            FittedText(QStringLiteral("Connect player"), TextStyle{11})
                .draw(painter, r, m_context.signal(), Qt::AlignLeft | Qt::AlignVCenter);
        },
        this);
    m_connect->setObjectName(QStringLiteral("bar-music-connect"));
    m_connect->setAccessibleName(QStringLiteral("Connect player"));
    connect(m_connect, &QAbstractButton::clicked, this, [this] { m_context.panel.open(Module::music); });

    PanelServices& services = m_context.model.services();
    for (auto notice : {&PanelServices::playbackChanged, &PanelServices::musicAccessChanged,
             &PanelServices::musicBusyChanged, &PanelServices::musicSourceChanged})
        connect(&services, notice, this, &BarMusicTile::follow);
    // A new sample (a seek among them) moves the bar alone.
    connect(&services, &PanelServices::positionChanged, m_position, &BarPositionBar::follow);
    // A new finish changes the signal colour, which these two draw with; texts and layout stay as
    // they are.
    connect(&m_context.model, &VeskModel::finishChanged, this, [this] {
        m_connect->update();
        m_position->update();
    });
    // Comes last because follow() and the relayout() it calls touch all the children made above.
    follow();
}

FittedLabel* BarMusicTile::title() const
{
    return vertical() ? m_titleVertical : m_title;
}

// The null at the end answers a value outside the three named ones.
BarButton* BarMusicTile::transport(PlaybackAction::Transport action) const
{
    switch (action) {
    case PlaybackAction::Transport::previous:
        return m_previous;
    case PlaybackAction::Transport::toggle:
        return m_toggle;
    case PlaybackAction::Transport::next:
        return m_next;
    }
    return nullptr;
}

void BarMusicTile::follow()
{
    const PanelServices& services = m_context.model.services();
    const NowPlaying& playback = services.playback();
    const std::optional<QByteArray> bytes = services.musicArtwork();
    // Decoding is the costly step, so it runs when the bytes differ from the last ones seen, not
    // at every notice.
    if (bytes != m_artworkBytes) {
        m_artworkBytes = bytes;
        // Bytes that do not decode show the disc.
        m_image = bytes ? QImage::fromData(*bytes) : QImage();
        m_artwork->update();
    }
    // Without a track title the label names the music source instead.
    const QString title = playback.title ? *playback.title : services.musicTitle(services.musicSource());
    m_title->setText(title);
    m_titleVertical->setText(title);
    // An unknown playing state counts as not playing and offers "Play".
    const bool playing = services.musicPlaying().value_or(false);
    const QString toggle = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    m_toggle->setToolTip(toggle);
    m_toggle->setAccessibleName(toggle);
    if (playing != m_playing) {
        m_playing = playing;
        m_toggle->update();
    }
    // While a command is under way the buttons stay in place but take no clicks.
    for (BarButton* button : {m_previous, m_toggle, m_next})
        button->setEnabled(!services.musicBusy());
    const bool connected = services.musicAccess() == MusicAccess::connected;
    const QString artist = playback.artist.value_or(QString());
    m_artist->setText(artist);
    m_artist->setVisible(connected && !vertical() && !artist.isEmpty());
    for (BarButton* button : {m_previous, m_toggle, m_next})
        button->setVisible(connected);
    m_connect->setVisible(!connected);
    // The position bar follows first for its own visibility and timer; relayout() closes the pass
    // because the new texts change the size hints it measures.
    m_position->follow();
    relayout();
}

// Places the children without a Qt layout. Visibility is settled first, since the heights below
// depend on which title and whether an artist is shown.
void BarMusicTile::relayout()
{
    m_title->setVisible(!vertical());
    m_titleVertical->setVisible(vertical());
    const bool connected = m_context.model.services().musicAccess() == MusicAccess::connected;
    m_artist->setVisible(connected && !vertical() && !m_artist->text().isEmpty());
    FittedLabel* title = this->title();
    const FittedText connectText(QStringLiteral("Connect player"), TextStyle{11});
    // Rounded up with a spare point in width, so the whole-number size is not narrower than the
    // measured text.
    const QSize connectSize(
        static_cast<int>(std::ceil(connectText.width())) + 1, static_cast<int>(std::ceil(connectText.height())));
    m_connect->setFixedSize(connectSize);
    // Three buttons of 22 with two gaps of 3 make 72; the step of 25 used below is one button and
    // one gap.
    const double rowWidth = 3 * 22 + 2 * 3;
    const auto place = [](QWidget* w, double x, double y, double width, double height) {
        w->setGeometry(QRectF(x, y, width, height).toRect());
    };
    if (vertical()) {
        const double inner = width() - 2 * 5;
        const auto block = title->heightForWidth(static_cast<int>(inner));
        // Keeps the title's height positive whatever heightForWidth() answers.
        const double titleHeight = std::max(block, 1);
        const double controls = connected ? 18 : connectSize.height();
        const double column = titleHeight + 2 + controls;
        // Artwork, gap and text column are centred as one block. A title 22 high with the
        // transport gives a column of 22 + 2 + 18 = 42 and a total of 82, so in a height of 100
        // the artwork starts at 9.
        const double total = 35 + 5 + column;
        double y = (height() - total) / 2;
        place(m_artwork, (width() - 35) / 2, y, 35, 35);
        y += 35 + 5;
        const double titleWidth = std::min<double>(inner, title->sizeHint().width());
        place(title, (width() - titleWidth) / 2, y, titleWidth, titleHeight);
        y += titleHeight + 2;
        if (connected) {
            double x = (width() - rowWidth) / 2;
            for (BarButton* b : {m_previous, m_toggle, m_next}) {
                place(b, x, y, 22, 18);
                x += 25;
            }
        } else {
            place(m_connect, (width() - connectSize.width()) / 2, y, connectSize.width(), connectSize.height());
        }
        return;
    }
    const double left = 10;
    const double columnLeft = left + 35 + 7;
    // What remains right of the artwork, less a margin of 10. The column starts at 10 + 35 + 7 =
    // 52, so a tile 180 wide leaves 118 for the texts.
    const double inner = width() - columnLeft - 10;
    place(m_artwork, left, (height() - 35) / 2, 35, 35);
    const double titleHeight = title->sizeHint().height();
    // Includes the gap of 2 under the artist, so a hidden artist takes neither line nor gap; the
    // gap is taken off again when the label is placed. isVisibleTo() gives the right answer even
    // before the tile itself is on screen.
    const double artistHeight = m_artist->isVisibleTo(this) ? m_artist->sizeHint().height() + 2 : 0;
    const double controls = connected ? 18 : connectSize.height();
    const double column = titleHeight + 2 + artistHeight + controls;
    double y = (height() - column) / 2;
    place(title, columnLeft, y, std::min<double>(inner, title->sizeHint().width()), titleHeight);
    y += titleHeight + 2;
    if (artistHeight > 0) {
        place(m_artist, columnLeft, y, std::min<double>(inner, m_artist->sizeHint().width()), artistHeight - 2);
        y += artistHeight;
    }
    if (connected) {
        double x = columnLeft;
        for (BarButton* b : {m_previous, m_toggle, m_next}) {
            place(b, x, y, 22, 18);
            x += 25;
        }
    } else {
        place(m_connect, columnLeft, y, connectSize.width(), connectSize.height());
    }
}

} // namespace vesk
