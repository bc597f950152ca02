/*
 * Stores, reads and deletes one string per key through Security.framework's SecItem calls. Each
 * operation starts from the same item query, and the OSStatus it gets back ends in a result or in
 * a SecureStoreError thrown by fail. No coroutine here awaits anything, and QCoro starts tasks at
 * once, so the keychain call has ended before the caller holds its task. That keeps operations in
 * the order they were started, and blocks the calling thread meanwhile. An error thrown inside
 * reaches a caller only when it awaits the task.
 */
#include "core/storage/apple_keychain_store.h"

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>

#include <utility>

namespace {

// Holds one Core Foundation object obtained under the Create or Copy rule.
template <typename T>
class CFOwned {
public:
    explicit CFOwned(T ref = nullptr) : m_ref(ref) {}
    // Leaves the source null, so the reference is released once, by its new owner.
    CFOwned(CFOwned &&other) noexcept : m_ref(std::exchange(other.m_ref, nullptr)) {}
    CFOwned(const CFOwned &) = delete;
    CFOwned &operator=(const CFOwned &) = delete;
    CFOwned &operator=(CFOwned &&) = delete;
    ~CFOwned() {
        if (m_ref) CFRelease(m_ref);
    }
    T get() const { return m_ref; }

private:
    T m_ref;
};

// The attributes naming one item, and the options every call carries.
CFOwned<CFMutableDictionaryRef> itemQuery(const QString &service, const QString &key) {
    CFOwned<CFMutableDictionaryRef> query(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // The dictionary's callbacks retain what is set, so both strings may be released when this
    // function returns.
    const CFOwned<CFStringRef> cfService(service.toCFString());
    const CFOwned<CFStringRef> cfKey(key.toCFString());
    CFDictionarySetValue(query.get(), kSecClass, kSecClassGenericPassword);
    CFDictionarySetValue(query.get(), kSecAttrService, cfService.get());
    CFDictionarySetValue(query.get(), kSecAttrAccount, cfKey.get());
    // This and the next option also narrow lookups: an update or delete without them could miss
    // the item that write added.
    CFDictionarySetValue(query.get(), kSecUseDataProtectionKeychain, kCFBooleanTrue);
    CFDictionarySetValue(query.get(), kSecAttrSynchronizable, kCFBooleanFalse);
    return query;
}

// What the caller may expect of a retry: a locked Mac may be unlocked; a
// keychain this app may not use (no entitlement) stays closed.
SecureStoreError::Reason reasonOf(OSStatus status) {
    // Only Locked makes mayRecover true here, so a caller that retries on it does not wait for a
    // missing entitlement.
    switch (status) {
    case errSecInteractionNotAllowed: return SecureStoreError::Reason::Locked;
    case errSecNotAvailable:
    case errSecMissingEntitlement: return SecureStoreError::Reason::Unavailable;
    default: return SecureStoreError::Reason::Failed;
    }
}

[[noreturn]] void fail(const char *operation, OSStatus status) {
    const CFOwned<CFStringRef> text(SecCopyErrorMessageString(status, nullptr));
    const QString message = text.get() ? QString::fromCFString(text.get()) : QString();
    // The system's text is filled in last, so a percent sign in it is not taken for a placeholder.
    const std::string what = QStringLiteral("keychain %1 failed (%2): %3")
                                 .arg(QLatin1String(operation))
                                 .arg(status)
                                 .arg(message)
                                 .toStdString();
    throw SecureStoreError(what.c_str(), reasonOf(status));
}

} // namespace

AppleKeychainStore::AppleKeychainStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> AppleKeychainStore::read(QString key) {
    const CFOwned<CFMutableDictionaryRef> query = itemQuery(m_service, key);
    CFDictionarySetValue(query.get(), kSecReturnData, kCFBooleanTrue);
    CFDictionarySetValue(query.get(), kSecMatchLimit, kSecMatchLimitOne);
    CFTypeRef result = nullptr;
    const OSStatus status = SecItemCopyMatching(query.get(), &result);
    // Takes ownership before the status checks, so the data is released on the throwing paths too;
    // null is fine.
    const CFOwned<CFTypeRef> owned(result);
    if (status == errSecItemNotFound) co_return std::nullopt;
    if (status != errSecSuccess) fail("read", status);
    // Success without a data object is reported as errSecDecode, which reasonOf turns into Failed.
    if (!result || CFGetTypeID(result) != CFDataGetTypeID()) fail("read", errSecDecode);
    const auto data = static_cast<CFDataRef>(result);
    // fromUtf8 copies the bytes before owned releases them. An empty item still gives a value, an
    // empty string, not nullopt.
    co_return QString::fromUtf8(reinterpret_cast<const char *>(CFDataGetBytePtr(data)), CFDataGetLength(data));
}

QCoro::Task<void> AppleKeychainStore::write(QString key, QString value) {
    const QByteArray bytes = value.toUtf8();
    const CFOwned<CFDataRef> data(
        CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8 *>(bytes.constData()), bytes.size()));

    const CFOwned<CFMutableDictionaryRef> item = itemQuery(m_service, key);
    CFDictionarySetValue(item.get(), kSecValueData, data.get());
    CFDictionarySetValue(item.get(), kSecAttrAccessible, kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
    // Adding comes first and the duplicate status picks the update: a second write of one key gets
    // errSecDuplicateItem here, then the status of SecItemUpdate replaces it and alone decides
    // whether write throws.
    OSStatus status = SecItemAdd(item.get(), nullptr);
    if (status == errSecDuplicateItem) {
        // Already there: replace its data, and its accessibility with ours.
        const CFOwned<CFMutableDictionaryRef> query = itemQuery(m_service, key);
        // Holds only the attributes to change; the separate query says which item they apply to.
        const CFOwned<CFMutableDictionaryRef> changes(CFDictionaryCreateMutable(
            kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        CFDictionarySetValue(changes.get(), kSecValueData, data.get());
        CFDictionarySetValue(changes.get(), kSecAttrAccessible, kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
        status = SecItemUpdate(query.get(), changes.get());
    }
    if (status != errSecSuccess) fail("write", status);
    co_return;
}

QCoro::Task<void> AppleKeychainStore::remove(QString key) {
    const CFOwned<CFMutableDictionaryRef> query = itemQuery(m_service, key);
    const OSStatus status = SecItemDelete(query.get());
    // Removing a key that is not there is done already.
    if (status != errSecSuccess && status != errSecItemNotFound) fail("remove", status);
    co_return;
}
