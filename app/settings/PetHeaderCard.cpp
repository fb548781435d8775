/*
 * Draws the dark card and keeps its texts, colours and buttons in step with the pet. The
 * constructor lays out the stage beside a column of labels and controls, then sync() fills them
 * from the pet; three pet signals, a press of the switch and a new finish run it again. The stage
 * is given the pet, clock and appearance directly and is not refreshed by sync(), so a new finish
 * has to be handed to it separately. The switch and the dot are small widgets private to this
 * code, kept by the card under their base types.
 */
#include "app/settings/PetHeaderCard.h"

#include "app/pet/DeskCompanion.h"
#include "app/settings/PetPreviewStage.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr double cardRadius = 18;

// A small switch: a capsule in the tint while on, grey while off, with a white knob.
class PetSwitch final : public QAbstractButton {
public:
    // Being checkable, the switch has already flipped when `clicked` fires, and the signal carries
    // the new state. Tab can focus it, a mouse press does not.
    explicit PetSwitch(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setCheckable(true);
        setFixedSize(32, 18);
        setFocusPolicy(Qt::TabFocus);
    }
    void setTint(QColor tint)
    {
        m_tint = tint;
        update();
    }

protected:
    // The half-pixel inset keeps the smoothed edge inside the widget. At 32 by 18 the capsule is
    // 31 by 17 and the knob 17 - 4 = 13 wide, with a gap of 2 around it: its left edge is at 2.5
    // when off and at 31.5 - 2 - 13 = 16.5 when on.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(Shapes::capsule(bounds), isChecked() ? m_tint : Finish::grey(0.35));
        const double side = bounds.height() - 4;
        const double x = isChecked() ? bounds.right() - 2 - side : bounds.left() + 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(x, bounds.top() + 2, side, side));
    }

private:
    // Only a starting value; the card's sync() sets the tint from the finish.
    QColor m_tint = Qt::yellow;
};

// A filled dot of its own size.
class Dot final : public QWidget {
public:
    Dot() { setFixedSize(6, 6); }
    void setColor(QColor color)
    {
        m_color = color;
        update();
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    // Invalid until the card's first sync() sets it.
    QColor m_color;
};

QColor whiteLevel(double level)
{
    return Finish::grey(level);
}

} // namespace

// The child widgets are made without a parent and get one as the layouts take them in. m_dot must
// be a Dot and m_toggle a PetSwitch, because sync() casts them back without a check.
PetHeaderCard::PetHeaderCard(DeskCompanion& pet, VeskFinish finish, platform::clock::Clock& clock,
    platform::appearance::DesktopAppearance* appearance, QWidget* parent)
    : QWidget(parent),
      m_pet(&pet),
      m_finish(finish),
      m_stage(new PetPreviewStage(pet, finish, clock, appearance)),
      m_name(new FittedLabel(QString(), TextStyle{32, QFont::DemiBold, Fonts::Design::standard, -1.2, 0.6})),
      m_kind(new FittedLabel(QString(), TextStyle{11})),
      m_description(new FittedLabel(QString(), TextStyle{12}, 2)),
      m_dot(new Dot),
      m_status(new FittedLabel(QString(), TextStyle{11, QFont::Normal, Fonts::Design::monospaced})),
      m_toggle(new PetSwitch),
      m_trick(new ControlButton(QString(), false, true)),
      m_nap(new ControlButton(QString(), false, true))
{
    setObjectName(QStringLiteral("desk-pet-card"));
    // The card is dark whatever the window shows.
    ViewEnvironment::imposeScheme(*this, ColorScheme::dark);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(18);
    row->addWidget(m_stage, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(7);
    m_name->setObjectName(QStringLiteral("desk-pet-name"));
    m_name->setColor(Qt::white);
    m_kind->setObjectName(QStringLiteral("desk-pet-kind"));
    m_description->setObjectName(QStringLiteral("desk-pet-description"));
    m_description->setColor(whiteLevel(0.8));
    column->addWidget(m_name);
    column->addWidget(m_kind);
    column->addWidget(m_description);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    m_dot->setObjectName(QStringLiteral("desk-pet-dot"));
    m_status->setObjectName(QStringLiteral("desk-pet-status"));
    m_status->setColor(Qt::white);
    m_toggle->setObjectName(QStringLiteral("desk-pet-toggle"));
    m_toggle->setAccessibleName(QStringLiteral("Show Desk Pet"));
    status->addWidget(m_dot, 0, Qt::AlignVCenter);
    status->addWidget(m_status, 1);
    status->addWidget(m_toggle);
    column->addLayout(status);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_trick->setObjectName(QStringLiteral("desk-pet-trick"));
    m_trick->setSymbol(QStringLiteral("sparkles"));
    m_nap->setObjectName(QStringLiteral("desk-pet-nap"));
    actions->addWidget(m_trick);
    actions->addWidget(m_nap);
    actions->addStretch(1);
    column->addLayout(actions);
    row->addLayout(column, 1);

    // The switch has changed by itself before this runs. Calling sync() at once sets it to what
    // the pet reports, so it does not stay on a state the pet did not take.
    connect(m_toggle, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_pet)
            m_pet->setEnabled(on);
        sync();
    });
    // The stage plays its preview whether or not the pet still exists; only the pet's own trick
    // needs the check.
    connect(m_trick, &QAbstractButton::clicked, this, [this] {
        m_stage->startPreview();
        if (m_pet)
            m_pet->performTrick();
    });
    // The new state is the opposite of the pet's current one, not of the button's label.
    connect(m_nap, &QAbstractButton::clicked, this, [this] {
        if (m_pet)
            m_pet->setNapping(!m_pet->napping());
    });
    connect(&pet, &DeskCompanion::preferencesChanged, this, &PetHeaderCard::sync);
    connect(&pet, &DeskCompanion::statusChanged, this, &PetHeaderCard::sync);
    connect(&pet, &DeskCompanion::focusingChanged, this, &PetHeaderCard::sync);
    sync();
}

