/*
 * Draws the sound output card and keeps it in step with the model. Data runs one way: the model's
 * signals make the card read its audio state again and refill the title, mute button, slider, hint
 * and picker. User input goes the other way, as calls on the model for volume, mute or output. The
 * flag raised while the slider is refilled keeps the two directions from feeding each other.
 */
#include "app/desktop-music/DesktopMusicVolume.h"

#include "app/desktop-music/DesktopMusicButton.h"
#include "app/desktop-music/DesktopMusicWindow.h"
#include "app/desktop-music/views/MusicVolumePanel.h"
#include "app/music/MusicPressStyle.h"
#include "app/shell/VeskModel.h"
#include "shared/Text.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

// The scheme's text colour at the given opacity, weakened by 0.43 while the view is disabled: an
// opacity of 0.7 then becomes about 0.3.
QColor ink(const QWidget* view, double opacity = 1)
{
    QColor color = Finish::text(ViewEnvironment::of(view).scheme);
    color.setAlphaF(float(opacity * (view->isEnabled() ? 1 : 0.43)));
    return color;
}

} // namespace

DesktopMusicVolumeSlider::DesktopMusicVolumeSlider(QWidget* parent) : LevelSlider(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

DesktopMusicOutputPicker::DesktopMusicOutputPicker(VeskModel& model, QWidget* parent)
    : QAbstractButton(parent), m_model(&model), m_menu(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("desktop-music-output"));
    setAccessibleName(QStringLiteral("Sound Output"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Parentless: a menu inside the scaled player would be clipped by its window.
    m_menu->setTitle(QStringLiteral("Sound Output"));
    connect(this, &QAbstractButton::clicked, this, &DesktopMusicOutputPicker::open);
    refresh();
}

// Defined here, where QMenu is complete, because the header only declares it and the unique_ptr
// must delete it.
DesktopMusicOutputPicker::~DesktopMusicOutputPicker() = default;

quint32 DesktopMusicOutputPicker::selection() const
{
    return m_model ? m_model->audio().current.value_or(0) : 0;
}

// Rebuilds the whole menu from the model's outputs, so device names, the check mark and the button
// text agree. Once the model is gone the menu stays empty and the text keeps its last value.
void DesktopMusicOutputPicker::refresh()
{
    m_menu->clear();
    if (!m_model)
        return;
    auto* group = new QActionGroup(m_menu.get());
    const quint32 chosen = selection();
    QString shown;
    for (const OutputDevice& device : m_model->audio().outputs) {
        QAction* action = m_menu->addAction(Text::literalMnemonics(device.name));
        action->setCheckable(true);
        action->setChecked(device.id == chosen);
        action->setData(device.id);
        group->addAction(action);
        // The text stays empty when no listed device has the chosen id.
        if (device.id == chosen)
            shown = device.name;
        // The action keeps its own copy of the id and a guarded pointer to the model, so it does
        // not depend on the loop's device. Setting the check mark above does not emit triggered;
        // only an activation selects an output.
        connect(action, &QAction::triggered, this, [model = m_model, id = device.id] {
            if (model)
                model->selectOutput(id);
        });
    }
    setText(shown);
    setEnabled(m_model->audio().canSwitch);
    update();
}

void DesktopMusicOutputPicker::open()
{
    // Taken as shown on screen, since the button may lie in scaled content while the menu is an
    // unscaled window; the menu is thus at least as wide as the button looks.
    const QRect anchor = DesktopMusicWindow::globalRect(*this);
    m_menu->setMinimumWidth(anchor.width());
    m_menu->popup(anchor.bottomLeft());
}

QSize DesktopMusicOutputPicker::sizeHint() const
{
    return {120, 22};
}

void DesktopMusicOutputPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel on each side, so the smoothed edge stays inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(Shapes::continuousRoundedRect(frame, 6), ink(this, isDown() ? 0.14 : 0.08));
    const FittedText label(text(), TextStyle{11});
    const double chevron = Symbols::side(9);
    // Centres the line's height, then goes down by the ascent to reach the baseline. The label
    // starts at 8 and ends at width - 8 - chevron, which leaves 2 before the chevron at width - 6
    // - chevron.
    label.drawAtBaseline(
        painter, 8, (height() - label.height()) / 2 + label.ascent(), width() - 16 - chevron, ink(this));
    Symbols::draw(painter, QStringLiteral("chevron.up.chevron.down"),
        QRectF(width() - 6 - chevron, (height() - chevron) / 2, chevron, chevron), ink(this, 0.7), QFont::DemiBold);
}

// The children are made without a parent; the layouts give them to the card. The signals are
// connected before the first refresh, which fills in all values that depend on the model.
DesktopMusicVolume::DesktopMusicVolume(VeskModel& model, platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_model(&model),
      m_title(new InkText({}, {}, TextStyle{12, QFont::DemiBold})),
      m_mute(new DesktopMusicButton({}, 13, {26, 26})),
      m_slider(new DesktopMusicVolumeSlider),
      m_picker(new DesktopMusicOutputPicker(model)),
      m_hint(new FittedLabel(fixedVolumeHint, TextStyle{10}, 2))
{
    m_title->setNumeric();
    m_mute->setObjectName(QStringLiteral("desktop-music-volume-mute"));
    m_mute->setDimsWhenHeld(false);
    MusicPressStyle::apply(*m_mute, clock);
    m_slider->setObjectName(QStringLiteral("desktop-music-volume-slider"));
    m_slider->setAccessibleName(QStringLiteral("Output Volume"));
    m_hint->setInk(FittedLabel::Ink::secondary);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_mute);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(m_slider);
    column->addWidget(m_picker);
    column->addWidget(m_hint);

    connect(m_mute, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->toggleMute();
    });
    // Forwards only changes that come from the user; those made by refresh are held back by the
    // flag.
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        if (m_model && !m_refreshing)
            m_model->setVolume(m_slider->fraction());
    });
    connect(&model, &VeskModel::audioChanged, this, &DesktopMusicVolume::refresh);
    connect(&model, &VeskModel::volumePreviewChanged, this, &DesktopMusicVolume::refresh);
    refresh();
}

