/*
 * Builds and paints a fixed-size sheet whose rows choose one lesson and whose right side shows
 * that lesson. A clicked row calls setLesson, which stores the lesson in m_lesson and calls
 * refresh. From there refresh pushes the lesson's check state, symbol, badge, texts and action
 * state into child widgets made once by the constructor. The rows and the capsule read the finish
 * from ViewEnvironment while painting, but the symbol's colour is set in refresh, so showEvent
 * refreshes again. Actions leave the sheet as the perform and dismiss signals.
 */
#include "app/dashboard/DiscoverSheet.h"

#include "shared/Json.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/InkText.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

QColor whiteLevel(double level)
{
    return Finish::grey(level);
}

// The widget only reserves a one-point strip in its layout and draws nothing itself.
// DiscoverSheet::paintEvent finds it by this object name and paints the line underneath, so a
// renamed divider would take up space but stay invisible.
QWidget* divider(bool vertical)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("discover-divider"));
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

} // namespace

// One lesson of the list: its symbol and title, on the finish's active fill when chosen.
class DiscoverSheet::Row final : public QAbstractButton {
public:
    Row(DeskLesson lesson, QWidget* parent = nullptr) : QAbstractButton(parent), m_lesson(lesson)
    {
        setObjectName(QStringLiteral("discover-") + rawText(lesson));
        setText(lessons::title(lesson));
        setAccessibleName(text());
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The width adds 8 points of margin on each side and a gap of 6 between symbol and title,
    // which are the offsets paintEvent draws with. Change the two together, or the title loses
    // room. Rounding up keeps a fractional text width from being cut.
    QSize sizeHint() const override
    {
        const FittedText label(text(), style);
        return QSize(int(std::ceil(label.width() + Symbols::side(12) + 6 + 16)),
            int(std::ceil(std::max(label.height(), Symbols::side(12)) + 16)));
    }

    // Transparent when unchecked. Finish and scheme are looked up on each call rather than stored,
    // so a repaint is enough to follow a change.
    QColor fill() const
    {
        const Environment environment = ViewEnvironment::of(this);
        return isChecked() ? activeFill(environment.finish, environment.scheme) : QColor(Qt::transparent);
    }

    QColor ink() const
    {
        const Environment environment = ViewEnvironment::of(this);
        return isChecked() ? activeInk(environment.finish, environment.scheme) : Finish::text(environment.scheme);
    }

protected:
    // A click must not toggle the row. The check mark follows m_lesson through refresh, and
    // setLesson returns early for the lesson already shown, so with the default toggling a second
    // click on the chosen row would leave it unchecked.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked())
            painter.fillPath(Shapes::continuousRoundedRect(rect(), 7), fill());
        const double side = Symbols::side(12);
        const QColor color = ink();
        Symbols::draw(
            painter, lessons::icon(m_lesson), QRectF(8, (height() - side) / 2, side, side), color, QFont::Medium);
        // The title starts after the left margin, the symbol and the gap, and stops 8 points
        // before the right edge.
        const double x = 8 + side + 6;
        FittedText(text(), style).draw(painter, QRectF(x, 0, width() - x - 8, height()), color, Qt::AlignLeft);
    }

private:
    static inline const TextStyle style{12, QFont::Medium};
    DeskLesson m_lesson;
};

// The lesson's paragraph: wraps to as many lines as it needs, 3 points between lines.
class DiscoverSheet::Copy final : public QWidget {
public:
    // The width the lesson panel leaves the paragraph.
    static constexpr int width = DiscoverSheet::sheetWidth - DiscoverSheet::listWidth - 1 - 2 * 22;

