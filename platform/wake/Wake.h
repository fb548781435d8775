#pragma once

#include <QObject>

#include <memory>

namespace platform {
class Services;
}

namespace platform::wake {

// Tells when the machine woke from sleep. Main thread only.
class Wake : public QObject {
    Q_OBJECT

public:
    ~Wake() override;

signals:
    void didWake();

protected:
    explicit Wake(QObject* parent = nullptr);
};

// A wake that tests announce by hand.
class SimulatedWake final : public Wake {
    Q_OBJECT

public:
    explicit SimulatedWake(QObject* parent = nullptr) : Wake(parent) {}

    void wake() { emit didWake(); }
};

// The backend TALLOWMERE_SIMULATE asks for ("wake"), for the composition root.
std::unique_ptr<Wake> makeWake(const Services& services);

} // namespace platform::wake
