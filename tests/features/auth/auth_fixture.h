#pragma once

// Shared by the auth tests: a container whose keychain is in memory, whose
// device record and IP address are fixed, and whose API client talks to a local
// test server through the real providers.

#include "async_test.h"
#include "core/device/device_providers.h"
#include "core/network/api_client.h"
#include "core/storage/cached_secure_store.h"
#include "core/storage/storage_providers.h"
#include "core/utils/app_settings.h"
#include "features/auth/data/auth_repository.h"
#include "memory_secure_store.h"
#include "test_http_server.h"

#include <QTcpServer>
#include <QtTest>

#include <chrono>
#include <exception>
#include <memory>

namespace auth_testing {

inline DeviceRecord sampleDevice() {
    return DeviceRecord{{"platform", "linux"},
                        {"model", "ThinkPad X1"},
                        {"os_version", "Debian GNU/Linux 12 (bookworm)"},
                        {"app_version", "0.1.0+1"},
                        {"device_id", "0123456789abcdef0123456789abcdef"}};
}

inline const QByteArray kSampleDeviceJson =
    R"j({"platform":"linux","model":"ThinkPad X1","os_version":"Debian GNU/Linux 12 (bookworm)",)j"
    R"("app_version":"0.1.0+1","device_id":"0123456789abcdef0123456789abcdef"})";
inline const QString kIp = QStringLiteral("203.0.113.7");

// A three-segment token whose payload is `payload` (URL-safe Base64, no padding).
inline QString jwt(const QByteArray &payload) {
    const auto enc = [](const QByteArray &b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(enc(R"({"alg":"HS256","typ":"JWT"})") + '.' + enc(payload) + ".c2lnbmF0dXJl");
}

inline QString tokenExpiringIn(std::chrono::seconds fromNow) {
    const auto exp = std::chrono::duration_cast<std::chrono::seconds>(
                         (std::chrono::system_clock::now() + fromNow).time_since_epoch())
                         .count();
    return jwt(QByteArray(R"({"sub":"7","exp":)") + QByteArray::number(qint64(exp)) + "}");
}

inline QByteArray meJson(const QByteArray &email = "anna@example.hu") {
    return R"({"id":7,"full_name":"Kiss Anna","email":")" + email +
           R"(","avatar_url":null,"two_factor_enabled":false,"created_at":"2024-05-01T10:00:00Z"})";
}

// A port on which nothing listens: requests to it fail as a refused connection.
inline quint16 deadPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The exception a task ends with, or null when it succeeded.
template <class T>
std::exception_ptr failureOf(QCoro::Task<T> task) {
    try {
        testing_support::await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

struct Fixture {
    TestHttpServer server;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::unique_ptr<ProviderContainer> container;

    // offline: the client's base address points at a port where nothing listens.
    // keychain: another in-memory keychain than a plain one; cached: under the
    // cache the app puts over the keychain.
    explicit Fixture(DeviceRecord device = sampleDevice(), bool offline = false,
                     std::shared_ptr<MemorySecureStore> keychain = nullptr, bool cached = false) {
        if (!server.start()) qFatal("test server did not start");
        if (keychain) store = std::move(keychain);
        const std::shared_ptr<SecureStore> secureStore =
            cached ? std::shared_ptr<SecureStore>(std::make_shared<CachedSecureStore>(store)) : store;
        AppSettings settings;
        settings.apiBaseUrl = offline ? QUrl(QStringLiteral("http://127.0.0.1:%1").arg(deadPort()))
                                      : QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        container = std::make_unique<ProviderContainer>(std::vector<ProviderContainer::Override>{
            ProviderContainer::overrideWithValue(appSettingsProvider, settings),
            ProviderContainer::overrideWith(secureStoreProvider, secureStore),
            ProviderContainer::overrideWithValue(deviceInfoProvider, std::move(device)),
            ProviderContainer::overrideWithValue(ipAddressProvider, kIp),
        });
    }

    AuthRepository &repository() { return container->read(authRepositoryProvider); }

    QStringList requestPaths() const {
        QStringList paths;
        for (const auto &r : server.requests()) paths << QString::fromLatin1(r.method + ' ' + r.path);
        return paths;
    }
    QStringList writes() const { return store->log.filter(QStringLiteral("write:")); }
};

} // namespace auth_testing
