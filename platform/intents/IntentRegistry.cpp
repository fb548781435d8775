/*
 * Looks intents up by name and runs their performers on the main thread, turning exceptions into
 * an error for the completion. Direct calls and socket requests both end in performIn, with a
 * completion wrapped to fire at most once. A queued call keeps the shared table alive, while the
 * server's handler holds it only weakly.
 */
#include "platform/intents/IntentRegistry.h"

#include "platform/ipc/LocalServer.h"

#include <QCoreApplication>
#include <QThread>

namespace platform::intents {

using vesk::VeskError;

namespace {

bool onMainThread()
{
    const auto* app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so the calling thread
    // counts as it.
    return !app || QThread::currentThread() == app->thread();
}

// Calls `done` at most once, whatever a performer does with it.
IntentRegistry::Completion once(IntentRegistry::Completion done)
{
    // Copies of the returned function share this flag, so a performer that calls its completion
    // and then throws reports only the first result.
    auto called = std::make_shared<bool>(false);
    return [called, done = std::move(done)](std::optional<VeskError> error) {
        if (*called)
            return;
        *called = true;
        done(std::move(error));
    };
}

} // namespace

IntentRegistry::IntentRegistry() : m_table(std::make_shared<Table>()) {}

void IntentRegistry::add(IntentDeclaration declaration, Performer performer)
{
    // Copied first, because the declaration is moved from in the call that also needs the name as
    // key.
    const QString name = declaration.name;
    m_table->insert_or_assign(name, Entry{std::move(declaration), std::move(performer)});
}

const IntentDeclaration* IntentRegistry::declaration(const QString& name) const
{
    const auto it = m_table->find(name);
    // Points into the table: adding other names leaves it valid, replacing this name changes what
    // it shows.
    return it == m_table->end() ? nullptr : &it->second.declaration;
}

std::vector<IntentDeclaration> IntentRegistry::declarations() const
{
    std::vector<IntentDeclaration> result;
    for (const auto& [name, entry] : *m_table)
        result.push_back(entry.declaration);
    return result;
}

void IntentRegistry::perform(const QString& name, const vesk::json::Object& args, Completion done) const
{
    performIn(m_table, name, args, once(std::move(done)));
}

void IntentRegistry::performIn(
    const std::shared_ptr<const Table>& table, const QString& name, const vesk::json::Object& args, Completion done)
{
    if (!onMainThread()) {
        // Captured by value, since the caller's references may be gone when the event loop gets
        // here.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [table, name, args, done] { performIn(table, name, args, done); },
            Qt::QueuedConnection);
        return;
    }
    const auto it = table->find(name);
    if (it == table->end()) {
        done(VeskError(QStringLiteral("No intent named %1 runs in this program.").arg(name)));
        return;
    }
    try {
        it->second.performer(args, done);
    } catch (const VeskError& error) {
        done(error);
    } catch (const vesk::json::DecodeError&) {
        done(VeskError(QStringLiteral("The intent %1 does not take these parameters.").arg(name)));
    } catch (const std::exception& error) {
        done(VeskError(QString::fromUtf8(error.what())));
    }
}

void IntentRegistry::serve(ipc::LocalServer& server) const
{
    using namespace platform::ipc;
    server.handleLater<IntentRequest>([weak = std::weak_ptr<const Table>(m_table)](
                                          const IntentRequest& request, const LocalServer::Respond& respond) {
        const auto table = weak.lock();
        const auto it = table ? table->find(request.name) : Table::const_iterator();
        // An intent not bound to the main program gets the same answer as an unknown one. The
        // empty iterator is never compared, because a missing table ends the test first.
        if (!table || it == table->end() || !it->second.declaration.runsOnlyInMainProgram()) {
            respond(Reply::failure(QStringLiteral("No intent named %1 runs in this program.").arg(request.name)));
            return;
        }
        performIn(table, request.name, request.args, once([respond](std::optional<VeskError> error) {
            respond(error ? Reply::failure(error->message()) : Reply::success());
        }));
    });
}

} // namespace platform::intents
