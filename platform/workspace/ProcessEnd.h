#pragma once

#include <QObject>

#include <cstdint>

namespace platform::workspace {

// The end of one process the main program follows (a helper it started or found running). Told
// once, on the main thread, by the workspace that watches it.
class ProcessEnd final : public QObject {
    Q_OBJECT

public:
    explicit ProcessEnd(std::int64_t pid, QObject* parent = nullptr);

    std::int64_t pid() const { return m_pid; }
    bool hasEnded() const { return m_ended; }
    // The watching workspace's: marks the end and tells it; later calls do nothing.
    void finish();

signals:
    void ended(std::int64_t pid);

private:
    std::int64_t m_pid;
    bool m_ended = false;
};

} // namespace platform::workspace
