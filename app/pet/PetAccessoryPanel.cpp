/*
 * Shows a text bubble or a flight of notes in a window of its own beside the pet. displayBubble()
 * measures the text, asks PetBubblePlacement for a frame and a tail position, and hands both to
 * the surface; follow() repeats only the placement as the pet moves, reusing the size kept in
 * m_frame. displayNotes() stretches the window over the screen instead. What the window covers is
 * passed on as an outline for a bubble and as a mask for notes.
 */
#include "app/pet/PetAccessoryPanel.h"

#include "app/pet/PetBubblePlacement.h"
#include "app/pet/PetBubbleSurface.h"
#include "app/pet/PetNoteFlight.h"
#include "platform/windows/Windows.h"
#include "shared/design/Fonts.h"

#include <QLabel>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vesk {

// The panel has no Qt parent, so the owner window does not delete it. Level and desktops are read
// from the owner once, here; a later change on the owner is not copied.
PetAccessoryPanel::PetAccessoryPanel(
    QWidget& owner, const QString& title, platform::windows::Windows& windows, platform::screens::Space space)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus),
      m_windows(windows),
      m_space(space)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    const platform::windows::WindowTraits traits = windows.traits(owner);
    windows.setLevel(*this, traits.level);
    windows.setAllDesktops(*this, traits.allDesktops);
    windows.setSkipsTaskbar(*this, true);
    windows.setSkipsPager(*this, true);
    windows.setNonActivating(*this, true);
    // Compositing may start or stop while notes fly, so the mask is then set or cleared anew.
    // Without notes there is no region to read.
    connect(&windows, &platform::windows::Windows::compositingChanged, this, [this] {
        if (m_notes)
            cutNotes();
    });
}

PetAccessoryPanel::~PetAccessoryPanel() = default;

void PetAccessoryPanel::orderAbove()
{
    show();
    // The owner's level: raising puts the panel at the top of that level, over the owner.
    raise();
}

// Keeps the exact y-up frame for follow() and frame(), while Qt gets the smallest whole-number
// rectangle around it.
void PetAccessoryPanel::setFrame(const Rect& frame)
{
    m_frame = frame;
    setGeometry(m_space.toQt(frame).toAlignedRect());
}

void PetAccessoryPanel::displayBubble(const QString& text, const Rect& pet, const Rect& visible, bool singleLine)
{
    if (!m_bubble) {
        m_bubble = new PetBubbleSurface(this);
        m_label = new QLabel(m_bubble);
        m_label->setObjectName(QStringLiteral("pet-bubble-text"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setFont(Fonts::font(12, QFont::Medium));
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgbF(0.97f, 0.97f, 0.97f));
        m_label->setPalette(palette);
    }
    m_label->setWordWrap(!singleLine);
    const QFontMetricsF metrics(m_label->font());
    const double natural = metrics.boundingRect(QRectF(0, 0, INT_MAX / 2, INT_MAX / 2), 0, text).width();
    double width = singleLine ? std::min(natural + 8, lineWidth) : std::min(natural + 2, wrapWidth);
    // The bubble adds 22 to this width, so 34 leaves 12 more for margins on a narrow screen. A
    // wrapped text 400 wide gets min(402, 183) = 183, and its bubble 205.
    width = std::max(std::min(std::ceil(width), visible.width() - 34), 1.0);
    double height = 0;
    if (singleLine) {
        m_label->setText(metrics.elidedText(text, Qt::ElideRight, width));
        height = std::ceil(metrics.height());
    } else {
        m_label->setText(text);
        // Measured at the label's own width so that the line breaks agree. The 200 does not cap
        // the result, since longer text may extend past the rectangle.
        height = std::ceil(
            metrics.boundingRect(QRectF(0, 0, width, 200), Qt::AlignCenter | Qt::TextWordWrap, text).height());
    }
    m_label->resize(int(width), int(height));
    const auto placement = PetBubblePlacement::make(pet, {width + 22, height + 20}, visible);
    m_bubble->setShape(placement.above, placement.tipX);
    m_bubble->resize(int(placement.frame.width()), int(placement.frame.height()));
    // Must come after the resize and setShape(), as it reads the bubble's height, side and tip.
    placeLabel();
    setFrame(placement.frame);
}

void PetAccessoryPanel::placeLabel()
{
    // 13 points above the bubble's bottom edge over a tail below, 7 under a tail on top.
    const int bottom = m_bubble->above() ? 13 : 7;
    m_label->move(11, m_bubble->height() - bottom - m_label->height());
    const bool above = m_bubble->above();
    const double tipX = m_bubble->tipX();
    m_windows.setOutline(
        *this, [above, tipX](const QSizeF& size) { return PetBubbleSurface::outline(size, above, tipX); });
}

void PetAccessoryPanel::follow(const Rect& pet, const Rect& visible)
{
    if (!m_bubble)
        return;
    const auto placement = PetBubblePlacement::make(pet, m_frame.size, visible);
    if (placement.frame.origin != m_frame.origin)
        setFrame(Rect{placement.frame.origin, m_frame.size});
    if (placement.above != m_bubble->above() || placement.tipX != m_bubble->tipX()) {
        m_bubble->setShape(placement.above, placement.tipX);
        placeLabel();
    }
}

void PetAccessoryPanel::displayNotes(
    platform::clock::Clock& clock, const Rect& screen, Point mouth, double start, bool reduced, bool monochrome)
{
    delete m_notes;
    setFrame(screen);
    m_notes = new PetNoteFlight(clock, screen, mouth, start, reduced, monochrome, this);
    connect(m_notes, &PetNoteFlight::coveredChanged, this, &PetAccessoryPanel::cutNotes);
    cutNotes();
}

// To Qt an empty region means no mask and would uncover the whole window, so one pixel stands in
// for it.
void PetAccessoryPanel::cutNotes()
{
    if (m_windows.compositing())
        clearMask();
    else
        setMask(m_notes->covered().isEmpty() ? QRegion(0, 0, 1, 1) : m_notes->covered());
}

} // namespace vesk
