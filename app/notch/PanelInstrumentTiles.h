#pragma once

#include "app/storage/Volume.h"
#include "shared/InstrumentReading.h"
#include "shared/Module.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace vesk {

class VeskModel;

// The content of one instrument tile of the notch panel, rebuilt from the model whenever a
// reading it shows changes. Main thread only.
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
    void rebuild();
    void battery();
    void network();
    void storage();
    void gauge();
    void reading();

    QPointer<VeskModel> m_model;
    Module m_module;
    bool m_compact;
    QVBoxLayout* m_stack = nullptr;
    QComboBox* m_picker = nullptr;
};

} // namespace vesk
