/*
 * Lays out and fills the music face of a widget from one entry: header, record with track texts,
 * playhead, transport row and, on large, a volume strip. The constructor makes every child once
 * and hides it; show() then gives the children their content for an entry, family and look and
 * ends in place(), which measures them and sets their geometry. A resize runs place() alone, so
 * the flags show() leaves behind (m_status, m_strip, m_transportShown) and the current m_title and
 * m_detail decide what is laid out. Clicks on the glyph buttons leave through intentRequested.
 */
#include "widget/WidgetRecordPlayer.h"

#include "app/desktop-music/views/VinylArtwork.h"
#include "shared/Measures.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "widget/FacePiece.h"
#include "widget/FaceStack.h"
#include "widget/MusicFaceRules.h"
#include "widget/MusicWidgetPlayhead.h"
#include "widget/WidgetGlyphButton.h"
#include "widget/WidgetHeader.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

using platform::widgets::RenderingMode;
using platform::widgets::WidgetFamily;

namespace {

constexpr double volumeButton = 30;
constexpr double stripPadding = 9;

// Scales the alpha the colour already has instead of replacing it: an ink at alpha 0.5 faded by
// 0.09 ends at 0.045.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

TextStyle statusStyle(double size)
{
    return TextStyle{size, QFont::DemiBold, Fonts::Design::standard, 0, 1};
}

} // namespace

// The values follow the field order of Metrics, so a field added or moved there must be matched in
// all three rows. Small has 0 as its fifth value, statusSize, which is what keeps the status line
// off that family.
WidgetRecordPlayer::Metrics WidgetRecordPlayer::metrics(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return {4, 37, 7, 3, 0, 14, -0.3, 10, 1, 10, 2, 9, 29, 12, 26, 10};
    case WidgetFamily::medium:
        return {7, 58, 12, 4, 9, 17, -0.65, 12, 1, 12, 2, 12, 29, 12, 26, 10};
    case WidgetFamily::large:
        break;
    }
    return {7, 116, 15, 4, 11, 24, -0.65, 12, 2, 12, 3, 13, 43, 16, 34, 13};
}

// An empty result is meaningful: place() then leaves the line out, and the column is measured
// without it or its spacing.
QString WidgetRecordPlayer::detailText(const std::optional<InstrumentReading>& reading, WidgetFamily family)
{
    if (!reading)
        return family == WidgetFamily::small ? QStringLiteral("Open Tallowmere")
                                             : QStringLiteral("Choose your music player or Spotify in Tallowmere.");
    return MusicFaceRules::isStatusWord(reading->detail) ? QString() : reading->detail;
}

// The name needs an update that identifies its source; with no update, or one without a source
// identifier, the header stays without a name even if the entry carries one.
std::optional<QString> WidgetRecordPlayer::playerName(const VeskEntry& entry, WidgetFamily family)
{
    if (family == WidgetFamily::small || !entry.musicUpdate || !entry.musicUpdate->sourceIdentifier)
        return std::nullopt;
    return entry.playerName;
}

// Mute wins over the volume, so a muted output at 40 percent reads "Muted". An unset mute state
// counts as not muted, and the plain word is left for an output that reports no volume.
QString WidgetRecordPlayer::level(const AudioState& sound)
{
    if (sound.muted.value_or(false))
        return QStringLiteral("Muted");
    if (sound.volume)
        return QString::number(Measures::percent(*sound.volume)) + QLatin1Char('%');
    return QStringLiteral("Volume");
}

