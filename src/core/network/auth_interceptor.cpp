#include "core/network/auth_interceptor.h"

namespace {
constexpr const char *kTokenUnreadable = "tokenUnreadable";
}

QCoro::Task<ApiRequest> AuthInterceptor::onRequest(ApiRequest request) {
    if (!request.skipsAuth()) {
        // Read per request, so sign-in and sign-out apply to the next call.
        const StoredRead token = co_await m_storage->readAccessTokenChecked();
        if (token.hasValue()) request.setHeader("Authorization", "Bearer " + token.value.toUtf8());
        // Sent without the token because it could not be read: a 401 then says
        // nothing about the stored session.
        if (token.unreadable()) request.extra.insert(QString::fromLatin1(kTokenUnreadable), true);
    }
    co_return request;
}

QCoro::Task<void> AuthInterceptor::onError(const ApiClientError &error) {
    // Only the status decides. The session in memory ends through `m_onRejected`.
    // A request whose token could not be read went without it: its 401 says
    // nothing about the stored session.
    const bool rejectedToken = error.response() && error.response()->status == 401 && !error.request().skipsAuth() &&
                               !error.request().extra.value(QString::fromLatin1(kTokenUnreadable)).toBool();
    if (!rejectedToken) co_return;
    // Held here: the wipe may outlive the client that started it.
    const std::function<void()> onRejected = m_onRejected;
    co_await m_storage->clear();
    if (onRejected) onRejected();
}
