#pragma once

#include "platform/widgets/WidgetCenter.h"

#include <QStringList>

namespace platform::widgets {

// Records every reload request, in order: a kind, or "*" for all timelines.
class SimulatedWidgetCenter final : public WidgetCenter {
public:
    static inline const QString all = QStringLiteral("*");

    void reloadTimelines(const QString& kind) override { m_requests << kind; }
    void reloadAllTimelines() override { m_requests << all; }

    const QStringList& requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    QStringList m_requests;
};

} // namespace platform::widgets
