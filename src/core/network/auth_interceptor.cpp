#include "core/network/auth_interceptor.h"

QCoro::Task<ApiRequest> AuthInterceptor::onRequest(ApiRequest request) {
    if (!request.skipsAuth()) {
        // Read per request, so sign-in and sign-out apply to the next call.
        const std::optional<QString> token = co_await m_storage->readAccessToken();
        if (token) request.setHeader("Authorization", "Bearer " + token->toUtf8());
    }
    co_return request;
}

QCoro::Task<void> AuthInterceptor::onError(const ApiClientError &error) {
    // Only the status decides. The session in memory ends through `m_onRejected`.
    const bool rejectedToken = error.response() && error.response()->status == 401 && !error.request().skipsAuth();
    if (!rejectedToken) co_return;
    // Held here: the wipe may outlive the client that started it.
    const std::function<void()> onRejected = m_onRejected;
    co_await m_storage->clear();
    if (onRejected) onRejected();
}
