/*
 * Fills, lays out and paints a music face that has the album cover as its background. show() turns
 * a timeline entry into texts, colours, cover bytes and button intents, and notes which optional
 * parts are wanted; place() reads that state to stack the child widgets, so it has to run last. A
 * resize repeats place() alone. paintEvent() draws just the backdrop, as the children paint
 * themselves on top. m_coverVersion goes up when m_cover reports a change of size or bytes, and is
 * handed to the backdrop with each paint.
 */
#include "widget/AlbumSleeveWidgetFace.h"

#include "app/desktop-music/views/AlbumSleeveBackdrop.h"
#include "platform/widgets/WidgetOutline.h"
#include "shared/design/Finish.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Symbols.h"
#include "widget/FacePiece.h"
#include "widget/FaceStack.h"
#include "widget/FaceText.h"
#include "widget/MusicFaceRules.h"
#include "widget/MusicWidgetPlayhead.h"
#include "widget/WidgetGlyphButton.h"

#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

using platform::widgets::RenderingMode;
using platform::widgets::WidgetEnvironment;
using platform::widgets::WidgetFamily;

namespace {

// The cover fills the face, cropped: it needs no more pixels on its longer side than the face has.
int coverSide(QSizeF face, double ratio)
{
    // Rounded up so that a fractional ratio does not leave the cover short of a pixel: a longer
    // side of 155 at a ratio of 1.25 is 193.75, which gives 194.
    return int(std::ceil(std::max(face.width(), face.height()) * ratio));
}

// Apart from the transport's glyphFrame: on the large face that is 33 high, so the row is 33 high
// and these 31-high frames sit 1 point below its top.
const QSizeF volumeFrame(21, 31);
constexpr double volumeGlyph = 11;

// The drawn "Music" header, its measuring in place() and the artist labels share this style at
// DemiBold, so the measured height fits what is drawn.
TextStyle headerStyle(double size, QFont::Weight weight)
{
    return TextStyle{size, weight, Fonts::Design::standard, 0, 1};
}

} // namespace

// Large leaves the switch for the last return, which also gives its values to any family not named
// here. The constructor takes text sizes and line limits from this once; show() and place() read
// the rest each time.
AlbumSleeveWidgetFace::Metrics AlbumSleeveWidgetFace::metrics(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return {3, 12, 10, 10, 18, 2, 2, 4, 15, 11, {24, 24}};
    case WidgetFamily::medium:
        return {3, 16, 11, 12, 21, 2, 1, 9, 15, 11, {24, 24}};
    case WidgetFamily::large:
        break;
    }
    return {6, 19, 16, 12, 30, 3, 1, 9, 20, 13, {25, 33}};
}

// White is for text over the cover. With the background hidden paintEvent() draws no cover, so the
// text takes the scheme's own colour, as it does in the other rendering modes.
QColor AlbumSleeveWidgetFace::faceColor(const WidgetEnvironment& environment)
{
    if (environment.rendering == RenderingMode::fullColor && environment.backgroundVisible)
        return Qt::white;
    return Finish::text(environment.scheme);
}

// The reading's detail can be a status word instead of an artist. Then, as with no reading, there
// is no artist and show() puts the "Music" header in its place.
std::optional<QString> AlbumSleeveWidgetFace::artist(const std::optional<InstrumentReading>& reading)
{
    if (!reading || MusicFaceRules::isStatusWord(reading->detail))
        return std::nullopt;
    return reading->detail;
}

