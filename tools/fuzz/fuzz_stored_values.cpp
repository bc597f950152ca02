// What the keychain hands back for `auth_user` and `avatar_image`, as any text
// (the store may return any UTF-16). Properties: readUser gives a JSON object or
// nothing; a user built from it writes and reads back equal through the store;
// the avatar controller shows a picture only for non-empty Base64 and never
// touches the stored value while reading it; a failing store gives no picture
// and no user, and deletes nothing.

#include "core/storage/token_storage.h"
#include "features/auth/data/models/user.h"
#include "features/profile/application/avatar_controller.h"
#include "fuzz_support.h"
#include "memory_secure_store.h"

namespace {

QString textFrom(fuzz::Input &in) {
    const int encoding = in.byte() % 3;
    const std::string raw = in.rest();
    switch (encoding) {
    case 0: return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    case 1: return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    default: return QString(reinterpret_cast<const QChar *>(raw.data()), qsizetype(raw.size() / 2));
    }
}

void storedUser(const QString &text, bool failing) {
    auto store = std::make_shared<MemorySecureStore>();
    store->values.insert(QStringLiteral("auth_user"), text);
    if (failing) store->failOn(QStringLiteral("auth_user"), MemorySecureStore::Read);
    TokenStorage storage(store);
    const auto read = fuzz::finishNow(storage.readUser());
    FUZZ_CHECK(store->values.value(QStringLiteral("auth_user")) == text);
    if (failing) {
        FUZZ_CHECK(!read);
        return;
    }
    if (!read) return;
    FUZZ_CHECK(read->is_object());
    User user;
    try {
        user = User::fromJson(*read);
    } catch (const JsonTypeError &) {
        return;
    }
    fuzz::finishNow([&]() -> QCoro::Task<bool> {
        co_await storage.saveUser(user.toJson());
        co_return true;
    }());
    const auto again = fuzz::finishNow(storage.readUser());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(User::fromJson(*again) == user);
}

bool base64Text(const QString &text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
                        u == '/' || u == '=';
        if (!ok) return false;
    }
    return true;
}

void storedAvatar(const QString &text, bool failing) {
    auto store = std::make_shared<MemorySecureStore>();
    store->values.insert(QStringLiteral("avatar_image"), text);
    if (failing) store->failOn(QStringLiteral("avatar_image"), MemorySecureStore::Read);
    AvatarController avatar(std::make_shared<TokenStorage>(store), nullptr, nullptr);
    FUZZ_CHECK(!avatar.state().isLoading());
    FUZZ_CHECK(store->values.value(QStringLiteral("avatar_image")) == text);
    FUZZ_CHECK(!store->log.contains(QStringLiteral("remove:avatar_image")));
    if (failing || text.isEmpty() || !base64Text(text)) {
        FUZZ_CHECK(!avatar.hasPicture());
        return;
    }
    if (avatar.hasPicture()) {
        FUZZ_CHECK(!avatar.picture().isEmpty());
        // Every four characters are three bytes: nothing was skipped or made up.
        const qsizetype digits = text.size() - text.count(u'=');
        FUZZ_CHECK(avatar.picture().size() == digits * 3 / 4);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Which key, a failing store (1), the text's encoding, the text.
    fuzz::Input in(data, size);
    const bool avatar = in.byte() & 1;
    const bool failing = in.byte() == 1;
    const QString text = textFrom(in);
    if (avatar)
        storedAvatar(text, failing);
    else
        storedUser(text, failing);
    return 0;
}