// Creation order is also stacking order, since Qt puts later siblings on top. The strip's ground
// is made before the output label, the level label and the volume buttons, so it paints beneath
// them.
WidgetRecordPlayer::WidgetRecordPlayer(const FaceSources& sources, QWidget* parent)
    : QWidget(parent),
      m_header(new FacePiece(QStringLiteral("widget-header"), this)),
      m_player(new FittedLabel({}, TextStyle{10, QFont::Medium, Fonts::Design::standard, 0, 1}, 1, this)),
      m_record(new VinylArtworkView(37, this)),
      m_statusLine(new FacePiece(QStringLiteral("widget-music-status"), this)),
      m_playhead(new MusicWidgetPlayhead(sources.clock, sources.windows, this)),
      m_transport{},
      m_stripGround(new FacePiece(QStringLiteral("widget-volume-strip"), this)),
      m_output(new FittedLabel(
          QStringLiteral("OUTPUT"), TextStyle{9, QFont::DemiBold, Fonts::Design::standard, 0.9, 1}, 1, this)),
      m_level(new FittedLabel({}, TextStyle{17, QFont::DemiBold, Fonts::Design::rounded, 0, 1}, 1, this)),
      m_volume{}
{
    setObjectName(QStringLiteral("widget-record-player"));
    m_player->setObjectName(QStringLiteral("widget-music-player"));
    m_record->setObjectName(QStringLiteral("widget-record"));
    // Each family sets the track's lines in styles of its own.
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        const Metrics m = metrics(family);
        // The family's enum value is the index into the three label arrays, here and in show(), so
        // the families must number 0 to 2.
        const auto i = std::size_t(family);
        m_titles[i] = new FittedLabel(
            {}, TextStyle{m.titleSize, QFont::DemiBold, Fonts::Design::standard, m.titleTracking, 0.78}, 2, this);
        m_details[i] = new FittedLabel(
            {}, TextStyle{m.detailSize, QFont::Medium, Fonts::Design::standard, 0, 1}, m.detailLines, this);
        m_hints[i] =
            new FittedLabel({}, TextStyle{m.hintSize, QFont::Normal, Fonts::Design::standard, 0, 1}, m.hintLines, this);
        m_titles[i]->setObjectName(QStringLiteral("widget-music-title"));
        m_details[i]->setObjectName(QStringLiteral("widget-music-detail"));
        m_hints[i]->setObjectName(QStringLiteral("widget-music-hint"));
    }
    // Gives title() and detail() a valid label to return before the first show(); that call picks
    // the labels of the real family.
    m_title = m_titles[0];
    m_detail = m_details[0];
    m_output->setObjectName(QStringLiteral("widget-volume-output"));
    m_level->setObjectName(QStringLiteral("widget-volume-level"));
    // The names number the slots from the left, not the actions: show() may give the same button
    // another action when the row changes.
    for (std::size_t i = 0; i < m_transport.size(); ++i)
        m_transport[i] = new WidgetGlyphButton(QStringLiteral("widget-music-transport-%1").arg(i + 1), this);
    const char* volumeNames[] = {"widget-volume-lower", "widget-volume-mute", "widget-volume-raise"};
    for (std::size_t i = 0; i < m_volume.size(); ++i)
        m_volume[i] = new WidgetGlyphButton(QString::fromLatin1(volumeNames[i]), this);
    for (WidgetGlyphButton* button : m_transport)
        connect(button, &WidgetGlyphButton::intentRequested, this, &WidgetRecordPlayer::intentRequested);
    for (WidgetGlyphButton* button : m_volume)
        connect(button, &WidgetGlyphButton::intentRequested, this, &WidgetRecordPlayer::intentRequested);
    // Explicitly hidden children stay hidden when this widget is shown, so nothing appears at a
    // default position before place() has put it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
}

// The shown buttons are the first m_transportShown slots; the rest keep their last look but are
// hidden. Empty before the first show() and when there is no reading.
std::vector<WidgetGlyphButton*> WidgetRecordPlayer::transport() const
{
    return {m_transport.begin(), m_transport.begin() + std::ptrdiff_t(m_transportShown)};
}

std::vector<WidgetGlyphButton*> WidgetRecordPlayer::volume() const
{
    if (!m_strip)
        return {};
    return {m_volume.begin(), m_volume.end()};
}