// Each family gets its own labels, since style and line limit are given when a label is made.
// show() later picks the set for the entry's family.
AlbumSleeveWidgetFace::AlbumSleeveWidgetFace(const FaceSources& sources, QWidget* parent)
    : WidgetContent(parent),
      m_header(new FacePiece(QStringLiteral("widget-sleeve-music"), this)),
      m_playhead(new MusicWidgetPlayhead(sources.clock, sources.windows, this))
{
    setObjectName(QStringLiteral("widget-music-sleeve"));
    setAttribute(Qt::WA_TranslucentBackground);
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        const Metrics m = metrics(family);
        // The family's enum value is the array index, here and in show(), so the values have to
        // stay within the arrays' bounds.
        const auto i = std::size_t(family);
        m_artists[i] = new FittedLabel({}, headerStyle(m.headerSize, QFont::DemiBold), 1, this);
        m_albums[i] = new FittedLabel({}, headerStyle(m.headerSize, QFont::Medium), 1, this);
        m_titles[i] = new FittedLabel(
            {}, TextStyle{m.titleSize, QFont::Bold, Fonts::Design::standard, -0.65, 0.75}, m.titleLines, this);
        m_captions[i] = new FittedLabel({}, FaceText::caption(), m.captionLines, this);
        m_artists[i]->setObjectName(QStringLiteral("widget-sleeve-artist"));
        m_albums[i]->setObjectName(QStringLiteral("widget-sleeve-album"));
        m_titles[i]->setObjectName(QStringLiteral("widget-sleeve-title"));
        m_captions[i]->setObjectName(QStringLiteral("widget-sleeve-caption"));
    }
    // Points at a real set from the start, so these are not null before the first show().
    m_artist = m_artists[0];
    m_album = m_albums[0];
    m_title = m_titles[0];
    m_caption = m_captions[0];
    for (std::size_t i = 0; i < m_transport.size(); ++i)
        m_transport[i] = new WidgetGlyphButton(QStringLiteral("widget-sleeve-transport-%1").arg(i + 1), this);
    const char* volumeNames[] = {"widget-sleeve-lower", "widget-sleeve-mute", "widget-sleeve-raise"};
    for (std::size_t i = 0; i < m_volume.size(); ++i)
        m_volume[i] = new WidgetGlyphButton(QString::fromLatin1(volumeNames[i]), this);
    // Passes the buttons' intents on as the face's own signal, so a listener needs to connect to
    // the face alone.
    for (WidgetGlyphButton* button : m_transport)
        connect(button, &WidgetGlyphButton::intentRequested, this, &WidgetContent::intentRequested);
    for (WidgetGlyphButton* button : m_volume)
        connect(button, &WidgetGlyphButton::intentRequested, this, &WidgetContent::intentRequested);
    // Hidden explicitly, so Qt does not show them along with the face; place() shows the ones an
    // entry needs.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
}

// Buttons past m_transportShown still carry the look and intent of an earlier entry, so they are
// left out.
std::vector<WidgetGlyphButton*> AlbumSleeveWidgetFace::transport() const
{
    return {m_transport.begin(), m_transport.begin() + std::ptrdiff_t(m_transportShown)};
}

std::vector<WidgetGlyphButton*> AlbumSleeveWidgetFace::volume() const
{
    if (!m_volumeShown)
        return {};
    return {m_volume.begin(), m_volume.end()};
}

