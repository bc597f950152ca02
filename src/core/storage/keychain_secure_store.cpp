#include "core/storage/keychain_secure_store.h"

#include "core/storage/keyring_lock_probe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <algorithm>
#include <deque>
#include <memory>

namespace {

using Reason = SecureStoreError::Reason;

// One job on its way to QtKeychain.
struct Ticket {
    QPointer<QKeychain::Job> job;
    bool started = false;
};

// Hands jobs to QtKeychain one at a time, in the order they came. Process-wide,
// like QtKeychain's own queue.
class JobQueue : public QObject {
public:
    static JobQueue &instance() {
        static JobQueue *queue = new JobQueue; // lives until the process ends
        return *queue;
    }

    void submit(std::shared_ptr<Ticket> ticket) {
        m_waiting.push_back(std::move(ticket));
        // Started from the event loop: the caller is waiting for the job by then,
        // so a job that ends at once is not missed.
        QTimer::singleShot(0, this, [this] { startNext(); });
    }

    // A ticket whose caller gave up before the job started: dropped here.
    void withdraw(const std::shared_ptr<Ticket> &ticket) { std::erase(m_waiting, ticket); }

    bool idle() const {
        return !m_running && std::none_of(m_waiting.begin(), m_waiting.end(), [](const auto &t) { return t->job; });
    }

private:
    void startNext() {
        if (m_running) return;
        while (!m_waiting.empty()) {
            std::shared_ptr<Ticket> next = std::move(m_waiting.front());
            m_waiting.pop_front();
            if (!next->job) continue;
            next->started = true;
            m_running = next->job;
            // Also when it was left to delete itself after its caller's bound.
            connect(m_running, &QKeychain::Job::finished, this, [this] { done(); });
            connect(m_running, &QObject::destroyed, this, [this] { done(); });
            m_running->start();
            return;
        }
    }

    void done() {
        if (m_running) disconnect(m_running, nullptr, this, nullptr);
        m_running = nullptr;
        QTimer::singleShot(0, this, [this] { startNext(); });
    }

    std::deque<std::shared_ptr<Ticket>> m_waiting;
    QPointer<QKeychain::Job> m_running;
};

enum class JobOutcome { Finished, TimedOut };

// Runs a job to its end or until the bound passes.
//
// A job that outlives the bound while running must not be deleted: the Secret
// Service backend keeps a raw pointer to it and calls back whenever the keyring
// answers. It is left to delete itself when it ends. A job that never started
// is dropped at once.
QCoro::Task<JobOutcome> runJob(QKeychain::Job *job, std::chrono::milliseconds timeout) {
    job->setAutoDelete(false);
    auto ticket = std::make_shared<Ticket>();
    ticket->job = job;
    JobQueue::instance().submit(ticket);
    auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (finished.has_value() && ticket->job) co_return JobOutcome::Finished;
    if (!ticket->started) {
        JobQueue::instance().withdraw(ticket);
        delete job;
    } else if (ticket->job) {
        job->setAutoDelete(true);
    }
    co_return JobOutcome::TimedOut;
}

void configure(QKeychain::Job *job) {
    // Never fall back to a plain-text file when the keychain is unavailable.
    job->setInsecureFallback(false);
}

Reason reasonOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoBackendAvailable: return Reason::Unavailable;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return Reason::Locked;
    default: return Reason::Failed;
    }
}

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline) {
    return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
}

} // namespace

bool KeychainSecureStore::finishPendingJobs(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    JobQueue &queue = JobQueue::instance();
    while (!queue.idle() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return queue.idle();
}

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    const QDeadlineTimer deadline(m_timeout);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    configure(job);
    job->setKey(key);
    if (co_await runJob(job, m_timeout) == JobOutcome::TimedOut)
        throw SecureStoreError("keychain read timed out", Reason::TimedOut);
    const auto error = job->error();
    const QString text = job->textData();
    job->deleteLater();
    if (error == QKeychain::NoError) co_return text;
    if (error != QKeychain::EntryNotFound) throw SecureStoreError("keychain read failed", reasonOf(error));
    // "Not found" is also what an entry of a locked keyring reads as.
    switch (co_await probeKeyringEntry(m_service, key, remaining(deadline))) {
    case KeyringEntryState::Absent:
    case KeyringEntryState::NoService: co_return std::nullopt; // another backend answered: its word stands
    case KeyringEntryState::Locked: throw SecureStoreError("keychain locked", Reason::Locked);
    case KeyringEntryState::Unlocked:
    case KeyringEntryState::Unknown: break;
    }
    throw SecureStoreError("keychain read could not be told from an absent entry");
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    configure(job);
    job->setKey(key);
    job->setTextData(value);
    if (co_await runJob(job, m_timeout) == JobOutcome::TimedOut)
        throw SecureStoreError("keychain write timed out", Reason::TimedOut);
    const auto error = job->error();
    job->deleteLater();
    if (error != QKeychain::NoError) throw SecureStoreError("keychain write failed", reasonOf(error));
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    const QDeadlineTimer deadline(m_timeout);
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    configure(job);
    job->setKey(key);
    if (co_await runJob(job, m_timeout) == JobOutcome::TimedOut)
        throw SecureStoreError("keychain delete timed out", Reason::TimedOut);
    const auto error = job->error();
    job->deleteLater();
    // Deleting what is not there leaves the store as wanted.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw SecureStoreError("keychain delete failed", reasonOf(error));
    // A locked keyring reports the delete as done and keeps the entry.
    if (co_await probeKeyringEntry(m_service, key, remaining(deadline)) == KeyringEntryState::Locked)
        throw SecureStoreError("keychain locked", Reason::Locked);
}
