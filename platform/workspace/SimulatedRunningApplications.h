/*
 * Answers the running-application queries from a list and an icon map that its setters fill,
 * without looking at real windows. Activation leaves the list as it is and only adds to a record
 * the caller reads back.
 */
#pragma once

#include "platform/workspace/RunningApplications.h"

#include <map>

namespace platform::workspace {

// Running applications a test lists by hand; activating one is recorded.
class SimulatedRunningApplications final : public RunningApplications {
    Q_OBJECT

public:
    using RunningApplications::RunningApplications;

    std::vector<RunningApplication> applications() const override { return m_applications; }
    QIcon icon(const QString& id) const override
    {
        const auto it = m_icons.find(id);
        return it == m_icons.end() ? QIcon() : it->second;
    }
    bool activate(const QString& id) override
    {
        for (const RunningApplication& app : m_applications)
            if (app.id == id) {
                // Recorded only when the id is listed; an unknown one returns false and leaves no
                // trace.
                m_activated.push_back(id);
                return true;
            }
        return false;
    }

    // Sets the list and announces it.
    void setApplications(std::vector<RunningApplication> applications)
    {
        // Stored before the signal, so a slot that reads the list sees the new one. An unchanged
        // list is announced too.
        m_applications = std::move(applications);
        emit applicationsChanged();
    }
    void setIcon(const QString& id, QIcon icon) { m_icons[id] = std::move(icon); }
    const std::vector<QString>& activated() const { return m_activated; }

private:
    std::vector<RunningApplication> m_applications;
    std::map<QString, QIcon> m_icons;
    std::vector<QString> m_activated;
};

} // namespace platform::workspace
