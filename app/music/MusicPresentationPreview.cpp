/*
 * Paints a still miniature of one player layout. Everything about placement comes from parts(),
 * which works it out afresh from the widget's size, the layout and the title, so painting and the
 * query methods agree without any stored geometry. The only cached data is the decoded cover,
 * refreshed by playbackChanged(). paintEvent() then chooses the sleeve or the row, and both end in
 * paintColumn() for the title and transport.
 */
#include "app/music/MusicPresentationPreview.h"

#include "app/desktop-music/views/AlbumSleeveBackdrop.h"
#include "app/desktop-music/views/VinylArtwork.h"
#include "app/notch/SoundControls.h"
#include "app/panel/PanelServices.h"
#include "shared/design/Accessibility.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/Fonts.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace vesk {

namespace {

// Listed from left to right. paintColumn() gives index 1 the play colour, so the play symbol has
// to stay in the middle.
const std::array sleeveTransport{
    QStringLiteral("backward.end.fill"), QStringLiteral("play.fill"), QStringLiteral("forward.end.fill")};
const std::array rowTransport{
    QStringLiteral("backward.end.fill"), QStringLiteral("play.circle.fill"), QStringLiteral("forward.end.fill")};

QFont titleFont(DesktopMusicLayout layout)
{
    // parts() measures with this font and paintColumn() draws with it; if the two differed, the
    // breaks and cuts would no longer fit the column.
    return Fonts::font(layout == DesktopMusicLayout::sleeve ? 12 : 9, QFont::DemiBold);
}

double widest(const QStringList& lines, const QFont& font)
{
    const QFontMetricsF metrics(font);
    // With no lines the result stays 0, and the column takes the transport's width.
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// The title's lines at `width`, at most `count`: broken between words only, a word longer than a
// line cut with an ellipsis rather than split ("Harbo" over "ur"), the last line cut likewise.
QStringList wordLines(const QString& text, const QFont& font, double width, int count)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    // A new line holds no text until setLineWidth() lays it out, so the width is set before
    // textLength() is read. `count` must be at least 1, or no line would ever count as the last.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text, not just what fits, so that eliding
        // shows there was more. With a count of 1, "Your next favorite" is elided as a whole
        // instead of stopping silently at a word break.
        const bool last = int(out.size()) + 1 == count;
        const QString part =
            (last ? text.mid(line.textStart()) : text.mid(line.textStart(), line.textLength())).trimmed();
        out << metrics.elidedText(part, Qt::ElideRight, width);
        if (last)
            break;
    }
    layout.endLayout();
    return out;
}

} // namespace

// Where everything goes at the current size.
struct MusicPresentationPreview::Parts {
    QRectF frame;      // the sleeve, or the row with its surface
    QRectF record;     // row only
    QRectF column;     // the title's lines over the transport
    QRectF knob;       // Studio only
    QStringList lines; // the title as set
    double lineHeight = 0;
    double symbol = 0; // side of one transport symbol
    double symbolGap = 0;
    double titleGap = 0; // between the title and the transport
    // Borrowed from one of the two constant arrays above; parts() sets it on each call.
    const std::array<QString, 3>* transport = nullptr;
};

MusicPresentationPreview::MusicPresentationPreview(PanelServices& services, DesktopMusicLayout layout, QWidget* parent)
    : QWidget(parent), m_services(&services), m_layout(layout)
{
    hideFromAccessibility(*this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&services, &PanelServices::playbackChanged, this, &MusicPresentationPreview::playbackChanged);
    // The signal reports later changes only, so the cover already playing is loaded here.
    playbackChanged();
}

void MusicPresentationPreview::setLayout(DesktopMusicLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    // A repaint is enough, since the next parts() call reads the new layout.
    update();
}

void MusicPresentationPreview::playbackChanged()
{
    // Decoded when the bytes change, never while painting.
    m_cover.setBytes(m_services ? m_services->playback().artwork.value_or(QByteArray()) : QByteArray());
    update();
}

QString MusicPresentationPreview::title() const
{
    // The services are held by a QPointer, so the sample line also stands in once they are
    // destroyed.
    const auto title = m_services ? m_services->playback().title : std::nullopt;
    return title.value_or(sampleTitle);
}

QStringList MusicPresentationPreview::titleLines() const
{
    return parts().lines;
}

QRectF MusicPresentationPreview::transportFrame() const
{
    const Parts p = parts();
    // Follows the same stacking as paintColumn(): title lines, gap, then symbols. Change the two
    // together.
    const double top = p.column.top() + double(p.lines.size()) * p.lineHeight + p.titleGap;
    return QRectF(p.column.left(), top, 3 * p.symbol + 2 * p.symbolGap, p.symbol);
}

QRectF MusicPresentationPreview::knobFrame() const
{
    return parts().knob;
}

