#pragma once

#include "app/storage/Volume.h"
#include "shared/InstrumentReading.h"
#include "shared/Module.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QSpacerItem;
class QVBoxLayout;

namespace vesk {

class Dial;
class FittedLabel;
class TrafficGraph;
class VeskModel;

// The content of one instrument tile of the notch panel: its views are built once and follow the
// model whenever a reading they show changes. Main thread only.
class PanelInstrumentTile : public QWidget {
    Q_OBJECT

public:
    // power, network, storage, cpu and gpu have their own content; any other module shows its
    // reading as text.
    PanelInstrumentTile(VeskModel& model, Module module, bool compact, QWidget* parent = nullptr);

    Module module() const { return m_module; }
    double dialSize() const { return m_compact ? 55 : 70; }
    double graphHeight() const { return m_compact ? 28 : 42; }
    // The storage picker, when a volume is shown.
    QComboBox* volumePicker() const { return m_picker; }

    // What the storage dial shows for a volume; a volume without capacity reads 0.
    static InstrumentReading storageReading(const Volume& volume);

private:
    void refresh();
    void refreshStorage();
    void buildBattery();
    void buildNetwork();
    void buildStorage();
    void buildGauge();
    void buildReading();

    QPointer<VeskModel> m_model;
    Module m_module;
    bool m_compact;
    QVBoxLayout* m_stack = nullptr;
    // The views each kind of tile uses; the ones it does not use stay null.
    Dial* m_dial = nullptr;
    FittedLabel* m_value = nullptr;  // the main text: a value, a battery state, a missing volume
    FittedLabel* m_detail = nullptr; // the caption under it
    QWidget* m_speeds = nullptr;
    TrafficGraph* m_graph = nullptr;
    QComboBox* m_picker = nullptr;
    QSpacerItem* m_end = nullptr;
};

} // namespace vesk
