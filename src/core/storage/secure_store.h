#pragma once

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// Failure of the keychain (locked, missing, timed out). Only the device identity
// service sees it; TokenStorage swallows it.
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Key-value access to the operating system's keychain. Every operation may throw
// SecureStoreError; a read of an absent key gives no value.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
