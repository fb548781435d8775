/*
 * Builds the sound output controls in one of two layouts and keeps them in step with the model.
 * User input goes only to the model; its change signals then lead back to one refresh, which
 * rereads the audio state and updates the dial, mute button, slider, device list and notice.
 * Signals are blocked while the slider and list are set from the model, so a refresh is not
 * mistaken for user input. The mute button and the notice are replaced rather than altered, inside
 * slot layouts that hold their place. The rounded graphite background is painted separately.
 */
#include "app/notch/SoundControls.h"

#include "app/shell/OutputVolumeDial.h"
#include "app/shell/VeskModel.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Dial.h"
#include "shared/design/LevelSlider.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FinishPicker.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

// A row of the module's symbol and title, as the graphite face heads its column.
class SoundHeader : public QWidget {
public:
    SoundHeader()
    {
        setObjectName(QStringLiteral("quick-audio"));
        setAccessibleName(QStringLiteral("Sound"));
        setFixedHeight(14);
        markAsHeading(*this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor ink = QColor::fromRgbF(0.67f, 0.67f, 0.67f);
        // The symbol is centred vertically at its own side length, and the title starts 4 units
        // after it and takes the remaining width.
        const double side = Symbols::side(10);
        Symbols::draw(painter, icon(Module::audio), QRectF(0, (height() - side) / 2, side, side), ink, QFont::Medium);
        FittedText(QStringLiteral("Sound"), {10, QFont::Medium})
            .draw(painter, QRectF(side + 4, 0, width() - side - 4, height()), ink, Qt::AlignLeft | Qt::AlignVCenter);
    }
};

} // namespace

