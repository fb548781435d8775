#pragma once

#include "shared/InstrumentReading.h"
#include "shared/Module.h"
#include "shared/design/Dial.h"

#include <QWidget>

namespace vesk {

class InkText;

// The large instrument of a dashboard section: the module's 206-point dial over its reading's
// detail, and for the network module alone the reading's value in large type between them. It
// takes all the width it is offered and at least 250 points of height.
class DashboardInstrument final : public QWidget {
    Q_OBJECT

public:
    static constexpr double dialSize = 206;
    static constexpr int minimumHeight = 250;

    DashboardInstrument(Module module, InstrumentReading reading, Dial::Change change = {}, QWidget* parent = nullptr);

    Module module() const { return m_dial->module(); }
    Dial* dial() const { return m_dial; }
    const InstrumentReading& reading() const { return m_dial->reading(); }
    void setReading(InstrumentReading reading);
    // None makes the dial read-only.
    void setChange(Dial::Change change);

    // The large value under the dial; null but for the network module.
    InkText* value() const { return m_value; }
    QString detailText() const;

private:
    Dial* m_dial;
    InkText* m_value = nullptr;
    QWidget* m_detail;
};

} // namespace vesk
