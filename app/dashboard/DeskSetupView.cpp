/*
 * Builds the starter sheet and carries one choice through it. A card press goes to choose(), which
 * brings the checked card, the turning animation, the detail line and the miniature into step with
 * m_choice. Nothing else happens until a button is pressed: useChoice() hands m_choice to
 * deskStarters::apply() and closes the offer only on success, while keep() closes it without
 * touching the desk. The cards paint themselves from a progress between 0 and 1 that the animator
 * drives.
 */
#include "app/dashboard/DeskSetupView.h"

#include "app/dashboard/DeskSetupPreview.h"
#include "app/dashboard/DeskSetupProgress.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "shared/Json.h"
#include "shared/design/Accessibility.h"
#include "shared/design/Animation.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Divider.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

constexpr double padding = 15;
constexpr double rowGap = 8;
// The least height a subtitle gets, so cards with shorter subtitles still match in height until
// one needs more than 28.
constexpr double subtitleHeight = 28;
const TextStyle titleStyle{16, QFont::DemiBold};
const TextStyle subtitleStyle{11};

// Blends each channel, alpha included, in a straight line: t = 0 gives `from`, t = 1 gives `to`,
// and a channel going from 0.2 to 0.6 is 0.4 at t = 0.5. Expects t within 0 to 1.
QColor mix(const QColor& from, const QColor& to, double t)
{
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(lerp(from.redF(), to.redF())), float(lerp(from.greenF(), to.greenF())),
        float(lerp(from.blueF(), to.blueF())), float(lerp(from.alphaF(), to.alphaF())));
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

// One starter: its symbol and selection mark, title and subtitle, turning towards the finish's
// accent as it becomes the choice.
class DeskSetupView::Card final : public QAbstractButton {
public:
    explicit Card(DeskStarter starter) : m_starter(starter)
    {
        setObjectName(QStringLiteral("desk-starter-") + rawText(starter));
        setText(deskStarters::title(starter));
        setAccessibleName(text());
        setAccessibleDescription(deskStarters::subtitle(starter));
        // Checked is the selected trait assistive tools read.
        setCheckable(true);
        // A mouse press leaves the keyboard focus where it was; the cards take it through Tab.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    DeskStarter starter() const { return m_starter; }
    double progress() const { return m_progress; }
    void setProgress(double progress)
    {
        // Moves the painted look only. The checked state is set separately and changes at once,
        // while this passes through the values in between.
        m_progress = progress;
        update();
    }

    QSize sizeHint() const override
    {
        const double height = padding * 2 + Symbols::side(19) + rowGap + FittedText({}, titleStyle).height() + rowGap
            + std::max(subtitleHeight, subtitleBlock(160).height());
        return QSize(160, int(std::ceil(height)));
    }
    bool hasHeightForWidth() const override { return true; }
    // Adds up the same rows paintEvent() draws, so a change to the spacing of one must be made in
    // the other. The fixed part is 2 * 15 padding, 2 * 8 gaps and at least 28 for the subtitle, 74
    // in all, plus the symbol and title heights. A card 160 wide wraps its subtitle at 130.
    int heightForWidth(int width) const override
    {
        const double height = padding * 2 + Symbols::side(19) + rowGap + FittedText({}, titleStyle).height() + rowGap
            + std::max(subtitleHeight, subtitleBlock(width - 2 * padding).height());
        return int(std::ceil(height));
    }

protected:
    // A checkable button would toggle itself on a click, so pressing the chosen card again would
    // uncheck it. With this empty, the checked state comes from choose() and the constructor
    // alone.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        // Looked up on every paint and not stored, so a repaint is enough to pick up a new finish
        // or scheme.
        const Environment environment = ViewEnvironment::of(this);
        const ColorScheme scheme = environment.scheme;
        const QColor accentColor = accent(environment.finish, scheme);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.72);
        const QRectF box = rect();
        // At progress 1 the surface colour is gone and the fill is the active fill at 8% of its
        // own alpha.
        painter.fillPath(Shapes::continuousRoundedRect(box, 13),
            mix(Finish::surface(scheme), withAlpha(activeFill(environment.finish, scheme), 0.08), m_progress));
        // The outline grows along with its colour, from 1 to 1.5 wide; halfway it is 1.25.
        Shapes::strokeInsideRoundedRect(
            painter, box, 13, QPen(mix(Finish::line(scheme), accentColor, m_progress), 1 + 0.5 * m_progress));