// An entry of another type leaves the face as it was.
void AlbumSleeveWidgetFace::show(const platform::widgets::TimelineEntry& entry, const WidgetEnvironment& environment)
{
    const auto* vesk = dynamic_cast<const VeskEntry*>(&entry);
    if (!vesk)
        return;
    m_entry = *vesk;
    m_environment = environment;
    m_color = faceColor(environment);
    const WidgetFamily family = environment.family;
    const Metrics m = metrics(family);
    const auto index = std::size_t(family);
    const auto reading = vesk->musicReading();
    const bool playing = vesk->musicPlaying().value_or(false);
    const auto position = vesk->musicPosition();

    const QSizeF shown = platform::widgets::familySize(family);
    // Takes the ratio the last paint found, or the widget's own before the first paint, so that
    // show() and paintEvent() ask for the same size while the face has its family's size.
    if (m_cover.setLongestSide(coverSide(shown, m_coverRatio.value_or(devicePixelRatioF()))))
        ++m_coverVersion;
    // An entry without artwork passes empty bytes; skipping the call would leave the former cover
    // in m_cover.
    if (m_cover.setBytes(vesk->musicArtwork().value_or(QByteArray())))
        ++m_coverVersion;

    const auto artistText = artist(reading);
    m_musicLabel = !artistText;
    m_artist = m_artists[index];
    m_artist->setText(artistText.value_or(QString()));
    m_artist->setColor(m_color);
    const QColor color = m_color;
    const double headerSize = m.headerSize;
    // Runs at paint time, after show() has returned, so colour and size are captured as copies.
    m_header->setDrawing([color, headerSize](QPainter& p, const QRectF& r) {
        const double side = Symbols::side(headerSize);
        Symbols::draw(p, QStringLiteral("music.note"), QRectF(r.left(), r.center().y() - side / 2, side, side), color,
            QFont::DemiBold);
        const QRectF text(r.left() + side + 4, r.top(), std::max(0.0, r.width() - side - 4), r.height());
        FittedText(QStringLiteral("Music"), headerStyle(headerSize, QFont::DemiBold))
            .draw(p, text, color, Qt::AlignLeft | Qt::AlignVCenter);
    });
    m_header->setAccessibleName(QStringLiteral("Music"));
    m_album = m_albums[index];
    // An empty album makes place() drop the line together with its gap.
    m_album->setText(vesk->musicUpdate ? vesk->musicUpdate->album.value_or(QString()) : QString());
    m_album->setColor(m_color);
    m_title = m_titles[index];
    m_title->setText(reading ? reading->value : QStringLiteral("Connect a player"));
    m_title->setColor(m_color);
    m_caption = m_captions[index];
    // The caption goes with the "Connect a player" title, so both depend on the reading being
    // absent.
    m_captionShown = !reading;
    m_caption->setText(QStringLiteral("Open Tallowmere to choose a music source."));
    m_caption->setColor(m_color);

    QColor secondary = m_color;
    secondary.setAlphaF(float(secondary.alphaF() * 0.88));
    // A gallery entry is passed as not playing even when its music plays. This has to come before
    // place(), which asks the playhead whether it is drawn.
    m_playhead->set(reading ? position : std::nullopt, playing && !vesk->isGallery, family != WidgetFamily::small,
        m_color, secondary);

    // The small face reports no position even when there is one, and without a reading the row is
    // empty. m_transport needs at least as many buttons as the longest row, as the loop below
    // indexes it by the row.
    const auto row = reading ? MusicFaceRules::transport(playing, family != WidgetFamily::small && position.has_value())
                             : std::vector<MusicFaceRules::Transport>{};
    m_transportShown = row.size();
    for (std::size_t i = 0; i < row.size(); ++i) {
        GlyphButtonLook look;
        look.symbol = row[i].symbol;
        look.glyphSize = row[i].action == WidgetMusicAction::toggle ? m.toggleGlyph : m.otherGlyph;
        look.frame = m.glyphFrame;
        look.glyph = m_color;
        m_transport[i]->set(look, row[i].label, MusicFaceRules::musicIntent(row[i].action));
    }
    // Decided afresh for each entry, so a change of family or a lost sound state takes the buttons
    // away again.
    m_volumeShown = reading && family == WidgetFamily::large && vesk->sound.has_value();
    if (m_volumeShown) {
        const auto buttons =
            MusicFaceRules::volume(*vesk->sound, QStringLiteral("speaker.slash"), QStringLiteral("speaker.wave.1"));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            GlyphButtonLook look;
            look.symbol = buttons[i].symbol;
            look.glyphSize = volumeGlyph;
            look.frame = volumeFrame;
            look.glyph = m_color;
            m_volume[i]->set(look, buttons[i].label, MusicFaceRules::soundIntent(buttons[i].action));
            // A button that cannot act stays in its place, disabled, so the row does not shift.
            m_volume[i]->setEnabled(buttons[i].enabled);
        }
    }
    // Without a reading this is "Music, Connect a player".
    setAccessibleName(QStringLiteral("Music, ") + m_title->text());
    place();
    update();
}

void AlbumSleeveWidgetFace::resizeEvent(QResizeEvent*)
{
    // Before the first entry there is no family to lay out for, and the children stay hidden.
    if (m_entry)
        place();
}

