#pragma once

#include "shared/Module.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vesk {

class VeskModel;

// What the tiles of the information services share while their services only give a reading: the
// module's reading as a value and a detail line, read when the tile is made and each time it
// appears, after `appear` has run.
class ServiceReadingTile : public QWidget {
    Q_OBJECT

public:
    QString value() const;
    QString detail() const;
    Module module() const { return m_module; }

protected:
    ServiceReadingTile(VeskModel& model, Module module, std::function<void()> appear, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void read();

    QPointer<VeskModel> m_model;
    Module m_module;
    std::function<void()> m_appear;
    QWidget* m_value = nullptr;
    QWidget* m_detail = nullptr;
};

} // namespace vesk
