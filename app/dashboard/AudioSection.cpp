/*
 * Lays out the audio page in two columns and mirrors the model in it. The controls only send
 * requests to the model; its change signals then lead to refresh(), which reads the whole audio
 * state again and updates the widgets. While refresh() writes to the slider and the picker their
 * signals are blocked, so showing a value is not taken for a user's choice. The output list has
 * its own step, refreshOutputs(), because its entries are rebuilt only on change.
 */
#include "app/dashboard/AudioSection.h"

#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardInstrument.h"
#include "app/dashboard/SectionKit.h"
#include "app/shell/OutputVolumeDial.h"
#include "app/shell/VeskModel.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/DetailRow.h"
#include "shared/design/InkText.h"
#include "shared/design/LevelSlider.h"
#include "shared/design/Panel.h"
#include "shared/design/SectionLabel.h"

#include <cmath>

namespace vesk {

namespace {

// The slider moves in whole hundredths of the volume.
constexpr int hundredth = LevelSlider::steps / 100;

// The icons only decorate the two ends of the slider, which has its own spoken name, so assistive
// tools skip them.
InkText* rowSymbol(const QString& name)
{
    auto* symbol = new InkText(name, QString(), TextStyle{10}, InkText::Ink::secondary);
    symbol->setFixedSize(14, 14);
    hideFromAccessibility(*symbol);
    return symbol;
}

} // namespace

AudioSection::AudioSection(VeskModel& model, QWidget* parent) : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("dashboard-audio"));
    auto* columns = SectionKit::row(16, this);

    // The instrument and its volume row.
    auto* left = SectionKit::column(12);
    m_instrument = Dashboard::instrument(Module::audio, model.reading(Module::audio, true));
    left->addWidget(m_instrument);
    // A widget around the row lets refresh() hide the icons and the slider in one call when the
    // volume cannot be adjusted.
    m_volumeRow = new QWidget;
    m_volumeRow->setMaximumWidth(248);
    auto* volumeRow = SectionKit::row(8, m_volumeRow);
    volumeRow->addWidget(rowSymbol(QStringLiteral("speaker")));
    m_slider = new LevelSlider;
    m_slider->setObjectName(QStringLiteral("audio-volume"));
    m_slider->setAccessibleName(QStringLiteral("Output volume"));
    m_slider->setSingleStep(hundredth);
    // Rounds to a whole hundredth before calling the model. If a hundredth were 10 steps, position
    // 426 would be 42.6 hundredths, rounded to 43 and sent as 0.43. This runs during a drag as
    // well, so the volume follows the knob.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_model)
            m_model->setVolume(std::round(double(value) / hundredth) / 100);
    });
    volumeRow->addWidget(m_slider, 1);
    volumeRow->addWidget(rowSymbol(QStringLiteral("speaker.wave.3")));
    left->addWidget(m_volumeRow, 0, Qt::AlignHCenter);
    m_instrumentPanel = SectionKit::panel(left);
    m_instrumentPanel->setObjectName(QStringLiteral("audio-instrument"));
    columns->addWidget(m_instrumentPanel, 1, Qt::AlignTop);

    auto* right = SectionKit::column(16);
    // The output panel.
    auto* output = SectionKit::column(10);
    output->addWidget(new SectionLabel(QStringLiteral("Output device")));
    // Shares its place with the picker below: refreshOutputs() shows one or the other, depending
    // on whether there are outputs.
    m_noOutputs = SectionKit::note(QStringLiteral("No output devices available"), 13);
    m_noOutputs->setObjectName(QStringLiteral("audio-no-outputs"));
    output->addWidget(m_noOutputs);
    m_picker = new SectionKit::Picker(QStringLiteral("Output device"));
    m_picker->setObjectName(QStringLiteral("audio-output"));
    // Emitted only for a pick by the user. The device id comes from the entry's data, not its
    // position, because an "Unavailable" entry may stand first and shift the devices by one.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_model)
            m_model->selectOutput(m_picker->itemData(index).toUInt());
    });
    output->addWidget(m_picker);
    output->addWidget(new SectionKit::Divider);
    m_volume = new DetailRow(QStringLiteral("Volume"), QString());
    m_volume->setObjectName(QStringLiteral("audio-volume-state"));
    output->addWidget(m_volume);
    auto* muteRow = SectionKit::row(10);
    m_muted = new DetailRow(QStringLiteral("Mute"), QString());
    m_muted->setObjectName(QStringLiteral("audio-mute-state"));
    muteRow->addWidget(m_muted, 1);
    m_mute = new ControlButton;
    m_mute->setObjectName(QStringLiteral("audio-mute"));
    // Asks for a toggle instead of a state; the button's new look comes with the next refresh().
    connect(m_mute, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->toggleMute();
    });
    muteRow->addWidget(m_mute);
    output->addLayout(muteRow);
    right->addWidget(SectionKit::panel(output));

    // The preset panel.
    auto* preset = SectionKit::column(11);
    preset->addWidget(new SectionLabel(QStringLiteral("Device preset")));
    preset->addWidget(SectionKit::note(QStringLiteral("Save the current volume and mute state for this output."), 12));
    auto* buttons = SectionKit::row(8);
    buttons->addStretch(1);
    m_save = new ControlButton(QStringLiteral("Save preset"), true);
    m_save->setObjectName(QStringLiteral("audio-save-preset"));
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->savePreset();
    });
    buttons->addWidget(m_save);
    m_recall = new ControlButton(QStringLiteral("Recall"));
    m_recall->setObjectName(QStringLiteral("audio-recall"));
    connect(m_recall, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->recallPreset();
    });
    buttons->addWidget(m_recall);
    buttons->addStretch(1);
    preset->addLayout(buttons);
    m_notice = SectionKit::note(QString(), 12);
    m_notice->setObjectName(QStringLiteral("audio-notice"));
    preset->addWidget(m_notice);
    right->addWidget(SectionKit::panel(preset));
    right->addStretch(1);
    columns->addLayout(right, 1);

    // The signals share one slot because refresh() reads everything afresh, so it does not matter
    // which arrives first.
    connect(&model, &VeskModel::audioChanged, this, &AudioSection::refresh);
    connect(&model, &VeskModel::volumePreviewChanged, this, &AudioSection::refresh);
    connect(&model, &VeskModel::presetsChanged, this, &AudioSection::refresh);
    connect(&model, &VeskModel::audioNoticeChanged, this, &AudioSection::refresh);
    // Fills the page once by hand, since the signals report only later changes.
    refresh();
}