SoundControls::SoundControls(VeskModel& model, bool compact, bool graphite, QWidget* parent)
    : QWidget(parent), m_model(&model), m_compact(compact), m_graphite(graphite)
{
    m_dial = new Dial(Module::audio, model.reading(Module::audio, true), dialSize(), false, graphite);
    // The slot stays in the layout while refreshMute swaps the button inside it, so a new button
    // appears in the same place.
    m_muteSlot = new QHBoxLayout;
    m_muteSlot->setContentsMargins(0, 0, 0, 0);
    m_level = new LevelSlider;
    m_level->setObjectName(QStringLiteral("quick-output-level"));
    m_level->setAccessibleName(QStringLiteral("Output Volume"));
    if (graphite)
        m_level->setFocusPolicy(Qt::NoFocus);
    // The slider counts in thousandths: position 250 becomes volume 0.25. This also runs for
    // changes made in code, which is why refresh blocks the signal.
    connect(m_level, &QSlider::valueChanged, this, [this](int value) {
        if (m_model)
            m_model->setVolume(double(value) / sliderSteps);
    });
    m_device = new QComboBox;
    m_device->setObjectName(QStringLiteral("quick-output-device"));
    m_device->setAccessibleName(QStringLiteral("Sound Output"));
    m_device->setFixedHeight(22);
    dressFinishPicker(*m_device);
    if (graphite)
        m_device->setFocusPolicy(Qt::NoFocus);
    // Unlike currentIndexChanged, activated is sent only when the user picks an item. The output's
    // id travels as the item's data, so the row number need not match anything in the model.
    connect(m_device, &QComboBox::activated, this, [this](int index) {
        if (m_model)
            m_model->selectOutput(m_device->itemData(index).toUInt());
    });
    m_noticeSlot = new QVBoxLayout;
    m_noticeSlot->setContentsMargins(0, 0, 0, 0);

    if (!graphite) {
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(compact ? 5 : 8);
        // The dial is centred in the whole width; the mute button lies over its trailing side.
        auto* dialRow = new QGridLayout;
        dialRow->setContentsMargins(0, 0, 0, 0);
        dialRow->addWidget(m_dial, 0, 0, Qt::AlignCenter);
        dialRow->addLayout(m_muteSlot, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
        stack->addLayout(dialRow);
        stack->addWidget(m_level);
        stack->addWidget(m_device);
        stack->addLayout(m_noticeSlot);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(m_dial);
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(new SoundHeader);
        column->addWidget(m_device);
        // Only the graphite face makes this label. In the other face the pointer stays null, so
        // its users test it first.
        m_noOutput = new FittedLabel(QStringLiteral("No sound output"), {10}, FittedLabel::Ink::secondary);
        column->addWidget(m_noOutput);
        auto* levelRow = new QHBoxLayout;
        levelRow->setContentsMargins(0, 0, 0, 0);
        levelRow->setSpacing(7);
        levelRow->addLayout(m_muteSlot);
        levelRow->addWidget(m_level, 1);
        column->addLayout(levelRow);
        column->addLayout(m_noticeSlot);
        column->addStretch(1);
        row->addLayout(column, 1);
    }

    connect(&model, &VeskModel::audioChanged, this, &SoundControls::refresh);
    connect(&model, &VeskModel::audioNoticeChanged, this, &SoundControls::refresh);
    connect(&model, &VeskModel::volumePreviewChanged, this, &SoundControls::refresh);
    // The mute button does not exist until this first refresh creates it, and the slider and list
    // have no model values before it.
    refresh();
}

QSlider* SoundControls::outputLevel() const
{
    // isHidden tests the control's own flag, not whether it is on screen, so the slider is still
    // returned while the panel around it is closed.
    return m_level->isHidden() ? nullptr : m_level;
}

QComboBox* SoundControls::outputDevice() const
{
    return m_device->isHidden() ? nullptr : m_device;
}

QString SoundControls::noticeText() const
{
    return m_notice ? m_notice->text() : QString();
}

bool SoundControls::showsNoOutput() const
{
    return m_noOutput && !m_noOutput->isHidden();
}

void SoundControls::refresh()
{
    if (!m_model)
        return;
    const AudioState& audio = m_model->audio();
    OutputVolumeDial::follow(*m_dial, *m_model);

    refreshMute();

    m_level->setVisible(audio.adjustable);
    // While the user holds the handle, the model must not pull it away. Otherwise the volume is
    // rounded to the nearest step, 0.4567 becoming 457, and an unknown volume shows as 0. Without
    // the blocker that rounded value would go back to the model as a new setting.
    if (!m_level->isSliderDown()) {
        const QSignalBlocker quiet(m_level);
        m_level->setValue(int(std::lround(m_model->displayVolume().value_or(0) * sliderSteps)));
    }

    refreshDevices();

    const std::optional<QString>& notice = m_model->audioNotice();
    // An unchanged notice keeps its label. A changed one passes through both blocks: the old label
    // is removed here, and the null pointer then makes the next block create the new one.
    if (m_notice && (!notice || *notice != m_notice->text())) {
        m_noticeSlot->removeWidget(m_notice);
        m_notice->deleteLater();
        m_notice = nullptr;
    }
    if (notice && !m_notice) {
        m_notice = new FittedLabel(*notice, {10}, FittedLabel::Ink::secondary);
        m_noticeSlot->addWidget(m_notice);
    }
}

void SoundControls::refreshMute()
{
    const AudioState& audio = m_model->audio();
    const bool muted = audio.muted.value_or(false);
    // The button's prominence and enabled state serve as the record of what was last shown, so it
    // is remade only when one of them differs. An unknown mute state counts as not muted.
    if (m_mute && m_mute->prominent() == muted && m_mute->isEnabled() == audio.muteAdjustable)
        return;
    if (m_mute) {
        m_muteSlot->removeWidget(m_mute);
        // Deletion waits for the event loop, because a click on this very button can lead back
        // here through the model's change signal while its handler is still running.
        m_mute->deleteLater();
    }
    m_mute = new ControlButton({}, muted, m_graphite);
    m_mute->setSymbol(muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2"));
    m_mute->setObjectName(QStringLiteral("quick-mute"));
    m_mute->setAccessibleName(muted ? QStringLiteral("Unmute Output") : QStringLiteral("Mute Output"));
    m_mute->setEnabled(audio.muteAdjustable);
    connect(m_mute, &QAbstractButton::clicked, this, [model = m_model] {
        if (model)
            model->toggleMute();
    });
    m_muteSlot->addWidget(m_mute);
}

void SoundControls::refreshDevices()
{
    const AudioState& audio = m_model->audio();
    const std::optional<OutputDevice> device = audio.device();
    // Clearing and refilling moves the current index several times, and listeners should not see
    // those steps.
    const QSignalBlocker quiet(m_device);
    m_device->clear();
    // Without a current device an extra first row says so, with id 0 as its data.
    if (!device)
        m_device->addItem(QStringLiteral("Unavailable"), quint32(0));
    for (const OutputDevice& output : audio.outputs)
        m_device->addItem(output.name, output.id);
    // findData returns -1 for an id that is not listed, and the maximum turns that into row 0.
    // With no device that row is "Unavailable"; otherwise it is the first output.
    m_device->setCurrentIndex(std::max(0, m_device->findData(audio.current.value_or(0))));
    m_device->setEnabled(audio.canSwitch);
    m_device->setToolTip(device ? device->name : QStringLiteral("Sound Output"));
    m_device->setVisible(!audio.outputs.empty());
    if (m_noOutput)
        m_noOutput->setVisible(audio.outputs.empty());
}

GraphitePanelSurface::GraphitePanelSurface(double radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Fills the shape from the given colour at the top to a fixed dark grey at the bottom, then
// strokes a white line that fades from 25 % opacity at the top left to 5 % at the bottom right.
// Being static, it can paint into other widgets too; the painter's state is restored afterwards.
void GraphitePanelSurface::paint(QPainter& painter, const QRectF& r, double radius, const QColor& top)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, Finish::grey(0.079));
    painter.fillPath(shape, fill);
    // The border lies inside the edge.
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    // The line is centred half a unit inside the edge, so its radius shrinks by the same half to
    // keep the corners concentric: 22 becomes 21.5.
    QPainterPath edge;
    edge.addRoundedRect(inner, radius - 0.5, radius - 0.5);
    QLinearGradient line(r.topLeft(), r.bottomRight());
    line.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.25f));
    line.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.05f));
    QPen pen(QBrush(line), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(edge, pen);
    painter.restore();
}

void GraphitePanelSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_radius, chassis(ViewEnvironment::of(this).finish));
}

} // namespace vesk
