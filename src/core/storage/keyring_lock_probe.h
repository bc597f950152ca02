#pragma once

#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>

// Whether an entry is held in a locked keyring. The Secret Service backend of
// QtKeychain reports an entry of a locked keyring as not found, and a delete
// there as done although nothing was deleted; this asks the service itself.
enum class KeyringEntryState {
    Unlocked, // present and readable
    Locked, // present in a locked keyring
    Absent, // in no keyring at all
    NoService, // no Secret Service on the bus (QtKeychain used another backend)
    Unknown, // the service did not answer in time or failed
};

QCoro::Task<KeyringEntryState> probeKeyringEntry(QString service, QString key, std::chrono::milliseconds timeout);
