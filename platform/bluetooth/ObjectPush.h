#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace platform {
class Services;
}

namespace platform::bluetooth {

// A paired device that takes files over Object Push.
struct PushTarget {
    QString address; // "AA:BB:CC:DD:EE:FF"
    QString name;    // what the user calls it; the address when it has no name
    bool operator==(const PushTarget&) const = default;
};

// What sending can reach right now.
struct PushSurvey {
    bool available = false; // the transfer service answers and an adapter is powered
    std::vector<PushTarget> targets;
};

// Files sent to nearby devices over Bluetooth Object Push. Each push is one session with the device;
// its files go in the given order. Main thread only.
class ObjectPush : public QObject {
    Q_OBJECT

public:
    explicit ObjectPush(QObject* parent = nullptr) : QObject(parent) {}
    ~ObjectPush() override = default;

    // Asks the services afresh; blocks for at most a few seconds per peer.
    virtual PushSurvey survey() = 0;
    // Starts sending; `ended` tells the outcome under the returned number (never 0).
    virtual quint64 push(const PushTarget& target, const std::vector<QString>& files) = 0;

signals:
    // Every file arrived (`sent`), or one failed, was refused or a peer stopped answering.
    void ended(quint64 push, bool sent);
};

// Sending for tests: the test sets what the survey finds and ends each push it recorded.
class SimulatedObjectPush final : public ObjectPush {
    Q_OBJECT

public:
    struct Push {
        quint64 id;
        PushTarget target;
        std::vector<QString> files;
    };

    explicit SimulatedObjectPush(QObject* parent = nullptr) : ObjectPush(parent) {}

    PushSurvey survey() override
    {
        ++m_surveys;
        return m_survey;
    }
    quint64 push(const PushTarget& target, const std::vector<QString>& files) override;

    void setSurvey(PushSurvey survey) { m_survey = std::move(survey); }
    int surveys() const { return m_surveys; }
    const std::vector<Push>& pushes() const { return m_pushes; }
    void end(quint64 push, bool sent) { emit ended(push, sent); }

private:
    PushSurvey m_survey;
    std::vector<Push> m_pushes;
    int m_surveys = 0;
};

// The backend the services select: simulated when TALLOWMERE_SIMULATE names "bluetooth", else obexd
// on the session bus with BlueZ on the system bus.
std::unique_ptr<ObjectPush> makeObjectPush(const platform::Services& services);

} // namespace platform::bluetooth
