#pragma once

#include "async_test.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "memory_secure_store.h"
#include "test_http_server.h"
#include "test_https_server.h"

#include <QTcpServer>
#include <QtTest>

#include <exception>
#include <memory>

// What a test request runs into. Besides scripted answers, each way the
// transport can fail, for real, against local servers.
enum class Scenario {
    Answer, // the scripted answer of the plain server
    Stall, // request read, never answered
    StallPartial, // status line, headers and part of the body, then nothing
    TlsSilent, // https to a server that never answers the TLS handshake
    Refused, // nothing listens on the port
    NoSuchHost, // a name in the reserved .invalid domain
    Cancel, // cancelAll() once the server has the request
    SelfSigned, // https server with a self-signed certificate
    Drop, // connection closed without an answer
};
Q_DECLARE_METATYPE(Scenario)

// The client under test (createApiClient with short limits), its storage and
// both servers.
struct NetworkFixture {
    static constexpr std::chrono::milliseconds connectLimit{400};
    static constexpr std::chrono::milliseconds receiveLimit{400};

    TestHttpServer server;
    TestHttpsServer httpsServer;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<TokenStorage> storage = std::make_shared<TokenStorage>(store);
    DeviceRecord device{{"platform", "macos"},
                        {"model", "MacBookPro18,3"},
                        {"os_version", "macOS 14.4"},
                        {"app_version", "1.2.3+45"},
                        {"device_id", "0123456789abcdef0123456789abcdef"}};

    bool start() { return server.start(); }

    std::shared_ptr<ApiClient> client(const QUrl &base) {
        ApiClientOptions options;
        options.baseUrl = base;
        options.connectTimeout = connectLimit;
        options.receiveTimeout = receiveLimit;
        return createApiClient(storage, device, options);
    }

    static quint16 closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    // Runs `request` in `scenario`; `answer` is what the plain server answers
    // (used by Answer only). Returns the response, or throws what the client
    // threw (through the repositories' guard when `guarded`).
    ApiResponse run(Scenario scenario, ApiRequest request, const TestHttpServer::Answer &answer = {},
                    bool guarded = false) {
        const QByteArray method = request.method;
        const QByteArray path = request.path.toUtf8();
        QUrl base = server.url();
        switch (scenario) {
        case Scenario::Answer: server.enqueue(method, path, answer); break;
        case Scenario::Stall:
        case Scenario::Cancel: server.enqueue(method, path, TestHttpServer::Answer::stalled()); break;
        case Scenario::StallPartial: {
            auto partial = TestHttpServer::Answer::json(200, R"({"id":"u1","full_name":"Kiss Anna"})");
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                    QByteArray::number(partial.body.size()) + "\r\nConnection: close\r\n\r\n";
            partial.stallAfterBytes = int(head.size()) + 10;
            server.enqueue(method, path, partial);
            break;
        }
        case Scenario::TlsSilent: base.setScheme(QStringLiteral("https")); break;
        case Scenario::Refused: base.setPort(closedPort()); break;
        case Scenario::NoSuchHost: base.setHost(QStringLiteral("veltrin-no-such-host.invalid")); break;
        case Scenario::SelfSigned:
            if (httpsServer.port() == 0 && !httpsServer.start())
                throw std::runtime_error(("https server: " + httpsServer.failure()).toStdString());
            httpsServer.enqueue(method, path, TestHttpServer::Answer::json(200, "{}"));
            base = httpsServer.url();
            break;
        case Scenario::Drop:
            // Standing: Qt itself resends once on a connection closed before any answer.
            server.on(method, path, TestHttpServer::Answer::dropped());
            break;
        }
        auto api = client(base);
        const qsizetype seen = server.requests().size();
        auto task = guarded ? guardApi(api->send(std::move(request))) : api->send(std::move(request));
        if (scenario == Scenario::Cancel) {
            if (!testing_support::waitUntil([&] { return server.requests().size() > seen; }))
                throw std::runtime_error("the request never reached the server");
            api->cancelAll();
        }
        return testing_support::await(std::move(task));
    }

    // The failure the client threw in `scenario`; fails the test when it succeeded.
    std::optional<ApiClientError> failure(Scenario scenario, ApiRequest request,
                                          const TestHttpServer::Answer &answer = {}) {
        try {
            run(scenario, std::move(request), answer);
        } catch (const ApiClientError &error) {
            return error;
        }
        return std::nullopt;
    }
};