MusicPresentationPreview::Parts MusicPresentationPreview::parts() const
{
    const bool sleeve = m_layout == DesktopMusicLayout::sleeve;
    Parts p;
    p.transport = sleeve ? &sleeveTransport : &rowTransport;
    const QRectF bounds(rect());
    const QFont font = titleFont(m_layout);
    const QString text = title();
    p.lineHeight = QFontMetricsF(font).lineSpacing();

    if (sleeve) {
        const double width = std::min(bounds.width(), sleeveWidth);
        // In a widget 200 wide the sleeve takes 118 and runs from x = 41 to 159.
        p.frame = QRectF(bounds.center().x() - width / 2, 0, width, bounds.height());
        const QRectF inner = p.frame.adjusted(10, 10, -10, -10);
        p.symbol = Symbols::side(9);
        p.symbolGap = 12;
        p.titleGap = 4;
        p.lines = text.isEmpty() ? QStringList() : wordLines(text, font, std::max(0.0, inner.width()), 1);
        // The column is measured first and then set up from the bottom edge, so an empty title
        // leaves the transport where it was.
        const double height = double(p.lines.size()) * p.lineHeight + p.titleGap + p.symbol;
        p.column = QRectF(inner.left(), inner.bottom() - height, inner.width(), height);
        return p;
    }

    const bool studio = m_layout == DesktopMusicLayout::horizontal;
    const double rowHeight = MusicPresentationPreview::rowHeight(m_layout);
    p.frame = QRectF(0, bounds.center().y() - rowHeight / 2, bounds.width(), rowHeight);
    const QRectF content = p.frame.adjusted(9, 9, -9, -9);
    p.symbol = Symbols::side(10);
    p.symbolGap = 8;
    p.titleGap = 5;
    const double knobPart = studio ? 7 + knobSide : 0;
    // In a narrow card the record gives way before the transport runs into the ring.
    const double tightTransport = 3 * p.symbol + 2 * 2;
    // The record gets what remains after its 7-point gap, the ring and a transport with 2-point
    // gaps, up to its full size. If a symbol were 14 wide, a ringed row with 100 of content would
    // leave 100 - 7 - 35 - 46 = 12 for the record; then 46 remain for the column and the symbol
    // gap comes out at 2.
    const double record = std::clamp(content.width() - 7 - knobPart - tightTransport, 0.0, recordSize(m_layout));
    const double fixed = record + 7 + knobPart;
    const double available = std::max(0.0, content.width() - fixed);
    // Lines are broken against all the available width first; the column then shrinks to what they
    // really need.
    p.lines = text.isEmpty() ? QStringList() : wordLines(text, font, available, 2);
    // The transport stays inside its column, clear of the volume ring: in a narrow card its gaps close up.
    p.symbolGap = std::clamp((available - 3 * p.symbol) / 2, 2.0, p.symbolGap);
    const double transport = 3 * p.symbol + 2 * p.symbolGap;
    // The wider of title and transport decides, but never more than is available, so the ring
    // placed after the column stays inside the content.
    const double columnWidth = std::min(available, std::max(widest(p.lines, font), transport));
    const double columnHeight = double(p.lines.size()) * p.lineHeight + p.titleGap + p.symbol;
    // The row's parts keep their own widths and sit together in the middle.
    const double left = content.left() + std::max(0.0, (content.width() - fixed - columnWidth) / 2);
    const double middle = content.center().y();
    p.record = QRectF(left, middle - record / 2, record, record);
    p.column = QRectF(p.record.right() + 7, middle - columnHeight / 2, columnWidth, columnHeight);
    if (studio)
        p.knob = QRectF(p.column.right() + 7, middle - knobSide / 2, knobSide, knobSide);
    return p;
}

void MusicPresentationPreview::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Parts p = parts();
    if (m_layout == DesktopMusicLayout::sleeve)
        paintSleeve(painter, p);
    else
        paintRow(painter, p);
}

void MusicPresentationPreview::paintColumn(QPainter& painter, const Parts& p, const QColor& play) const
{
    const QFont font = titleFont(m_layout);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // drawText() at a point takes the baseline, hence the ascent added to each line's top.
    const double ascent = QFontMetricsF(font).ascent();
    double top = p.column.top();
    for (const QString& line : p.lines) {
        painter.drawText(QPointF(p.column.left(), top + ascent), line);
        top += p.lineHeight;
    }
    top += p.titleGap;
    for (std::size_t i = 0; i < p.transport->size(); ++i) {
        const double x = p.column.left() + double(i) * (p.symbol + p.symbolGap);
        Symbols::draw(
            painter, (*p.transport)[i], QRectF(x, top, p.symbol, p.symbol), i == 1 ? play : QColor(Qt::white));
    }
}

void MusicPresentationPreview::paintSleeve(QPainter& painter, const Parts& p) const
{
    // The clip path is in widget coordinates, so it is set before the origin moves to the sleeve's
    // corner. Restoring drops both, as paintColumn() also works in widget coordinates and must not
    // be shifted.
    painter.save();
    painter.setClipPath(Shapes::continuousRoundedRect(p.frame, 10));
    painter.translate(p.frame.topLeft());
    AlbumSleeveBackdrop::paint(painter, p.frame.size(), m_cover.image());
    painter.restore();

    paintColumn(painter, p, Qt::white);
}

void MusicPresentationPreview::paintRow(QPainter& painter, const Parts& p) const
{
    const VeskFinish finish = ViewEnvironment::of(this).finish;
    GraphitePanelSurface::paint(painter, p.frame, 10, chassis(finish));

    painter.save();
    painter.translate(p.record.topLeft());
    VinylArtwork{m_cover.image(), p.record.width(), false, 0, true, true}.paint(painter);
    painter.restore();

    paintColumn(painter, p, signal(finish));

    // parts() fills the ring's rectangle only for the horizontal layout; the other row ends here.
    if (p.knob.isEmpty())
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.5f), 1));
    painter.drawEllipse(p.knob);
    const double side = Symbols::side(9);
    Symbols::draw(painter, QStringLiteral("speaker.wave.2"), Shapes::centredSquare(p.knob, side), Qt::white);
}

} // namespace vesk
