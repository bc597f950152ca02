#pragma once

#include "core/network/api_client.h"
#include "core/storage/token_storage.h"

#include <functional>
#include <memory>

// Private to core/network: adds the stored token to every request not marked
// skipAuth, and wipes the stored session when such a request is answered 401;
// `onRejected` runs once the wipe is done (before the caller sees the failure).
class AuthInterceptor : public ApiInterceptor {
public:
    explicit AuthInterceptor(std::shared_ptr<TokenStorage> storage, std::function<void()> onRejected = {})
        : m_storage(std::move(storage)), m_onRejected(std::move(onRejected)) {}

    QCoro::Task<ApiRequest> onRequest(ApiRequest request) override;
    QCoro::Task<void> onError(const ApiClientError &error) override;

private:
    std::shared_ptr<TokenStorage> m_storage;
    std::function<void()> m_onRejected;
};