    Copy() { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    // Measures the new text before fixing the size, because heightForWidth reads m_text. The
    // changed fixed size also invalidates the layouts above, which the constructor relies on when
    // it measures each lesson.
    void setText(const QString& text)
    {
        m_text = FittedText(text, TextStyle{14});
        // Every line shows: the paragraph takes the height it needs.
        setFixedSize(width, heightForWidth(width));
        update();
    }
    const QString& text() const { return m_text.text(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const auto block = m_text.block(width, 100);
        // The extra gap falls between lines only, so four lines add 3 * 3 = 9 points. Clamping at
        // zero keeps an empty block from subtracting a gap.
        return int(std::ceil(block.height() + lineGap * std::max<qsizetype>(0, block.lines.size() - 1)));
    }
    QSize sizeHint() const override { return QSize(width, heightForWidth(width)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Broken with the same second argument as in heightForWidth, so that the painted lines
        // match the height reserved for them.
        const auto block = m_text.block(QWidget::width(), 100);
        double top = 0;
        for (const QString& line : block.lines) {
            // Lines are placed by baseline: the top of the line plus the block's ascent. The step
            // to the next top must stay lineHeight + lineGap to agree with heightForWidth.
            FittedText(line, m_text.style())
                .drawAtBaseline(painter, 0, top + block.ascent, QWidget::width(), whiteLevel(0.84));
            top += block.lineHeight + lineGap;
        }
    }

private:
    static constexpr double lineGap = 3;
    FittedText m_text{{}, TextStyle{14}};
};

// The lesson's action: its text and an arrow in black on a capsule of the finish's signal colour.
class DiscoverSheet::Capsule final : public QAbstractButton {
public:
    Capsule()
    {
        setObjectName(QStringLiteral("discover-try"));
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Leaves 12 points on each side of the text, the 5-point gap and the arrow. paintEvent centres
    // that same group, so its gap has to match this one.
    QSize sizeHint() const override
    {
        const FittedText label(text(), style);
        return QSize(int(std::ceil(label.width() + 5 + Symbols::side(12) + 24)),
            int(std::ceil(std::max(label.height(), Symbols::side(12)) + 16)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Disabled is tested first and so wins over pressed. The opacity applies to the capsule,
        // the text and the arrow alike.
        painter.setOpacity(!isEnabled() ? 0.43 : isDown() ? 0.72 : 1.0);
        painter.fillPath(Shapes::capsule(rect()), signal(ViewEnvironment::of(this).finish));
        const FittedText label(text(), style);
        const double side = Symbols::side(12);
        // Centres text, gap and arrow as one group. With a label 60 wide and an arrow of 12, the
        // hinted width is 101, so the text starts at (101 - 60 - 5 - 12) / 2 = 12 and the arrow at
        // 12 + 65 = 77, leaving 12 on the right.
        double x = (width() - label.width() - 5 - side) / 2;
        label.draw(painter, QRectF(x, 0, label.width(), height()), Qt::black, Qt::AlignLeft);
        x += label.width() + 5;
        Symbols::draw(painter, QStringLiteral("arrow.up.right"), QRectF(x, (height() - side) / 2, side, side),
            Qt::black, QFont::DemiBold);
    }

private:
    static inline const TextStyle style{12, QFont::DemiBold};
};

// The right side: white ink on a gradient from the finish's grey to near black.
class DiscoverSheet::LessonPanel final : public QWidget {
public:
    LessonPanel() { setObjectName(QStringLiteral("discover-lesson")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Runs diagonally, corner to corner, and is rebuilt from the current rect at each paint.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, VeskFinishColors::gray());
        gradient.setColorAt(1, whiteLevel(0.07));
        painter.fillRect(rect(), gradient);
    }
};

DiscoverSheet::DiscoverSheet(std::set<DeskLesson> unavailable, QWidget* parent)
    : QWidget(parent), m_unavailable(std::move(unavailable))
{
    setObjectName(QStringLiteral("discover-sheet"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(new InkText(
        QStringLiteral("book.pages"), QStringLiteral("Discover Tallowmere"), TextStyle{13, QFont::DemiBold}));
    header->addStretch(1);
    m_done = new ControlButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("discover-done"));
    connect(m_done, &ControlButton::clicked, this, &DiscoverSheet::dismiss);
    header->addWidget(m_done);
    stack->addLayout(header);
    stack->addWidget(divider(false));

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    stack->addLayout(body, 1);

    auto* list = new QWidget;
    list->setFixedWidth(listWidth);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(5);
    for (DeskLesson lesson : lessons::all) {
        auto* row = new Row(lesson);
        // The lesson is captured by value because the loop variable is gone by the time a click
        // arrives.
        connect(row, &Row::clicked, this, [this, lesson] { setLesson(lesson); });
        m_rows[lesson] = row;
        rows->addWidget(row);
    }
    rows->addStretch(1);
    body->addWidget(list, 0, Qt::AlignTop);
    // This divider and the one below the header become children of the sheet itself through the
    // layouts, so the sheet can find and paint them.
    body->addWidget(divider(true));

    auto* panel = new LessonPanel;
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(22, 22, 22, 22);
    content->setSpacing(14);
    auto* top = new QHBoxLayout;
    m_symbol = new InkText(lessons::icon(m_lesson), {}, TextStyle{28, QFont::Light});
    m_symbol->setObjectName(QStringLiteral("discover-symbol"));
    m_badge = new InkText({}, QStringLiteral("Optional"), TextStyle{10, QFont::Medium});
    m_badge->setObjectName(QStringLiteral("discover-optional"));
    m_badge->setColor(whiteLevel(0.78));
    top->addWidget(m_symbol);
    top->addStretch(1);
    top->addWidget(m_badge);
    content->addLayout(top);
    m_heading = new InkText({}, {}, TextStyle{26, QFont::DemiBold, Fonts::Design::standard, -0.9});
    m_heading->setObjectName(QStringLiteral("discover-heading"));
    m_heading->setColor(Qt::white);
    content->addWidget(m_heading);
    m_copy = new Copy;
    m_copy->setObjectName(QStringLiteral("discover-copy"));
    content->addWidget(m_copy);
    content->addSpacing(5);
    content->addStretch(1);
    m_action = new Capsule;
    // Reads m_lesson at the moment of the click, so this one connection serves whichever lesson is
    // shown.
    connect(m_action, &Capsule::clicked, this, [this] { emit perform(m_lesson); });
    content->addWidget(m_action, 0, Qt::AlignLeft);
    body->addWidget(panel, 1);

    // Our sans runs wider than the one the sheet was drawn for: rather than cut a paragraph, the
    // sheet grows as tall as its longest lesson needs, the same for every lesson.
    int tallest = sheetHeight;
    // Runs each lesson through refresh and keeps the largest minimum height the layout asks for.
    // The search starts at sheetHeight, so the sheet never gets shorter than 332; a lesson needing
    // 350 would make it 350 for all of them.
    for (DeskLesson lesson : lessons::all) {
        m_lesson = lesson;
        refresh();
        tallest = std::max(tallest, stack->minimumSize().height());
    }
    // The loop leaves its last lesson selected. This restores the starting one, and the refresh
    // below brings the widgets back in line with it.
    m_lesson = DeskLesson::desk;
    setFixedSize(sheetWidth, tallest);
    refresh();
}

void DiscoverSheet::setLesson(DeskLesson lesson)
{
    if (lesson == m_lesson)
        return;
    m_lesson = lesson;
    refresh();
}

// The lesson must be one of lessons::all; for another one, at() throws std::out_of_range.
QAbstractButton& DiscoverSheet::row(DeskLesson lesson) const
{
    return *m_rows.at(lesson);
}

QAbstractButton& DiscoverSheet::actionButton() const
{
    return *m_action;
}

QString DiscoverSheet::heading() const
{
    return m_heading->text();
}

QString DiscoverSheet::copy() const
{
    return m_copy->text();
}

bool DiscoverSheet::badgeShown() const
{
    // isHidden reports the badge's own flag as refresh set it. isVisible would be false for as
    // long as the sheet itself is not on screen.
    return !m_badge->isHidden();
}

// The one place where m_lesson reaches the widgets; code that changes m_lesson has to call it
// afterwards. It emits neither of the sheet's signals.
void DiscoverSheet::refresh()
{
    for (const auto& [lesson, row] : m_rows) {
        row->setChecked(lesson == m_lesson);
        // setChecked repaints only when the state changes, so the explicit update also redraws
        // rows whose state stayed the same while the finish changed.
        row->update();
    }
    m_symbol->setSymbol(lessons::icon(m_lesson));
    m_symbol->setColor(signal(ViewEnvironment::of(this).finish));
    m_badge->setVisible(lessons::optional(m_lesson));
    m_heading->setText(lessons::heading(m_lesson));
    m_copy->setText(lessons::copy(m_lesson));
    m_action->setText(lessons::action(m_lesson));
    m_action->setAccessibleName(m_action->text());
    // An unavailable lesson can still be chosen and read. Only its capsule is disabled, and a
    // disabled button emits no clicked, so perform is not emitted for it.
    m_action->setEnabled(!m_unavailable.count(m_lesson));
    m_action->updateGeometry();
}

void DiscoverSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void DiscoverSheet::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    QPainter painter(this);
    painter.fillRect(rect(), Finish::surface(scheme));
    // mapTo turns each divider's origin into the sheet's coordinates. The dividers are unpainted
    // plain widgets, so what is drawn here shows through them.
    for (QWidget* line : findChildren<QWidget*>(QStringLiteral("discover-divider")))
        painter.fillRect(QRect(line->mapTo(this, QPoint(0, 0)), line->size()), Finish::line(scheme));
}

} // namespace vesk