// Hides QWidget::show() by name and does not make this widget itself visible. It sets texts, looks
// and flags first and calls place() last, because the layout measures what was just set.
void WidgetRecordPlayer::show(const VeskEntry& entry, WidgetFamily family, const WidgetLook& look)
{
    m_entry = entry;
    m_family = family;
    m_look = look;
    const Metrics m = metrics(family);
    const WidgetPalette palette = look.palette();
    const QColor ink = look.foreground;
    const QColor secondary = look.secondary();
    const auto reading = entry.musicReading();
    const std::optional<bool> playingState = entry.musicPlaying();
    const bool playing = playingState.value_or(false);
    const auto position = entry.musicPosition();

    const WidgetHeader header{QStringLiteral("Music"), QStringLiteral("music.note")};
    m_header->setDrawing([header, look](QPainter& p, const QRectF& r) { header.paint(p, r, look); });
    const auto name = playerName(entry, family);
    m_player->setText(name.value_or(QString()));
    m_player->setColor(secondary);

    m_record->setSize(m.record);
    // Room for a screen of twice the pixels: a large cover would otherwise stay decoded whole.
    m_record->setCoverLongestSide(int(std::ceil(m.record * 2)));
    m_record->setCover(entry.musicArtwork().value_or(QByteArray()));
    m_record->setPlaying(playing);

    // Both conditions matter: the family must have a status size, and the entry must know whether
    // music plays. An unknown state shows no line rather than "Paused".
    m_status = m.statusSize > 0 && playingState.has_value();
    if (m_status) {
        const QString glyph = playing ? QStringLiteral("waveform") : QStringLiteral("pause.fill");
        const QString word = playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
        const double size = m.statusSize;
        const QColor accent = palette.accent();
        // The values are captured by copy because the drawing runs at paint time, after this
        // call's locals are gone.
        m_statusLine->setDrawing([=](QPainter& p, const QRectF& r) {
            const double side = Symbols::side(size);
            Symbols::draw(p, glyph, QRectF(r.left(), r.center().y() - side / 2, side, side), accent, QFont::DemiBold);
            const QRectF text(r.left() + side + 5, r.top(), std::max(0.0, r.width() - side - 5), r.height());
            FittedText(word, statusStyle(size)).draw(p, text, secondary, Qt::AlignLeft | Qt::AlignVCenter);
        });
        m_statusLine->setAccessibleName(word);
    }

    const auto index = std::size_t(family);
    m_title = m_titles[index];
    // Details and hints are separate labels since their size and line limit differ: on small a
    // detail gets one line and a hint two. The label not chosen stays hidden, as place() only puts
    // m_detail.
    m_detail = reading ? m_details[index] : m_hints[index];
    m_title->setText(reading ? reading->value : QStringLiteral("Connect a player"));
    m_title->setColor(ink);
    m_detail->setText(detailText(reading, family));
    m_detail->setColor(secondary);

    // Small never gets a position, nor does an entry without a reading. A gallery entry is passed
    // as not playing even when its music state says playing.
    m_playhead->set(reading && family != WidgetFamily::small ? position : std::nullopt, playing && !entry.isGallery,
        family == WidgetFamily::large, ink, secondary);

    const bool seeks = family != WidgetFamily::small && position.has_value();
    // No reading means an empty row, so the transport takes no space at all. The row must fit the
    // five slots of m_transport.
    const auto row = reading ? MusicFaceRules::transport(playing, seeks) : std::vector<MusicFaceRules::Transport>{};
    m_transportShown = row.size();
    const bool fullColour = look.environment.rendering == RenderingMode::fullColor;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const auto& button = row[i];
        const bool prominent = button.action == WidgetMusicAction::toggle;
        const bool seek = button.action == WidgetMusicAction::backTen || button.action == WidgetMusicAction::forwardTen;
        GlyphButtonLook face;
        face.symbol = button.symbol;
        face.round = true;
        const double disc = prominent ? m.toggleDisc : m.otherDisc;
        face.frame = QSizeF(disc, disc);
        face.glyphSize = prominent ? m.toggleGlyph : m.otherGlyph;
        face.glyph = ink;
        // Only full-colour rendering gives the toggle a solid disc with a contrasting glyph. In
        // other modes it falls to the next branch and gets the faint ink disc like the previous
        // and next buttons, while the ten-second seeks have neither disc nor ring.
        if (prominent && fullColour) {
            const bool graphite = look.finish == VeskFinish::graphite;
            face.disc = graphite ? VeskFinishColors::yellow() : palette.ink();
            face.glyph = graphite ? VeskFinishColors::gray() : palette.surface();
        } else if (!seek) {
            face.disc = faded(ink, 0.09);
        }
        if (!prominent && !seek)
            face.ring = palette.line();
        m_transport[i]->set(face, button.label, MusicFaceRules::musicIntent(button.action));
    }

    // Decides both whether place() adds the strip and whether volume() returns its buttons, so the
    // strip's children are filled only under this flag.
    m_strip = family == WidgetFamily::large && entry.sound.has_value();
    if (m_strip) {
        const AudioState& sound = *entry.sound;
        m_output->setColor(secondary);
        m_level->setText(level(sound));
        m_level->setColor(ink);
        const auto buttons =
            MusicFaceRules::volume(sound, QStringLiteral("speaker.slash.fill"), QStringLiteral("speaker.wave.2.fill"));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            GlyphButtonLook face;
            face.symbol = buttons[i].symbol;
            face.frame = QSizeF(volumeButton, volumeButton);
            face.glyphSize = 12;
            face.glyph = ink;
            m_volume[i]->set(face, buttons[i].label, MusicFaceRules::soundIntent(buttons[i].action));
            m_volume[i]->setEnabled(buttons[i].enabled);
        }
        const QColor line = palette.line();
        const QColor surface = palette.surface();
        // The capsule sits behind the three buttons at the strip's trailing end.
        m_stripGround->setDrawing([line, surface](QPainter& p, const QRectF& r) {
            p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), line);
            const QRectF capsule(r.right() - 3 * volumeButton, r.top() + stripPadding, 3 * volumeButton, volumeButton);
            p.fillPath(Shapes::capsule(capsule), surface);
            p.setBrush(Qt::NoBrush);
            p.setPen(Shapes::borderPen(line, 1));
            p.drawPath(Shapes::capsule(capsule.adjusted(0.5, 0.5, -0.5, -0.5)));
        });
    }
    place();
}

