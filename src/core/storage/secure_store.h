#pragma once

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// Failure of the keychain. A read that fails is never a read of an absent key:
// the store throws this instead of giving no value.
class SecureStoreError : public std::runtime_error {
public:
    enum class Reason {
        Failed, // any other refusal
        Unavailable, // no keychain service at all
        Locked, // the entry exists but the keyring is locked
        TimedOut, // no answer within the store's bound
    };

    explicit SecureStoreError(const char *what, Reason reason = Reason::Failed)
        : std::runtime_error(what), m_reason(reason) {}

    Reason reason() const { return m_reason; }
    // A later attempt may succeed: the person may unlock the keyring, a keyring
    // that did not answer may answer.
    bool mayRecover() const { return m_reason == Reason::Locked || m_reason == Reason::TimedOut; }

private:
    Reason m_reason;
};

// Key-value access to the operating system's keychain. Every operation may throw
// SecureStoreError; a read of an absent key gives no value. Operations take
// effect in the order they were started, also when nobody waits for one before
// starting the next: a delete started after a write removes what it wrote.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