// Asks for the explicit hidden state rather than visibility, so the answer is right even while the
// card itself is not on screen.
const FittedLabel* DesktopMusicVolume::hint() const
{
    return m_hint->isHidden() ? nullptr : m_hint;
}

void DesktopMusicVolume::refresh()
{
    if (!m_model)
        return;
    const AudioState& audio = m_model->audio();
    const std::optional<double> level = m_model->displayVolume();
    const auto readout = MusicVolumePanel::readout(audio, level);
    m_title->set(readout.symbol, readout.text);
    const auto controls = MusicVolumePanel::controls(audio);
    // Relies on the mute control being the second entry of the list.
    const auto& mute = controls[1];
    m_mute->setSymbol(mute.symbol);
    m_mute->setAccessibleName(mute.title);
    m_mute->setEnabled(mute.enabled);
    // setValue emits valueChanged before it returns. Without the flag, the level rounded to a
    // slider step would be sent back to the model as a new volume.
    m_refreshing = true;
    // Rounded to the nearest step, as a plain cast would cut downwards; an absent level shows as
    // 0.
    m_slider->setValue(int(std::lround(level.value_or(0) * DesktopMusicVolumeSlider::steps)));
    m_refreshing = false;
    m_slider->setEnabled(audio.adjustable);
    m_hint->setVisible(!audio.adjustable);
    // The picker does not listen to the model itself, so it follows changes through this call.
    m_picker->refresh();
}

void DesktopMusicVolume::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(
        Shapes::continuousRoundedRect(QRectF(rect()), 14), Finish::surface(ViewEnvironment::of(this).scheme));
}

} // namespace vesk