void AlbumSleeveWidgetFace::place()
{
    // Hides everything first, so that labels of another family and buttons no longer in the row do
    // not linger; put() shows again what this layout uses. Direct children only, as deeper ones
    // belong to their own parents.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
    const WidgetFamily family = m_environment.family;
    const Metrics m = metrics(family);
    const QRectF r = QRectF(contentsRect())
                         .adjusted(m.horizontalPadding, m.verticalPadding, -m.horizontalPadding, -m.verticalPadding);
    const auto put = [](QWidget* w, const QRectF& at) {
        w->setGeometry(facePixels(at));
        w->show();
    };
    const auto line = [&](FittedLabel* label) {
        // A label that may wrap needs its height for this width; a single line has the same height
        // at any width.
        const double h = label->lines() > 1 ? label->heightForWidth(int(r.width())) : label->sizeHint().height();
        return StackItem{h, [=](double y) { put(label, QRectF(r.left(), y, r.width(), h)); }};
    };
    std::vector<std::optional<StackItem>> face;
    // The header's lines, 2 points apart.
    std::vector<std::optional<StackItem>> header;
    if (m_musicLabel) {
        const double h = std::max(Symbols::side(m.headerSize),
            FittedText(QStringLiteral("Music"), headerStyle(m.headerSize, QFont::DemiBold)).height());
        header.push_back(StackItem{h, [=, this](double y) { put(m_header, QRectF(r.left(), y, r.width(), h)); }});
    } else {
        header.push_back(line(m_artist));
    }
    if (!m_album->text().isEmpty())
        header.push_back(line(m_album));
    const double headerHeight = stackHeight(2, header);
    // The header is one item of the outer stack, so its lines keep their own gap of 2 instead of
    // the face's rowSpacing.
    face.push_back(StackItem{
        headerHeight, [=](double y) { stackItems(QRectF(r.left(), y, r.width(), headerHeight), 2, header); }});
    // Holds the header at the top; the stack's spacing around it is more than its 3-point minimum.
    face.push_back(std::nullopt);
    face.push_back(line(m_title));
    if (m_captionShown)
        face.push_back(line(m_caption));
    if (m_playhead->drawn()) {
        const double h = m_playhead->rowHeight();
        face.push_back(StackItem{h, [=, this](double y) { put(m_playhead, QRectF(r.left(), y, r.width(), h)); }});
    }
    // Volume buttons are placed only inside this row. The check also keeps the gap count, one less
    // than the buttons, from being taken of zero.
    if (m_transportShown > 0) {
        const QSizeF frame = m.glyphFrame;
        double height = frame.height();
        double transportWidth =
            double(m_transportShown) * frame.width() + m.buttonSpacing * double(m_transportShown - 1);
        if (m_volumeShown)
            height = std::max(height, volumeFrame.height());
        const bool leading = family == WidgetFamily::large;
        face.push_back(
            StackItem{height, [=, this](double y) {
                          // The large face starts the row at the left to leave the right end for
                          // the volume buttons; the other families centre it.
                          double left = leading ? r.left() : r.center().x() - transportWidth / 2;
                          for (std::size_t i = 0; i < m_transportShown; ++i) {
                              put(m_transport[i], QRectF(QPointF(left, y + (height - frame.height()) / 2), frame));
                              left += frame.width() + m.buttonSpacing;
                          }
                          if (!m_volumeShown)
                              return;
                          // Three frames of 21 and two gaps back from the right edge, so the last
                          // button ends exactly on it. The 3 and 2 have to match the number of
                          // buttons in m_volume.
                          double right = r.right() - 3 * volumeFrame.width() - 2 * m.buttonSpacing;
                          for (WidgetGlyphButton* button : m_volume) {
                              put(button, QRectF(QPointF(right, y + (height - volumeFrame.height()) / 2), volumeFrame));
                              right += volumeFrame.width() + m.buttonSpacing;
                          }
                      }});
    }
    stackItems(r, m.rowSpacing, face);
}

void AlbumSleeveWidgetFace::paintEvent(QPaintEvent* event)
{
    if (!m_environment.backgroundVisible)
        return;
    QPainter painter(this);
    // Painted into more pixels than the screen's (an image twice the size): the cover to match.
    m_coverRatio = painter.paintEngine()->paintDevice()->devicePixelRatioF();
    if (m_cover.setLongestSide(coverSide(QSizeF(size()), *m_coverRatio)))
        ++m_coverVersion;
    painter.setRenderHint(QPainter::Antialiasing);
    // The face is translucent, so what lies outside the outline's rounded shape stays clear.
    painter.setClipPath(platform::widgets::widgetOutline(QRectF(rect())));
    // Read after setLongestSide(), so the pointer is to the cover at the size just asked for.
    const QImage* cover = m_cover.image();
    // The picture depends on the size and the cover, and the version stands for the cover: a
    // change to m_cover that did not raise it would go unnoticed here.
    m_backdrop.paint(
        painter, QSizeF(size()), m_coverVersion,
        [this, cover](QPainter& p) { AlbumSleeveBackdrop::paint(p, QSizeF(size()), cover); }, QRectF(event->rect()));
}

} // namespace vesk