        const double inner = width() - 2 * padding;
        double y = padding;
        const double iconSide = Symbols::side(19);
        Symbols::draw(painter, deskStarters::icon(m_starter), QRectF(padding, y, iconSide, iconSide),
            Finish::text(scheme), QFont::Light);
        const double markSide = Symbols::side(14);
        // Against the right padding and centred on the icon's height, since the mark is the
        // smaller symbol.
        const QRectF mark(width() - padding - markSide, y + (iconSide - markSide) / 2, markSide, markSide);
        painter.save();
        // The empty circle fades out while the checkmark fades in over the same place; at progress
        // 0.25 they stand at 0.75 and 0.25. Multiplying by the painter's opacity keeps the pressed
        // dimming, so a pressed card halfway gives 0.72 * 0.5 = 0.36. Save and restore keep the
        // fade from reaching the text below.
        painter.setOpacity(painter.opacity() * (1 - m_progress));
        Symbols::draw(painter, QStringLiteral("circle"), mark, Finish::secondary(scheme));
        painter.restore();
        painter.save();
        painter.setOpacity(painter.opacity() * m_progress);
        Symbols::draw(painter, QStringLiteral("checkmark.circle.fill"), mark, accentColor);
        painter.restore();
        y += iconSide + rowGap;
        const FittedText title(text(), titleStyle);
        title.draw(painter, QRectF(padding, y, inner, title.height()), Finish::text(scheme), Qt::AlignLeft);
        y += title.height() + rowGap;
        const FittedText subtitle(deskStarters::subtitle(m_starter), subtitleStyle);
        // Wrapped at the same width heightForWidth() measures with, so the drawn lines fit the
        // height the card asked for.
        subtitle.drawBlock(painter, QPointF(padding, y), subtitleBlock(inner), inner, Finish::secondary(scheme));
    }

private:
    FittedText::Block subtitleBlock(double width) const
    {
        return FittedText(deskStarters::subtitle(m_starter), subtitleStyle).block(width, 4);
    }

    DeskStarter m_starter;
    double m_progress = 0;
};

