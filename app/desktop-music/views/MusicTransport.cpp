/*
 * MusicTransport turns the play and seek flags into a list of actions, asks the caller's builder
 * for a widget for each and lays them out centred. MusicTransportIcon draws the face for one
 * action and decides which presses may pass. It relies on Qt handing an ignored mouse event on to
 * the parent widget, which is how a press on the circle reaches the control around it. The icon
 * triggers no action itself.
 */
#include "app/desktop-music/views/MusicTransport.h"

#include "app/desktop-music/views/RowViews.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

MusicTransport::MusicTransport(bool playing, bool canSeek, Builder control, QWidget* parent)
    : QWidget(parent),
      m_playing(playing),
      m_canSeek(canSeek),
      m_control(std::move(control)),
      m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(int(spacing));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuild();
}

std::vector<MusicTransport::Control> MusicTransport::controls(bool playing, bool canSeek)
{
    std::vector<Control> out;
    if (canSeek)
        out.push_back({WidgetMusicAction::backTen, QStringLiteral("gobackward.10"), QStringLiteral("Back 10 Seconds")});
    out.push_back({WidgetMusicAction::previous, QStringLiteral("backward.end.fill"), QStringLiteral("Previous Track")});
    // Symbol and title name what a press will do, not the present state: while playing, the
    // control offers pause.
    out.push_back({WidgetMusicAction::toggle, playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
        playing ? QStringLiteral("Pause Music") : QStringLiteral("Play Music")});
    out.push_back({WidgetMusicAction::next, QStringLiteral("forward.end.fill"), QStringLiteral("Next Track")});
    if (canSeek)
        out.push_back(
            {WidgetMusicAction::forwardTen, QStringLiteral("goforward.10"), QStringLiteral("Forward 10 Seconds")});
    return out;
}

void MusicTransport::setState(bool playing, bool canSeek)
{
    // An unchanged state keeps the present controls; a rebuild would replace them, perhaps in the
    // middle of a press.
    if (playing == m_playing && canSeek == m_canSeek)
        return;
    m_playing = playing;
    m_canSeek = canSeek;
    rebuild();
}

void MusicTransport::rebuild()
{
    clearRow(*m_row);
    m_views.clear();
    // Equal stretches at both ends keep the controls centred, whether there are three or five.
    m_row->addStretch(1);
    for (const Control& c : controls(m_playing, m_canSeek)) {
        QWidget* view = m_control ? m_control(c.action, c.symbol, c.title) : nullptr;
        // The builder may be empty or decline an action. Such a control is left out of m_views
        // too, so positions there need not match those in controls.
        if (!view)
            continue;
        m_row->addWidget(view, 0, Qt::AlignVCenter);
        m_views.push_back(view);
    }
    m_row->addStretch(1);
}

MusicTransportIcon::Face MusicTransportIcon::face(WidgetMusicAction action, VeskFinish finish, ColorScheme scheme)
{
    const QColor primary = Finish::text(scheme);
    switch (action) {
    case WidgetMusicAction::toggle:
        // The graphite finish has its own pair of colours in both schemes; the others take theirs
        // from the scheme.
        if (finish == VeskFinish::graphite)
            return {50, 19, VeskFinishColors::gray(), VeskFinishColors::yellow(), Qt::transparent};
        // The disc is the text colour, nearly opaque, so the glyph takes black or white by scheme
        // to stand out from it.
        return {50, 19, scheme == ColorScheme::dark ? QColor(Qt::black) : QColor(Qt::white), withOpacity(primary, 0.95),
            Qt::transparent};
    case WidgetMusicAction::backTen:
    case WidgetMusicAction::forwardTen:
        return {32, 14, primary, Qt::transparent, Qt::transparent};
    case WidgetMusicAction::previous:
    case WidgetMusicAction::next:
        break;
    }
    // Previous and next arrive here from the switch, with the text colour at 7 percent for the
    // disc and 12 for the outline.
    return {39, 14, primary, withOpacity(primary, 0.07), withOpacity(primary, 0.12)};
}

MusicTransportIcon::MusicTransportIcon(WidgetMusicAction action, const QString& icon, QWidget* parent)
    : QWidget(parent), m_action(action), m_icon(icon)
{
    // The side depends on the action alone (50, 32 or 39), so the finish and scheme passed here
    // make no difference and the size can be fixed before the real ones are known.
    const double side = face(action, VeskFinish::graphite, ColorScheme::light).side;
    setFixedSize(int(side), int(side));
}

bool MusicTransportIcon::hits(QPointF point) const
{
    const QPointF d = point - QRectF(rect()).center();
    // On the 50-wide face the radius is 25: a point at (10, 10) lies about 21.2 from the centre
    // and hits, one at (5, 5) lies about 28.3 away and misses.
    return std::hypot(d.x(), d.y()) <= width() / 2.0;
}

void MusicTransportIcon::mousePressEvent(QMouseEvent* event)
{
    // Accepted here, the press goes no further up to the control; ignored, the control takes it.
    m_pressOutside = !hits(event->position());
    event->setAccepted(m_pressOutside);
}

void MusicTransportIcon::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt reports the second press of a quick pair as a double click, so it needs the same test.
    mousePressEvent(event);
}

void MusicTransportIcon::mouseMoveEvent(QMouseEvent* event)
{
    // Moves and the release follow what the press decided, not where the pointer is now. A drag
    // from a corner into the circle therefore stays with the face, and the control never gets a
    // release without its press.
    event->setAccepted(m_pressOutside);
}

void MusicTransportIcon::mouseReleaseEvent(QMouseEvent* event)
{
    event->setAccepted(m_pressOutside);
    // Reset only after the release has used it.
    m_pressOutside = false;
}

QSize MusicTransportIcon::sizeHint() const
{
    return size();
}

void MusicTransportIcon::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    // Finish and scheme are looked up at each paint; only the size was settled in the constructor.
    const Face f = face(m_action, environment.finish, environment.scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, f.side, f.side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(f.disc);
    painter.drawEllipse(frame);
    Shapes::strokeInsideEllipse(painter, frame, QPen(f.outline, 1));
    const double glyph = Symbols::side(f.glyphSize);
    Symbols::draw(painter, m_icon, Shapes::centredSquare(frame, glyph), f.glyph, QFont::DemiBold);
}

} // namespace vesk
