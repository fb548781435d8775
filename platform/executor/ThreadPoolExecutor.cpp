/*
 * Runs jobs on a private thread pool and sends what they return to the thread of m_context, which
 * the constructor moves to the application's thread. Queued calls to that object die with it.
 */
#include "platform/executor/ThreadPoolExecutor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform::executor {

ThreadPoolExecutor::ThreadPoolExecutor(int workers) : m_context(new QObject)
{
    // Zero or less keeps Qt's default thread count.
    if (workers > 0)
        m_pool.setMaxThreadCount(workers);
    if (QCoreApplication::instance())
        m_context->moveToThread(QCoreApplication::instance()->thread());
}

ThreadPoolExecutor::~ThreadPoolExecutor()
{
    // Jobs not yet started are dropped; running ones finish before m_context goes, since they
    // still check it.
    m_pool.clear();
    m_pool.waitForDone();
    delete m_context;
}

void ThreadPoolExecutor::submit(Job job, std::stop_token stop)
{
    QPointer<QObject> context(m_context);
    m_pool.start([job = std::move(job), stop, context]() mutable {
        if (stop.stop_requested())
            return;
        auto then = job(stop);
        if (!then || !context)
            return;
        QMetaObject::invokeMethod(context.data(), std::move(then), Qt::QueuedConnection);
    });
}

void ThreadPoolExecutor::post(std::function<void()> task)
{
    QMetaObject::invokeMethod(m_context, std::move(task), Qt::QueuedConnection);
}

void ThreadPoolExecutor::waitForDone()
{
    m_pool.waitForDone();
}

} // namespace platform::executor