// Before the first show() there is no content to measure, and the children stay hidden.
void WidgetRecordPlayer::resizeEvent(QResizeEvent*)
{
    if (m_entry)
        place();
}

// Builds the face as a list of heights, each with a function that puts its widgets once the top is
// known; an empty entry is a spacer. Nothing is positioned until stackItems() at the end runs
// those functions.
void WidgetRecordPlayer::place()
{
    // Starting from all hidden means a piece that this pass does not put, such as the strip after
    // a change of family, disappears without being named.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
    const QRectF r(rect());
    const Metrics m = metrics(m_family);
    const auto put = [](QWidget* w, const QRectF& at) {
        w->setGeometry(facePixels(at));
        w->show();
    };
    std::vector<std::optional<StackItem>> face;

    const double headerHeight = WidgetHeader{QStringLiteral("Music"), {}}.height();
    face.push_back(StackItem{headerHeight, [=, this](double y) {
                                 put(m_header, QRectF(r.left(), y, r.width(), headerHeight));
                                 if (!m_player->text().isEmpty()) {
                                     // The name takes at most half the header: in a width of 300,
                                     // a label wanting 180 gets 150, set against the right edge.
                                     const double w = std::min(double(m_player->sizeHint().width()), r.width() / 2);
                                     const double h = m_player->sizeHint().height();
                                     put(m_player, QRectF(r.right() - w, y + (headerHeight - h) / 2, w, h));
                                 }
                             }});

    // The now-playing row: the record, then the text column in the width left.
    const double x = r.left() + m.record + m.recordSpacing;
    const double width = std::max(0.0, r.right() - x);
    std::vector<std::optional<StackItem>> column;
    if (m_status) {
        // Measured with "Playing" whichever word is drawn, so pausing does not change the height
        // of the line.
        const double h = std::max(
            Symbols::side(m.statusSize), FittedText(QStringLiteral("Playing"), statusStyle(m.statusSize)).height());
        column.push_back(StackItem{h, [=, this](double y) { put(m_statusLine, QRectF(x, y, width, h)); }});
    }
    const double titleHeight = m_title->heightForWidth(int(width));
    column.push_back(StackItem{titleHeight, [=, this](double y) { put(m_title, QRectF(x, y, width, titleHeight)); }});
    if (!m_detail->text().isEmpty()) {
        const double h = m_detail->lines() > 1 ? m_detail->heightForWidth(int(width)) : m_detail->sizeHint().height();
        column.push_back(StackItem{h, [=, this](double y) { put(m_detail, QRectF(x, y, width, h)); }});
    }
    const double columnHeight = stackHeight(m.columnSpacing, column);
    const double rowHeight = std::max(m.record, columnHeight);
    // The returned item holds its own copy of column, so the texts must all be added before this
    // point. Record and column are each centred in the given height: with a record of 116 and a
    // column of 80, a row of 116 puts the column 18 down.
    const auto nowPlaying = [=, this](double height) {
        return StackItem{
            height, [=, this](double y) {
                put(m_record, QRectF(r.left(), y + (height - m.record) / 2, m.record, m.record));
                stackItems(QRectF(x, y + (height - columnHeight) / 2, width, columnHeight), m.columnSpacing, column);
            }};
    };
    // Large floats the row between spacers; small and medium give it all the height left, its
    // content centred.
    const bool large = m_family == WidgetFamily::large;
    // Remembers the row's place in the list, because its final height on small and medium is known
    // only after the pieces below it have been added.
    const std::size_t rowAt = face.size() + (large ? 1 : 0);
    if (large)
        face.push_back(std::nullopt);
    face.push_back(nowPlaying(rowHeight));
    if (large)
        face.push_back(std::nullopt);

    if (m_playhead->drawn()) {
        const double h = m_playhead->rowHeight();
        face.push_back(StackItem{h, [=, this](double y) { put(m_playhead, QRectF(r.left(), y, r.width(), h)); }});
    }
    // The check also guards the subtraction, as the count is unsigned and 0 - 1 would wrap to a
    // huge spacing. On medium, a toggle and two other buttons come to 29 + 26 + 26 + 2 * 12 = 105,
    // so the row starts 52.5 left of the centre.
    if (m_transportShown > 0) {
        double rowWidth = m.transportSpacing * double(m_transportShown - 1);
        double height = 0;
        for (std::size_t i = 0; i < m_transportShown; ++i) {
            rowWidth += m_transport[i]->look().frame.width();
            height = std::max(height, m_transport[i]->look().frame.height());
        }
        face.push_back(
            StackItem{height, [=, this](double y) {
                          double left = r.center().x() - rowWidth / 2;
                          for (std::size_t i = 0; i < m_transportShown; ++i) {
                              const QSizeF size = m_transport[i]->look().frame;
                              put(m_transport[i], QRectF(QPointF(left, y + (height - size.height()) / 2), size));
                              left += size.width() + m.transportSpacing;
                          }
                      }});
    }
    if (m_strip) {
        face.push_back(std::nullopt);
        const double column = m_output->sizeHint().height() + 4 + m_level->sizeHint().height();
        // The strip is as tall as the larger of the two texts with their gap of 4 and the buttons,
        // plus the padding above.
        const double h = stripPadding + std::max(column, volumeButton);
        face.push_back(StackItem{
            h, [=, this](double y) {
                put(m_stripGround, QRectF(r.left(), y, r.width(), h));
                const double top = y + stripPadding + (h - stripPadding - column) / 2;
                const double w = std::max(0.0, r.width() - 3 * volumeButton - 9);
                put(m_output, QRectF(r.left(), top, w, m_output->sizeHint().height()));
                put(m_level,
                    QRectF(r.left(), top + m_output->sizeHint().height() + 4, w, m_level->sizeHint().height()));
                double left = r.right() - 3 * volumeButton;
                const double buttonTop = y + stripPadding + (h - stripPadding - volumeButton) / 2;
                for (WidgetGlyphButton* button : m_volume) {
                    put(button, QRectF(left, buttonTop, volumeButton, volumeButton));
                    left += volumeButton;
                }
            }});
    }
    // Taking the row's own height from the full stack leaves the other pieces and the gaps. With
    // 140 available and 60 for the others, the row grows to 80 and a small record of 37 sits 21.5
    // down. The row never goes below its content height, so a face that is too short overflows
    // instead of squeezing it.
    if (!large) {
        const double others = stackHeight(m.stackSpacing, face) - rowHeight;
        face[rowAt] = nowPlaying(std::max(rowHeight, r.height() - others));
    }
    stackItems(r, m.stackSpacing, face);
}

} // namespace vesk