// Gives null while the row is hidden. isHidden() tells whether the row itself was hidden, so the
// slider is also returned before the window has been opened, when isVisible() would still be
// false.
QSlider* AudioSection::volumeSlider() const
{
    return m_volumeRow->isHidden() ? nullptr : m_slider;
}

QComboBox* AudioSection::outputPicker() const
{
    return m_picker->isHidden() ? nullptr : m_picker;
}

QString AudioSection::volumeState() const
{
    return m_volume->value();
}

QString AudioSection::muteState() const
{
    return m_muted->value();
}

// Empty when there is no notice to show, so callers need not look at the label's visibility.
QString AudioSection::notice() const
{
    return m_notice->isHidden() ? QString() : m_notice->text();
}

void AudioSection::refresh()
{
    if (!m_model)
        return;
    const AudioState& audio = m_model->audio();
    OutputVolumeDial::follow(*m_instrument, *m_model);

    m_volumeRow->setVisible(audio.adjustable);
    // While the user holds the knob its position is left alone; otherwise a refresh set off by the
    // drag could pull it away from the pointer.
    if (!m_slider->isSliderDown()) {
        // Without the block, setValue() would emit valueChanged and send the shown volume back to
        // the model as if the user had chosen it.
        const QSignalBlocker quiet(m_slider);
        // An unknown volume puts the knob at 0; a volume of 0.5 puts it at half of
        // LevelSlider::steps.
        m_slider->setValue(int(std::lround(m_model->displayVolume().value_or(0) * LevelSlider::steps)));
    }

    refreshOutputs();
    m_volume->setValue(audio.adjustable ? QStringLiteral("Adjustable") : QStringLiteral("Device-managed"));

    // The state has three cases: on, off and unknown. The text tells unknown apart as
    // "Unavailable", while the button treats it as not muted.
    const bool muted = audio.muted.value_or(false);
    m_muted->setValue(
        !audio.muted ? QStringLiteral("Unavailable") : (muted ? QStringLiteral("On") : QStringLiteral("Off")));
    // The label and the symbol name what a click will do, not the present state: a muted output
    // offers "Unmute output" with the sounding speaker.
    const QString muteLabel = muted ? QStringLiteral("Unmute output") : QStringLiteral("Mute output");
    m_mute->setSymbol(muted ? QStringLiteral("speaker.wave.2") : QStringLiteral("speaker.slash"));
    m_mute->setAccessibleName(muteLabel);
    m_mute->setToolTip(muteLabel);
    m_mute->setProminent(muted);
    m_mute->setEnabled(audio.muteAdjustable);

    // Saving needs a current device and a known volume. Recalling needs a stored preset and a
    // volume that can be set, so an output that manages its own volume allows no recall even if a
    // preset exists.
    m_save->setEnabled(audio.device().has_value() && audio.volume.has_value());
    m_recall->setEnabled(m_model->hasPreset() && audio.adjustable);

    const std::optional<QString>& notice = m_model->audioNotice();
    m_notice->setText(notice.value_or(QString()));
    m_notice->setVisible(notice.has_value());
}

// Shows the picker only if there are outputs, and enables it only if the output can be switched.
void AudioSection::refreshOutputs()
{
    const AudioState& audio = m_model->audio();
    const bool none = audio.outputs.empty();
    m_noOutputs->setVisible(none);
    m_picker->setVisible(!none);
    m_picker->setEnabled(audio.canSwitch);

    // The entries are rebuilt only when the list they show changes.
    std::vector<std::pair<QString, quint32>> entries;
    // With no current device an extra entry with id 0 stands first, so the picker does not name a
    // device that is not in use.
    if (!audio.device())
        entries.emplace_back(QStringLiteral("Unavailable"), 0);
    for (const OutputDevice& output : audio.outputs)
        entries.emplace_back(output.name, output.id);
    // The counts are compared first and the loop stops at the first difference, so entries[i]
    // stays within range. Both name and id count: a renamed device with the same id also causes a
    // rebuild.
    bool same = int(entries.size()) == m_picker->count();
    for (int i = 0; same && i < m_picker->count(); ++i)
        same = m_picker->itemText(i) == entries[std::size_t(i)].first
            && m_picker->itemData(i).toUInt() == entries[std::size_t(i)].second;
    // Holds to the end of the method, so neither the rebuild nor the index changes below reach
    // listeners.
    const QSignalBlocker quiet(m_picker);
    if (!same) {
        m_picker->clear();
        for (const auto& [name, id] : entries)
            m_picker->addItem(name, id);
    }
    // An unknown current device is looked up as id 0, which finds the "Unavailable" entry if it
    // was added. findData() gives -1 for an id that is not listed, and the first entry is then
    // shown instead of an empty picker.
    m_picker->setCurrentIndex(m_picker->findData(audio.current.value_or(0)));
    if (m_picker->currentIndex() < 0 && !entries.empty())
        m_picker->setCurrentIndex(0);
}

} // namespace vesk
