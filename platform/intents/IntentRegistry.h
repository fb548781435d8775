#pragma once

#include "platform/intents/IntentDeclaration.h"
#include "shared/Json.h"
#include "shared/VeskError.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ipc {
class LocalServer;
}

namespace platform::intents {

// The intents one program can perform, by name. Each program fills its own at start-up; the main
// program also answers the intent requests of its socket from it.
class IntentRegistry final {
public:
    // Runs exactly once, on the main thread: no error, or the one the intent failed with.
    using Completion = std::function<void(std::optional<vesk::VeskError>)>;
    // Decodes its arguments (a vesk::json::DecodeError means they do not fit) and performs.
    using Performer = std::function<void(const vesk::json::Object& args, Completion done)>;

    IntentRegistry();

    // Replaces an intent of the same name.
    void add(IntentDeclaration declaration, Performer performer);
    const IntentDeclaration* declaration(const QString& name) const;
    std::vector<IntentDeclaration> declarations() const;

    // Performs on the main thread, moving there first when called from another thread.
    void perform(const QString& name, const vesk::json::Object& args, Completion done) const;

    // Answers the socket's intent requests with the intents declared to run only in the main
    // program; the peer check is the server's. The server may outlive the registry.
    void serve(ipc::LocalServer& server) const;

private:
    struct Entry {
        IntentDeclaration declaration;
        Performer performer;
    };
    using Table = std::map<QString, Entry>;

    static void performIn(const std::shared_ptr<const Table>& table, const QString& name,
        const vesk::json::Object& args, Completion done);

    std::shared_ptr<Table> m_table;
};

} // namespace platform::intents
