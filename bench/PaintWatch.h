#pragma once

// Times an action until the first paint of the widgets it should repaint.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QWidget>

#include <functional>

namespace vesk::bench {

// Watches the whole application for the first paint of a widget that `counts`.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(std::function<bool(QWidget*)> counts) : m_counts(std::move(counts))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Seconds from `open` to the first counted paint; negative when none came within 5 s.
    double time(const std::function<void()>& open)
    {
        m_painted = false;
        QElapsedTimer timer;
        timer.start();
        open();
        while (!m_painted && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        return m_painted ? double(timer.nsecsElapsed()) / 1e9 : -1;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_counts(static_cast<QWidget*>(watched)))
            m_painted = true;
        return false;
    }

private:
    std::function<bool(QWidget*)> m_counts;
    bool m_painted = false;
};

} // namespace vesk::bench
