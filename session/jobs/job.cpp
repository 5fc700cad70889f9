/*
 * Runs a job's blocking engine calls on a worker and brings each result back to the main thread,
 * where the job goes on to its next step or finishes. The run in progress, the stop request and
 * the list of owned files live in a shared block that outlives the job, so a worker can still
 * clean up after the job is destroyed. Each completion passes the end gate, which can hold it back
 * until it is opened. Whichever way a job ends, finish() takes effect once.
 */
#include "session/jobs/job.h"

#include "platform/dispatch.h"
#include "session/jobs/engine_runs.h"

#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace kestrel::session {

// What the job and its blocking worker share: the run in progress and the owned files, so the
// worker can tidy up after a job that is already gone.
struct Job::Shared {
    std::mutex mutex;
    std::shared_ptr<EngineRun> run;
    // The part of the job's whole progress that the current run covers.
    double runFrom = 0, runTo = 1;
    bool stopRequested = false;
    QStringList temporaries;
    QStringList outputs;

    void removeOwned(bool keepOutputs) {
        QStringList paths;
        {
            // The lists are emptied under the lock but the files are deleted outside it, so slow
            // disk work holds up no other thread. A second call finds nothing left to remove.
            std::lock_guard lock(mutex);
            paths = temporaries;
            if (!keepOutputs) paths += outputs;
            temporaries.clear();
            outputs.clear();
        }
        for (const QString& path : paths)
            if (QFile::exists(path) && !QFile::remove(path)) qWarning() << "cannot remove" << path;
    }
};

namespace {

constexpr int kProgressIntervalMs = 200;

// This state has no lock of its own. Completions reach it on the main thread, so the gate must be
// closed and opened there too.
struct EndGateState {
    bool closed = false;
    std::vector<std::function<void()>> waiting;
};
EndGateState& endGate() {
    static EndGateState state;
    return state;
}

// Keeps `proceed` for JobEndGate::open() and says true while the gate is closed.
bool heldAtTheGate(std::function<void()>& proceed) {
    EndGateState& gate = endGate();
    if (!gate.closed) return false;
    // The callback is moved away only when the gate is closed; on false the caller still has it
    // and must call it.
    gate.waiting.push_back(std::move(proceed));
    return true;
}

}  // namespace

void JobEndGate::close() { endGate().closed = true; }

void JobEndGate::open() {
    EndGateState& gate = endGate();
    gate.closed = false;
    std::vector<std::function<void()>> waiting;
    // The list is swapped out first because a callback may start work that adds to the gate's list
    // while this loop runs.
    waiting.swap(gate.waiting);
    for (std::function<void()>& proceed : waiting) proceed();
}

int JobEndGate::waiting() { return int(endGate().waiting.size()); }

Job::Job(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {}

Job::~Job() {
    std::shared_ptr<EngineRun> run;
    {
        std::lock_guard lock(shared_->mutex);
        // Set before the run is stopped, so that the flag is already up when the run returns.
        shared_->stopRequested = true;
        run = shared_->run;
    }
    if (run) {
        // The worker removes the owned files once the run has returned.
        platform::dispatchGlobalAsync([run] { run->stop(); });
    } else if (!finished_) {
        shared_->removeOwned(false);
    }
}

bool Job::stopRequested() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->stopRequested;
}

void Job::start() {
    if (started_) return;
    started_ = true;
    // A stop asked before the start ends the job here, without begin() ever being called.
    if (stopRequested()) {
        finishStopped();
        return;
    }
    begin();
}

void Job::stop() {
    if (finished_) return;
    std::shared_ptr<EngineRun> run;
    {
        std::lock_guard lock(shared_->mutex);
        // A repeated stop does nothing, so the engine is asked to stop once.
        if (shared_->stopRequested) return;
        shared_->stopRequested = true;
        run = shared_->run;
    }
    if (!started_) return;  // start() finishes it stopped
    if (run)
        platform::dispatchGlobalAsync([run] { run->stop(); });  // the run's completion finishes
    else
        finishStopped();
}

