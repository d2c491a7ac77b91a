/*
 * Runs a task on a fresh thread while spinning a local event loop, then rethrows the task's
 * exception here.
 */
#include "BackgroundJob.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

namespace wdx::maintenance {

void runOffThread(const std::function<void()>& work)
{
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Connected before start, so a task that ends at once still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    // The thread must have stopped before `failure` is read or the QThread is destroyed.
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace wdx::maintenance
