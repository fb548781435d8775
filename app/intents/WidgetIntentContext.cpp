/*
 * Runs the work of widget intents between a begin and an end hook and carries the outcome to one
 * completion. Work comes either as local functions or from forwarding, which sends the intent's
 * name and arguments over a request channel and turns the reply into success or an error.
 * performMainProgramWork adds the refusal for empty work on top of performBetweenHooks, so
 * refusals pass through the hooks too.
 */
#include "app/intents/WidgetIntentContext.h"

#include "app/intents/EmptyTrashWidget.h"
#include "app/intents/ScanCacheWidget.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/intents/WidgetMusicIntent.h"
#include "platform/ipc/RequestChannel.h"

#include <QPointer>

#include <memory>

namespace vesk {

namespace {

void forward(const platform::ipc::RequestChannel& channel, QObject* context, platform::ipc::IntentRequest request,
    QString refusal, IntentCompletion done)
{
    using platform::ipc::Delivery;
    channel.sendAsync(
        request, context, [refusal = std::move(refusal), done = std::move(done)](const Delivery& delivery) {
            // The reply is looked at only once the delivery was answered; any other status becomes
            // the refusal. An error in the reply is passed on with its own text.
            if (delivery.status != Delivery::Status::answered)
                done(VeskError(refusal));
            else if (delivery.reply.error)
                done(VeskError(*delivery.reply.error));
            else
                done(std::nullopt);
        });
}

} // namespace

MainProgramIntentWork MainProgramIntentWork::forwarding(const platform::ipc::RequestChannel& channel, QObject* context)
{
    // The functions may be called after the context is destroyed; the guard then yields null
    // instead of a dangling pointer. The channel is held by plain reference and must outlive the
    // returned work.
    const QPointer guard(context);
    MainProgramIntentWork work;
    work.controlMusic = [&channel, guard](WidgetMusicAction action, IntentCompletion done) {
        forward(channel, guard, {WidgetMusicIntent::name, WidgetMusicIntent(action).args()}, WidgetMusicIntent::refusal,
            std::move(done));
    };
    work.scanCache = [&channel, guard](IntentCompletion done) {
        forward(channel, guard, {ScanCacheWidget::name}, ScanCacheWidget::refusal, std::move(done));
    };
    work.emptyTrash = [&channel, guard](IntentCompletion done) {
        forward(channel, guard, {EmptyTrashWidget::name}, EmptyTrashWidget::refusal, std::move(done));
    };
    return work;
}

void performBetweenHooks(const WidgetBackgroundExecution& execution, const std::function<void(IntentCompletion)>& work,
    IntentCompletion done)
{
    execution.begin();
    // Work may copy its completion, so the flag is shared by all copies: the first call counts and
    // later ones are dropped. This also covers work that finishes and then throws.
    auto ended = std::make_shared<bool>(false);
    auto finish = [&execution, ended, done = std::move(done)](std::optional<VeskError> error) {
        if (*ended)
            return;
        *ended = true;
        // The execution is held by reference and must still exist when work that finishes later
        // gets here.
        execution.end();
        done(std::move(error));
    };
    try {
        work(finish);
    } catch (const VeskError& error) {
        finish(error);
    } catch (const std::exception& error) {
        finish(VeskError(QString::fromUtf8(error.what())));
    }
}

void performMainProgramWork(const WidgetIntentContext& context, std::function<void(IntentCompletion)> work,
    const QString& refusal, IntentCompletion done)
{
    performBetweenHooks(
        context.execution,
        [work = std::move(work), refusal](IntentCompletion finish) {
            // Thrown inside the work rather than given to done directly, so that begin and end
            // stay paired for a refusal.
            if (!work)
                throw VeskError(refusal);
            work(std::move(finish));
        },
        std::move(done));
}

platform::intents::IntentDeclaration mainProgramIntent(QString name, QString title)
{
    using namespace platform::intents;
    return IntentDeclaration{
        .name = std::move(name),
        .title = std::move(title),
        .description = std::nullopt,
        .parameter = std::nullopt,
        .isDiscoverable = false,
        .openAppWhenRun = false,
        .supportedModes = SupportedModes::background,
        .allowedExecutionTargets = ExecutionTarget::mainProgram,
    };
}

VeskError missingParameter(const QString& title)
{
    return VeskError(QStringLiteral("Choose a value for “%1”.").arg(title));
}

} // namespace vesk