// Starts one run and returns at once; `done` later gets its result on the main thread, failures
// included. It is dropped without a call when the job is gone, already finished or asked to stop.
void Job::runEngine(std::shared_ptr<EngineRun> run, double from, double to, std::function<void(int32_t)> done) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->run = run;
        shared_->runFrom = from;
        shared_->runTo = to;
    }
    setProgress(from);
    if (!progressTimer_) {
        progressTimer_ = new QTimer(this);
        progressTimer_->setInterval(kProgressIntervalMs);
        connect(progressTimer_, &QTimer::timeout, this, &Job::pollProgress);
    }
    progressTimer_->start();
    QPointer<Job> self(this);
    std::shared_ptr<Shared> shared = shared_;
    platform::dispatchGlobalAsync([self, shared, run, done = std::move(done)] {
        const int32_t result = run->run();
        // The reason is read here on the worker, straight after the run, and travels with the
        // result.
        const QString failure = result < 1 ? run->failure() : QString();
        platform::dispatchMainAsync([self, shared, run, done, result, failure] {
            std::function<void()> proceed = [self, shared, run, done, result, failure] {
                bool stopped;
                {
                    std::lock_guard lock(shared->mutex);
                    // Cleared only if it is still this run, so that another run put in its place
                    // can still be stopped.
                    if (shared->run == run) shared->run.reset();
                    stopped = shared->stopRequested;
                }
                if (!self) {
                    shared->removeOwned(false);
                    return;
                }
                if (self->progressTimer_) self->progressTimer_->stop();
                if (self->finished_) return;
                // A stop request wins even over a run that completed, so its owned outputs are
                // removed as well.
                if (stopped) {
                    self->finishStopped();
                    return;
                }
                // Replaced after each run, so a later failure does not repeat an earlier run's
                // reason.
                self->runFailure_ = failure;
                done(result);
            };
            if (!heldAtTheGate(proceed)) proceed();
        });
    });
}

void Job::pollProgress() {
    std::shared_ptr<EngineRun> run;
    double from, to;
    {
        std::lock_guard lock(shared_->mutex);
        run = shared_->run;
        from = shared_->runFrom;
        to = shared_->runTo;
    }
    // A run at 0.4 in the part from 0.25 to 0.5 puts the job at 0.35. The local pointer keeps the
    // run alive while it is read outside the lock.
    if (run) setProgress(from + (to - from) * run->progress());
}

void Job::setProgress(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The step is measured from the last reported value, so small steps add up until they are
    // worth a signal.
    if (std::abs(fraction - progress_) < 0.001) return;
    progress_ = fraction;
    Q_EMIT progressChanged(progress_);
}

void Job::ownTemporary(const QString& path) {
    std::lock_guard lock(shared_->mutex);
    shared_->temporaries.append(path);
}

void Job::ownOutput(const QString& path) {
    std::lock_guard lock(shared_->mutex);
    shared_->outputs.append(path);
}

void Job::keepOutput(const QString& path) {
    std::lock_guard lock(shared_->mutex);
    // Once off the list, the file survives a later failure or stop of the job.
    shared_->outputs.removeAll(path);
}

void Job::finishDone(const QStringList& outputs) {
    JobResult result;
    result.outcome = Outcome::Done;
    result.code = 1;
    result.outputs = outputs;
    finish(std::move(result));
}

void Job::finishFailed(int32_t code, const QString& message) {
    JobResult result;
    result.outcome = Outcome::Failed;
    result.code = code;
    // What the engine said of its failure names more than its code does.
    result.message = message.isEmpty() ? runFailure_ : message;
    finish(std::move(result));
}

void Job::finishStopped() {
    JobResult result;
    result.outcome = Outcome::Stopped;
    result.code = kStoppedCode;
    finish(std::move(result));
}

void Job::finish(JobResult result) {
    if (finished_) return;
    finished_ = true;
    if (progressTimer_) progressTimer_->stop();
    // Temporaries go in every case, outputs only when the job did not succeed. This happens before
    // the signal, so listeners find the files already tidied.
    shared_->removeOwned(result.done());
    if (result.done()) setProgress(1.0);
    result_ = std::move(result);
    Q_EMIT finished(result_);
}

}  // namespace kestrel::session
