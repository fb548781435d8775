/*
 * Draws a miniature desktop for the chosen starter desk, with its strip, notch, dials, player or
 * focus card, and bar. Most of it is painted by hand from frames computed on demand, while the
 * dials and the music player are real child widgets that lie over the painting. Choosing a starter
 * leads through refresh, which shows the right children, reads the dials' values, places the
 * children and repaints. Model signals update the dials, and a timer that arms itself again
 * repaints the strip's time each minute.
 */
#include "app/dashboard/DeskSetupPreview.h"

#include "app/music/MusicPresentationPreview.h"
#include "app/shell/VeskModel.h"
#include "shared/CalendarContext.h"
#include "shared/TileDates.h"
#include "shared/design/Dial.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

// Measures in the preview's own pixels. The frame methods, paintEvent and resizeEvent draw on the
// same set, so a change here moves the painted shapes and the child widgets together.
constexpr double notchWidth = 166;
constexpr double notchHeight = 29;
constexpr double dialSide = 48;
constexpr double trayPadding = 12;
constexpr double traySpacing = 11;
constexpr QSizeF playerSize{210, 107};
constexpr double cardWidth = 210;
constexpr double cardPadding = 16;
constexpr double barHeight = 31;
constexpr double barPadding = 18;
constexpr double barSpacing = 16;
constexpr double barSymbolSize = 12;

const TextStyle stripName{8, QFont::DemiBold};
const TextStyle stripTime{8};
const TextStyle cardTitle{12, QFont::Medium};
const TextStyle cardLine{11};
const TextStyle label{8, QFont::Medium, Fonts::Design::standard, 1.6};

QRectF centred(QPointF centre, QSizeF size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

void drawMark(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.fillPath(TelvarMark{}.path(box), color);
}

double symbolWidth(double size)
{
    return Symbols::side(size);
}

// Adds up the rows that paintEvent draws in the card: 16 above, title, 10, line, 10, symbols, 16
// below. A row or gap changed there has to be changed here too, or the content no longer fits its
// ground.
double focusCardHeight()
{
    return cardPadding * 2 + FittedText({}, cardTitle).height() + 10 + FittedText({}, cardLine).height() + 10
        + symbolWidth(12);
}

} // namespace

