#pragma once

#include "app/tools/load/AppLoad.h"

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace vesk {

class ControlButton;
class InkText;

// One busy application on the launcher's apps page: its icon, name, processor share (orange from
// 80 %), memory and a Quit button, disabled for our own process. Kept and updated on each reading.
class LauncherAppRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr double busy = 80;

    LauncherAppRow(std::int64_t ownPid, std::function<void(const AppLoad&)> quit, QWidget* parent = nullptr);

    void set(const AppLoad& app, const QIcon& icon);
    const AppLoad& app() const { return m_app; }

    InkText& cpu() const { return *m_cpu; }
    InkText& memory() const { return *m_memory; }
    ControlButton& quit() const { return *m_quit; }

    // The processor share as a whole percent, halves away from zero.
    static QString cpuText(double cpu);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t m_ownPid;
    AppLoad m_app;
    QIcon m_icon;
    QWidget* m_iconView;
    InkText* m_name;
    InkText* m_cpu;
    InkText* m_memory;
    ControlButton* m_quit;
};

} // namespace vesk
