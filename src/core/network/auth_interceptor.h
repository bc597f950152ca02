#pragma once

#include "core/network/api_client.h"
#include "core/storage/token_storage.h"

#include <memory>

// Private to core/network: adds the stored token to every request not marked
// skipAuth, and wipes the stored session when such a request is answered 401.
class AuthInterceptor : public ApiInterceptor {
public:
    explicit AuthInterceptor(std::shared_ptr<TokenStorage> storage) : m_storage(std::move(storage)) {}

    QCoro::Task<ApiRequest> onRequest(ApiRequest request) override;
    QCoro::Task<void> onError(const ApiClientError &error) override;

private:
    std::shared_ptr<TokenStorage> m_storage;
};
