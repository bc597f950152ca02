#pragma once

// A container wired like the app's, with an in-memory keychain and a scripted
// local backend behind the real repositories and controllers.

#include "async_test.h"
#include "fake_caps_lock.h"
#include "memory_secure_store.h"
#include "test_http_server.h"

#include "core/device/device_providers.h"
#include "core/router/app_router.h"
#include "core/storage/storage_providers.h"
#include "core/utils/app_settings.h"
#include "core/utils/provider_container.h"
#include "features/auth/application/auth_controller.h"

#include <QByteArray>
#include <QString>
#include <QtTest>

#include <memory>
#include <vector>

class AppFixture {
public:
    explicit AppFixture(std::vector<ProviderContainer::Override> extra = {}) {
        // The server comes first because its address goes into the settings below; without it no
        // test could run, so the process aborts.
        if (!server.start()) qFatal("test server did not start");
        AppSettings settings;
        settings.apiBaseUrl = server.url();
        // First, so that a test's own settings win.
        extra.insert(extra.begin(), ProviderContainer::overrideWithValue(appSettingsProvider, settings));
        extra.push_back(ProviderContainer::overrideWith(secureStoreProvider, std::shared_ptr<SecureStore>(store)));
        // Fixed values keep the tests independent of the machine they run on.
        extra.push_back(
            ProviderContainer::overrideWithValue(deviceInfoProvider, DeviceRecord{{"platform", "linux"},
                                                                                  {"model", "test"},
                                                                                  {"os_version", "Debian"},
                                                                                  {"app_version", "0.1.0+1"},
                                                                                  {"device_id", QString(32, u'a')}}));
        extra.push_back(ProviderContainer::overrideWithValue(ipAddressProvider, QStringLiteral("127.0.0.1")));
        extra.push_back(ProviderContainer::overrideWith(capsLockMonitorProvider, fakeCapsLockMonitor(capsLock)));
        // Created last, when the list of overrides is complete; the list is moved in and not used
        // again.
        container = std::make_unique<ProviderContainer>(std::move(extra));
    }
    // The controllers go while the server and the store they use still exist.
    ~AppFixture() { container.reset(); }

    AuthController &auth() { return container->read(authControllerProvider); }
    AppRouter &router() { return container->read(routerProvider); }

    // Creates the controller and waits for the restore to end.
    bool settle() {
        AuthController &controller = auth();
        // False means that the status was still Unknown when the wait gave up.
        return testing_support::waitUntil([&] { return controller.status() != AuthStatus::Unknown; });
    }

    // A three-segment token whose `exp` lies far ahead.
    static QString validToken() {
        // JWT segments are base64url without padding, hence both options. The exp value counts
        // seconds and falls on 1 January 2100 UTC.
        const QByteArray payload = QByteArrayLiteral(R"({"sub":"u1","exp":4102444800})")
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(payload) + QStringLiteral(".c2ln");
    }

    static QByteArray userJson(const QString &fullName = QStringLiteral("Kovács Anna"),
                               const QString &email = QStringLiteral("anna@example.com"),
                               const QString &avatarUrl = QString()) {
        nlohmann::ordered_json user = {
            {"id", "u1"},           {"full_name", fullName.toStdString()}, {"email", email.toStdString()},
            {"avatarUrl", nullptr}, {"two_factor_enabled", false},         {"created_at", nullptr}};
        // An empty address leaves the JSON null in place instead of sending an empty string.
        if (!avatarUrl.isEmpty()) user["avatarUrl"] = avatarUrl.toStdString();
        return QByteArray::fromStdString(user.dump());
    }

    // A stored session that the next restore accepts once /auth/me answers.
    void storeSession(const QByteArray &user = userJson()) {
        // Has to run before the controller's restore, so before settle(). It sets no answer for
        // /auth/me; the test scripts that itself.
        store->values.insert(QStringLiteral("access_token"), validToken());
        store->values.insert(QStringLiteral("auth_user"), QString::fromUtf8(user));
    }

    // Answers a sign-in with a token and /auth/me with `user`.
    void acceptLogins(const QByteArray &user = userJson()) {
        // The pieces join to {"access_token":"..."}. The token holds only base64url characters and
        // dots, so it needs no JSON escaping.
        server.on("POST", "/auth/login",
                  TestHttpServer::Answer::json(200, R"({"access_token":")" + validToken().toLatin1() + R"("})"));
        server.on("GET", "/auth/me", TestHttpServer::Answer::json(200, user));
    }

    // Counts by exact path whatever the method, so a GET and a POST to the same path add up to 2.
    int requestCount(const QByteArray &path) const {
        int count = 0;
        for (const auto &request : server.requests())
            if (request.path == path) ++count;
        return count;
    }
    // Searches from the newest request back and gives JSON null when the path was not asked. The
    // body found must be JSON: parse throws on an empty one, such as a plain GET's.
    nlohmann::ordered_json lastBody(const QByteArray &path) const {
        for (auto it = server.requests().crbegin(); it != server.requests().crend(); ++it)
            if (it->path == path) return nlohmann::ordered_json::parse(it->body.toStdString());
        return nullptr;
    }

    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    // The keyboard's Caps Lock as the views see it (unknown at first).
    std::shared_ptr<FakeCapsLockState> capsLock = std::make_shared<FakeCapsLockState>();
    TestHttpServer server;
    // Declared after the server and the store, so it is also destroyed before them.
    std::unique_ptr<ProviderContainer> container;
};