// The product tile, drawn 1.2 times its size about its centre.
class DeskSetupView::BrandTile final : public QWidget {
public:
    BrandTile() : m_mark(new VeskMark(this))
    {
        // Stays hidden so it does not paint itself at normal size as a child; paintEvent() renders
        // it instead.
        m_mark->hide();
        hideFromAccessibility(*this);
        // Leaves 8 pixels on each edge, as the enlarged mark reaches a tenth of its side further
        // out each way.
        setFixedSize(VeskMark::side + 16, VeskMark::side + 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The order matters: the mark's centre is moved to the origin, scaled there, then moved to
        // the tile's centre. Scaling first about the corner would push the mark down and to the
        // right.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(1.2, 1.2);
        painter.translate(-VeskMark::side / 2.0, -VeskMark::side / 2.0);
        m_mark->resize(VeskMark::side, VeskMark::side);
        // Asking for DrawChildren alone leaves out the window background, which would otherwise be
        // filled in behind the mark.
        m_mark->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }

private:
    VeskMark* m_mark;
};

DeskSetupView::DeskSetupView(VeskModel& model, QuickPanelController& panel, DeskEditHistory& history,
    platform::clock::Clock& clock, QWidget* parent)
    : SheetView(sheetWidth, parent),
      m_model(model),
      m_panel(panel),
      m_history(history),
      m_animator(std::make_unique<Animator>(clock, ViewEnvironment::reduceMotionOf(this)))
{
    setObjectName(QStringLiteral("desk-starter-sheet"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(26, 26, 26, 26);
    stack->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(7);
    auto* eyebrow = new InkText({}, QStringLiteral("MAKE YOURSELF AT HOME"),
        TextStyle{10, QFont::DemiBold, Fonts::Design::standard, 2}, InkText::Ink::accent);
    lines->addWidget(eyebrow);
    auto* heading = new InkText({}, QStringLiteral("A desk for your day."),
        TextStyle{30, QFont::DemiBold, Fonts::Design::standard, -1}, InkText::Ink::primary);
    markAsHeading(*heading);
    lines->addWidget(heading);
    lines->addWidget(new FittedLabel(QStringLiteral("Pick a starting point. Make it yours whenever you like."),
        TextStyle{13}, FittedLabel::Ink::secondary, 2));
    header->addLayout(lines, 1);
    header->addWidget(new BrandTile, 0, Qt::AlignTop);
    stack->addLayout(header);

    m_preview = new DeskSetupPreview(model, clock);
    stack->addWidget(m_preview);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    for (DeskStarter starter : deskStarters::allCases) {
        auto* card = new Card(starter);
        // The starter is captured by value because the loop variable is gone by the time a card is
        // clicked.
        connect(card, &Card::clicked, this, [this, starter] { choose(starter); });
        // The map only points at the cards; once the layouts are installed the sheet is their
        // parent and deletes them.
        m_cards[starter] = card;
        cards->addWidget(card, 1, Qt::AlignVCenter);
    }
    stack->addLayout(cards);

    m_detail = new FittedLabel({}, TextStyle{12}, FittedLabel::Ink::secondary, 3);
    m_detail->setObjectName(QStringLiteral("desk-starter-detail"));
    m_detail->setMinimumHeight(30);
    stack->addWidget(m_detail);

    stack->addWidget(new Divider);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(15);
    m_keep = new ControlButton(QStringLiteral("Keep my current desk"));
    m_keep->setObjectName(QStringLiteral("desk-starter-keep"));
    connect(m_keep, &ControlButton::clicked, this, &DeskSetupView::keep);
    buttons->addWidget(m_keep);
    m_failure = new FittedLabel({}, TextStyle{12}, FittedLabel::Ink::secondary, 2);
    m_failure->setObjectName(QStringLiteral("desk-starter-failure"));
    // Being hidden is what failure() reads as no failure, so the label must start this way.
    m_failure->hide();
    buttons->addWidget(m_failure, 1);
    // Keeps the apply button at the right edge while the failure line is hidden and takes no room.
    buttons->addStretch(1);
    m_apply = new ControlButton(QStringLiteral("Use this desk"), true);
    m_apply->setObjectName(QStringLiteral("desk-starter-apply"));
    connect(m_apply, &ControlButton::clicked, this, &DeskSetupView::useChoice);
    buttons->addWidget(m_apply);
    stack->addLayout(buttons);

    stack->addWidget(new FittedLabel(QStringLiteral("Preview only until you apply. Your pet and saved personal "
                                                    "layouts are kept. You can undo the change on My Desk."),
        TextStyle{10}, FittedLabel::Ink::secondary, 4));

    // Sets the starting look directly and not through choose(), so the sheet opens with its card
    // already turned and no animation running.
    for (auto& [starter, card] : m_cards) {
        card->setChecked(starter == m_choice);
        card->setProgress(starter == m_choice ? 1 : 0);
    }
    m_detail->setText(deskStarters::detail(m_choice));
    m_preview->setStarter(m_choice);
    connect(&model, &VeskModel::finishChanged, this, qOverload<>(&QWidget::update));
}

DeskSetupView::~DeskSetupView() = default;

void DeskSetupView::choose(DeskStarter starter)
{
    m_choice = starter;
    // Visits every card and not just the two that change, so one still turning from an earlier
    // press is also sent to its right end.
    for (auto& [each, card] : m_cards) {
        const bool chosen = each == starter;
        card->setChecked(chosen);
        Card* target = card;
        // Starts from the card's present progress: one that had only reached 0.4 turns back from
        // 0.4 without a jump. The callback outlives this loop, so it holds its own copy of the
        // card pointer.
        m_animator->animate(target->progress(), chosen ? 1 : 0, Timing::easeInOut(cardDuration),
            [target](double t) { target->setProgress(t); });
    }
    m_detail->setText(deskStarters::detail(starter));
    m_preview->setStarter(starter);
}

void DeskSetupView::keep()
{
    // Finished before dismiss is emitted, so whoever handles the signal already finds the offer
    // closed.
    m_panel.setupProgress().finish();
    emit dismiss();
}

void DeskSetupView::useChoice()
{
    if (!deskStarters::apply(m_choice, m_panel, m_history)) {
        // Nothing was applied: claiming it would close the offer for a desk the user never got.
        m_failure->setText(unreadable);
        m_failure->show();
        return;
    }
    // Clears the message of an earlier failed try, since the sheet stays open after one and the
    // button can be pressed again.
    m_failure->hide();
    m_panel.setupProgress().finish();
    // Sent before dismiss, so listeners learn of the new desk before the sheet is asked to go.
    emit applied(m_choice);
    emit dismiss();
}

QAbstractButton& DeskSetupView::card(DeskStarter starter) const
{
    // The constructor makes a card for each entry of allCases; a value outside it would make at()
    // throw.
    return *m_cards.at(starter);
}

double DeskSetupView::cardProgress(DeskStarter starter) const
{
    return m_cards.at(starter)->progress();
}

QString DeskSetupView::detail() const
{
    return m_detail->text();
}

QString DeskSetupView::failure() const
{
    // Asks isHidden() and not isVisible(), which would also be false while the sheet itself is not
    // on screen.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void DeskSetupView::keyPressEvent(QKeyEvent* event)
{
    // Covers the main Return key and the keypad's Enter. Going through click() takes the same path
    // as a mouse press and does nothing while the button is disabled.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_apply->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vesk