// The stage keeps a finish of its own, so it must be told before the card refreshes its tint.
void PetHeaderCard::setFinish(VeskFinish finish)
{
    if (m_finish == finish)
        return;
    m_finish = finish;
    m_stage->setFinish(finish);
    sync();
}

// The single place where pet values reach the card. It only reads the pet, and leaves everything
// as it was once the pet is gone.
void PetHeaderCard::sync()
{
    if (!m_pet)
        return;
    const DeskCompanion& pet = *m_pet;
    const QColor tint = signal(m_finish);
    m_name->setText(pet.displayName());
    m_kind->setText(personality::title(pet.personality()) + QStringLiteral(" · ") + skin::title(pet.skin()));
    m_kind->setColor(tint);
    m_description->setText(skin::description(pet.skin()));
    // The cast is sound because the constructor creates exactly this type; the same goes for the
    // switch below. The dot turns grey while the pet is off.
    static_cast<Dot*>(m_dot)->setColor(pet.enabled() ? tint : Finish::grey(0.5));
    m_status->setText(pet.status());
    m_status->setAccessibleName(pet.status());
    m_toggle->setChecked(pet.enabled());
    static_cast<PetSwitch*>(m_toggle)->setTint(tint);
    m_trick->setText(skin::trick(pet.skin()));
    // A pet that is switched off does not disable this button, since the stage can still show the
    // trick.
    m_trick->setEnabled(!pet.napping() && !pet.focusing());
    m_nap->setText(pet.napping() ? QStringLiteral("Wake") : QStringLiteral("Nap"));
    m_nap->setSymbol(pet.napping() ? QStringLiteral("sunrise") : QStringLiteral("moon.zzz"));
    // A napping pet can be woken even while it is switched off; the button is disabled only when
    // the pet is both off and awake.
    m_nap->setEnabled(pet.enabled() || pet.napping());
}

// Only the rounded shape is filled, so the corners show what lies behind the card. The gradient
// runs from the top left to the bottom right and follows the card's size.
void PetHeaderCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QLinearGradient ground(bounds.topLeft(), bounds.bottomRight());
    ground.setColorAt(0, QColor::fromRgbF(0.169f, 0.176f, 0.192f));
    ground.setColorAt(1, whiteLevel(0.11));
    painter.fillPath(Shapes::continuousRoundedRect(bounds, cardRadius), ground);
}

} // namespace vesk