DeskSetupPreview::DeskSetupPreview(VeskModel& model, platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock(clock)
{
    setObjectName(QStringLiteral("desk-starter-preview"));
    setFixedSize(previewWidth, previewHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Drawn dark whatever the window shows, as a desk at night.
    ViewEnvironment::imposeScheme(*this, ColorScheme::dark);

    // Dials for every starter are made up front, so switching only changes which are visible. The
    // at call throws if a starter lists fewer dials than are shown.
    for (DeskStarter starter : deskStarters::allCases) {
        const std::vector<Module> modules = deskStarters::dials(starter);
        for (std::size_t i = 0; i < shownDials; ++i) {
            auto* dial = new Dial(modules.at(i), model.reading(modules.at(i), true), dialSide, false, true, {}, this);
            dial->setAttribute(Qt::WA_TransparentForMouseEvents);
            dial->setFocusPolicy(Qt::NoFocus);
            m_dials[starter][i] = dial;
        }
    }
    m_player = new MusicPresentationPreview(model.services(), DesktopMusicLayout::vertical, this);
    m_player->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_player->setFixedSize(playerSize.toSize());

    for (auto changed : {&VeskModel::batteryChanged, &VeskModel::performanceChanged, &VeskModel::volumesChanged,
             &VeskModel::trafficChanged, &VeskModel::routeChanged, &VeskModel::volumePreviewChanged})
        connect(&model, changed, this, &DeskSetupPreview::readDials);
    connect(&model, &VeskModel::audioChanged, this, &DeskSetupPreview::readDials);
    connect(&model, &VeskModel::finishChanged, this, qOverload<>(&QWidget::update));
    refresh();
    scheduleMinute();
}

DeskSetupPreview::~DeskSetupPreview()
{
    // The pending callback captures this, so it must be cancelled before the widget is gone.
    m_minute.cancel();
}

void DeskSetupPreview::setStarter(DeskStarter starter)
{
    // Choosing the starter already set does nothing, so the constructor has to call refresh itself
    // to set up the first one.
    if (starter == m_starter)
        return;
    m_starter = starter;
    refresh();
}

std::vector<QString> DeskSetupPreview::barSymbols(DeskStarter starter)
{
    switch (starter) {
    case DeskStarter::music:
        return {QStringLiteral("music.note"), QStringLiteral("speaker.wave.2"), QStringLiteral("clock")};
    case DeskStarter::work:
        return {QStringLiteral("timer"), QStringLiteral("clock"), QStringLiteral("sparkles")};
    case DeskStarter::minimal:
        return {QStringLiteral("clock"), QStringLiteral("speaker.wave.2")};
    }
    return {};
}

QString DeskSetupPreview::accessibleText(DeskStarter starter)
{
    return deskStarters::title(starter) + QStringLiteral(" desk preview. ") + deskStarters::detail(starter);
}

void DeskSetupPreview::refresh()
{
    setAccessibleName(accessibleText(m_starter));
    m_player->setVisible(m_starter == DeskStarter::music);
    for (const auto& [starter, dials] : m_dials)
        for (Dial* dial : dials)
            dial->setVisible(starter == m_starter);
    readDials();
    // Switching starters doesn't resize the widget, so Qt sends no event and the layout is run by
    // hand. The handler ignores its argument, so null will do.
    resizeEvent(nullptr);
    update();
}

void DeskSetupPreview::readDials()
{
    // Only the current starter's dials are read; the hidden ones may hold old values until refresh
    // shows them and reads them again.
    for (Dial* dial : m_dials.at(m_starter))
        dial->setReading(m_model.reading(dial->module(), true));
}

void DeskSetupPreview::scheduleMinute()
{
    // The strip's time repaints as each minute begins.
    const double now = m_clock.now().secondsSinceReference;
    // Seconds left in the current minute: at 125 the remainder is 5, so the wait is 55, and
    // exactly on a minute it is 60. The extra 0.01 aims the callback just after the change, not
    // before it with the old time still showing.
    const double wait = 60 - std::fmod(now, 60.0);
    m_minute = m_clock.after(wait + 0.01, [this] {
        update();
        scheduleMinute();
    });
}

QRectF DeskSetupPreview::notchFrame() const
{
    // An empty frame means there is no notch, and paintEvent skips the drawing on it. The player
    // and focus card frames say it the same way.
    if (!deskStarters::showsNotch(m_starter))
        return {};
    return QRectF((width() - notchWidth) / 2, 0, notchWidth, notchHeight);
}

QRectF DeskSetupPreview::dialTrayFrame() const
{
    // With n dials the width is 24 + 48n + 11(n - 1), as there is one gap fewer than dials. The
    // height is 24 + 48 = 72, so around 83 the tray runs from 47 to 119.
    const double w = trayPadding * 2 + dialSide * shownDials + traySpacing * (shownDials - 1);
    return centred(QPointF(111, 83), QSizeF(w, trayPadding * 2 + dialSide));
}

QRectF DeskSetupPreview::playerFrame() const
{
    if (m_starter != DeskStarter::music)
        return {};
    return centred(QPointF(width() - 133, 101), playerSize);
}

QRectF DeskSetupPreview::focusCardFrame() const
{
    if (m_starter != DeskStarter::work)
        return {};
    return centred(QPointF(width() - 133, 97), QSizeF(cardWidth, focusCardHeight()));
}

QRectF DeskSetupPreview::barFrame() const
{
    const auto symbols = barSymbols(m_starter);
    // Each symbol brings the gap before it, so only padding follows the last one. With s as the
    // side of a symbol, three symbols give 36 + s + 3(16 + s) = 84 + 4s.
    const double w = barPadding * 2 + symbolWidth(12) + symbols.size() * (barSpacing + symbolWidth(barSymbolSize));
    return centred(QPointF(width() * 0.5, height() - 29), QSizeF(w, barHeight));
}

void DeskSetupPreview::resizeEvent(QResizeEvent*)
{
    const QRectF tray = dialTrayFrame();
    // The hidden starters' dials are placed too. Slots start 48 + 11 = 59 apart, and a dial whose
    // size hint isn't 48 is centred on its slot.
    for (const auto& [starter, dials] : m_dials)
        for (std::size_t i = 0; i < dials.size(); ++i) {
            const QSize hint = dials[i]->sizeHint();
            const double x = tray.left() + trayPadding + double(i) * (dialSide + traySpacing);
            dials[i]->setGeometry(QRectF(x + (dialSide - hint.width()) / 2,
                tray.top() + trayPadding + (dialSide - hint.height()) / 2, hint.width(), hint.height())
                                      .toRect());
        }
    // Computed here and not taken from playerFrame, which is empty unless the music desk is
    // chosen.
    const QRectF player = centred(QPointF(width() - 133, 101), playerSize);
    m_player->setGeometry(player.toRect());
    // The clip set in paintEvent doesn't reach child widgets, so the player gets its rounded
    // corners from a mask, given in its own coordinates from 0, 0.
    m_player->setMask(
        QRegion(Shapes::continuousRoundedRect(QRectF(QPointF(0, 0), playerSize), 13).toFillPolygon().toPolygon()));
}

void DeskSetupPreview::paintEvent(QPaintEvent*)
{
    const VeskFinish finish = ViewEnvironment::of(this).finish;
    const QColor silver = VeskFinishColors::silver();
    const QColor signalColor = signal(finish);
    const double w = width();
    const double h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = Shapes::continuousRoundedRect(rect(), 15);
    // Holds all drawing up to the rim inside the rounded outline, so square fills such as the desk
    // and the strip don't stick out at the corners.
    painter.setClipPath(outline);

    // The desk.
    QLinearGradient desk(QPointF(0, 0), QPointF(w, h));
    desk.setColorAt(0, VeskFinishColors::gray());
    desk.setColorAt(1, Finish::grey(0.06));
    painter.fillRect(rect(), desk);

    // The top strip: the maker's mark, the name, the time.
    const QRectF strip(0, 0, w, 25);
    painter.fillRect(strip, QColor(0, 0, 0, int(std::lround(0.24 * 255))));
    drawMark(painter, QRectF(13, (25 - 10) / 2.0, 10, 10), signalColor);
    FittedText(QStringLiteral("Tallowmere"), stripName)
        .draw(painter, QRectF(13 + 10 + 7, 0, 120, 25), silver, Qt::AlignLeft);
    const QString time = TileDates::format(m_clock.now(), "jmm", CalendarContext::current());
    const FittedText timeText(time, stripTime);
    timeText.draw(painter, QRectF(w - 13 - timeText.width() - 1, 0, timeText.width() + 1, 25), silver, Qt::AlignRight);

    // The notch hangs over the strip.
    if (const QRectF notch = notchFrame(); !notch.isEmpty()) {
        QPainterPath shape;
        const double r = 11;
        shape.moveTo(notch.topLeft());
        shape.lineTo(notch.topRight());
        shape.lineTo(notch.right(), notch.bottom() - r);
        shape.quadTo(notch.bottomRight(), QPointF(notch.right() - r, notch.bottom()));
        shape.lineTo(notch.left() + r, notch.bottom());
        shape.quadTo(notch.bottomLeft(), QPointF(notch.left(), notch.bottom() - r));
        shape.closeSubpath();
        painter.fillPath(shape, Qt::black);
        drawMark(painter, QRectF(notch.left() + 14, notch.center().y() - 6, 12, 12), signalColor);
        const double side = symbolWidth(10);
        double x = notch.right() - 14;
        const auto modules = deskStarters::modules(m_starter);
        // Goes from the last module to the first because x starts at the right and moves left: the
        // icons still read in their listed order, ending 14 from the notch's edge with gaps of 11.
        for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
            x -= side;
            Symbols::draw(painter, icon(*it), QRectF(x, notch.center().y() - side / 2, side, side), silver);
            x -= 11;
        }
    }

    // The dial tray behind its dials.
    painter.fillPath(Shapes::continuousRoundedRect(dialTrayFrame(), 12), QColor(0, 0, 0, int(std::lround(0.25 * 255))));

    // The focus card of the work desk.
    if (const QRectF card = focusCardFrame(); !card.isEmpty()) {
        painter.fillPath(Shapes::continuousRoundedRect(card, 13), QColor(0, 0, 0, int(std::lround(0.35 * 255))));
        double y = card.top() + cardPadding;
        const double left = card.left() + cardPadding;
        const double inner = card.width() - cardPadding * 2;
        const FittedText title(QStringLiteral("Calendar + Focus"), cardTitle);
        const double titleSide = symbolWidth(12);
        Symbols::draw(painter, QStringLiteral("timer"),
            QRectF(left, y + (title.height() - titleSide) / 2, titleSide, titleSide), silver, QFont::Medium);
        title.draw(
            painter, QRectF(left + titleSide + 5, y, inner - titleSide - 5, title.height()), silver, Qt::AlignLeft);
        y += title.height() + 10;
        const FittedText line(QStringLiteral("Your next focused stretch."), cardLine);
        line.draw(painter, QRectF(left, y, inner, line.height()), silver, Qt::AlignLeft);
        y += line.height() + 10;
        const double side = symbolWidth(12);
        const std::array symbols{QStringLiteral("calendar"), QStringLiteral("timer"), QStringLiteral("clock")};
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            // Spreads the symbols evenly: with three, the fractions are 0, 0.5 and 1, so the last
            // one ends at the right padding. The divisor is the count less one, so at least two
            // symbols are needed.
            const double x = left + (inner - side) * double(i) / double(symbols.size() - 1);
            Symbols::draw(painter, symbols[i], QRectF(x, y, side, side), signalColor);
        }
    }

    // The Desktop Bar.
    const QRectF bar = barFrame();
    painter.fillPath(Shapes::capsule(bar), VeskFinishColors::gray());
    Shapes::strokeInsideRoundedRect(
        painter, bar, bar.height() / 2, QPen(QColor(255, 255, 255, int(std::lround(0.15 * 255))), 1));
    double x = bar.left() + barPadding;
    const double markSide = 12;
    drawMark(painter, QRectF(x, bar.center().y() - markSide / 2, markSide, markSide), signalColor);
    x += markSide;
    const double side = symbolWidth(barSymbolSize);
    for (const QString& symbol : barSymbols(m_starter)) {
        x += barSpacing;
        Symbols::draw(painter, symbol, QRectF(x, bar.center().y() - side / 2, side, side), silver);
        x += side;
    }

    // The label.
    QColor faint = silver;
    faint.setAlphaF(0.65);
    const FittedText caption(QStringLiteral("SETUP PREVIEW"), label);
    caption.draw(painter, centred(QPointF(w - 65, h - 14), QSizeF(caption.width() + 2, caption.height())), faint,
        Qt::AlignHCenter);

    // The rim.
    painter.setClipping(false);
    Shapes::strokeInsideRoundedRect(painter, rect(), 15, QPen(QColor(255, 255, 255, int(std::lround(0.16 * 255)))));
}

} // namespace vesk
