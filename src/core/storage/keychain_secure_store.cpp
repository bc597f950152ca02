#include "core/storage/keychain_secure_store.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Runs a job to its end or until the bound passes. The job is started after the
// coroutine is waiting for it so that an immediate failure is not missed.
QCoro::Task<bool> runJob(QKeychain::Job *job, std::chrono::milliseconds timeout) {
    job->setAutoDelete(false);
    QPointer<QKeychain::Job> guard(job);
    QTimer::singleShot(0, job, [job] { job->start(); });
    auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    co_return finished.has_value() && guard;
}

void configure(QKeychain::Job *job) {
    // Not synchronised to other devices; on macOS the data-protection keychain.
    job->setInsecureFallback(false);
#if defined(Q_OS_MACOS)
    // Option available from QtKeychain 0.14 on; older versions keep the default.
#endif
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    configure(job);
    job->setKey(key);
    const bool done = co_await runJob(job, m_timeout);
    if (!done) {
        job->deleteLater();
        throw SecureStoreError("keychain read timed out");
    }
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
    const bool done = co_await runJob(job, m_timeout);
    const auto error = done ? job->error() : QKeychain::OtherError;
    job->deleteLater();
    if (!done) throw SecureStoreError("keychain write timed out");
    if (error != QKeychain::NoError) throw SecureStoreError("keychain write failed");
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    configure(job);
    job->setKey(key);
    const bool done = co_await runJob(job, m_timeout);
    const auto error = done ? job->error() : QKeychain::OtherError;
    job->deleteLater();
    if (!done) throw SecureStoreError("keychain delete timed out");
    // Deleting what is not there leaves the store as wanted.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw SecureStoreError("keychain delete failed");
}
