#include "core/storage/keychain_secure_store.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

enum class JobOutcome { Finished, TimedOut };

// Runs a job to its end or until the bound passes. The job is started after the
// coroutine is waiting for it so that an immediate failure is not missed.
//
// A job that outlives the bound must not be deleted: the Secret Service backend
// keeps a raw pointer to it and calls back whenever the keyring answers (after
// the user typed the password, say). It is left to delete itself when it ends.
QCoro::Task<JobOutcome> runJob(QKeychain::Job *job, std::chrono::milliseconds timeout) {
    job->setAutoDelete(false);
    QPointer<QKeychain::Job> guard(job);
    QTimer::singleShot(0, job, [job] { job->start(); });
    auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (finished.has_value() && guard) co_return JobOutcome::Finished;
    if (guard) job->setAutoDelete(true);
    co_return JobOutcome::TimedOut;
}

void configure(QKeychain::Job *job) {
    // Never fall back to a plain-text file when the keychain is unavailable.
    job->setInsecureFallback(false);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    configure(job);
    job->setKey(key);
    if (co_await runJob(job, m_timeout) == JobOutcome::TimedOut) throw SecureStoreError("keychain read timed out");
    const auto error = job->error();
    const QString text = job->textData();
    job->deleteLater();
    if (error == QKeychain::EntryNotFound) co_return std::nullopt;
    if (error != QKeychain::NoError) throw SecureStoreError("keychain read failed");
    co_return text;
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    configure(job);
    job->setKey(key);
    job->setTextData(value);
    if (co_await runJob(job, m_timeout) == JobOutcome::TimedOut) throw SecureStoreError("keychain write timed out");
    const auto error = job->error();
    job->deleteLater();
    if (error != QKeychain::NoError) throw SecureStoreError("keychain write failed");
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    configure(job);
    job->setKey(key);
    if (co_await runJob(job, m_timeout) == JobOutcome::TimedOut) throw SecureStoreError("keychain delete timed out");
    const auto error = job->error();
    job->deleteLater();
    // Deleting what is not there leaves the store as wanted.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw SecureStoreError("keychain delete failed");
}
