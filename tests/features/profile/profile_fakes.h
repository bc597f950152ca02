#pragma once

// Scripted repositories for the profile controllers' tests: every call takes
// the next scripted reply (a value or an error), optionally held back until
// the test opens its gate, so overlapping operations end in a chosen order.

#include "async_test.h"
#include "core/network/api_exception.h"
#include "core/utils/provider_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/data/auth_repository.h"
#include "features/profile/application/signed_in_account.h"
#include "features/profile/data/profile_repository.h"

#include <QCoro/QCoroTimer>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

namespace profile_testing {

// Held by shared_ptr on both sides: the test sets `open` and play() polls it. One gate may hold
// back several replies, which are then released together.
struct Gate {
    bool open = false;
};

// Either `value` or `error` must be set. play() looks at the error first and dereferences the
// value without a further check.
template <class T>
struct Reply {
    std::optional<T> value;
    std::exception_ptr error;
    std::shared_ptr<Gate> gate;
};

template <class T>
Reply<T> ok(T value, std::shared_ptr<Gate> gate = nullptr) {
    return Reply<T>{std::move(value), nullptr, std::move(gate)};
}

// T cannot be deduced from the error, so callers name it, as in fail<User>(offline()). The error
// keeps its concrete type, so a catch for ApiException still matches after the rethrow.
template <class T, class E>
Reply<T> fail(E error, std::shared_ptr<Gate> gate = nullptr) {
    return Reply<T>{std::nullopt, std::make_exception_ptr(std::move(error)), std::move(gate)};
}

// Reply stores a std::optional<T>, which cannot be formed for void, so those calls script a Done
// that the override awaits and drops.
struct Done {}; // the value of calls that return nothing

inline ApiException offline() { return ApiException(ApiException::connectionFailedMessage()); }

template <class T>
class Script {
public:
    void push(Reply<T> reply) { m_replies.push_back(std::move(reply)); }
    int calls() const { return m_calls; }

    // QCoro tasks run at once up to their first suspension, so the count and the taking of the
    // reply happen inside the call itself. Replies therefore go out in call order, whatever order
    // their gates open in. An empty script throws into the returned task and surfaces when that is
    // awaited.
    QCoro::Task<T> play() {
        ++m_calls;
        if (m_replies.empty()) throw std::logic_error("an unscripted call");
        // Moved into the coroutine's own frame before any suspension, so pushes and plays made
        // during the wait cannot disturb this reply.
        Reply<T> reply = std::move(m_replies.front());
        m_replies.pop_front();
        // Like the network, never synchronously.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        while (reply.gate && !reply.gate->open) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (reply.error) std::rethrow_exception(reply.error);
        co_return std::move(*reply.value);
    }

private:
    std::deque<Reply<T>> m_replies;
    int m_calls = 0;
};

inline User user(const QString &name, const QString &id = QStringLiteral("1"), bool twoFactor = false) {
    return User(id, name, name.toLower().remove(u' ') + QStringLiteral("@example.hu"), std::nullopt, twoFactor);
}

// Stands in for the backend side of the auth feature; the AuthController over it is real.
class FakeAuthRepository : public AuthRepository {
public:
    FakeAuthRepository() : AuthRepository(nullptr, nullptr, {}, {}) {}

    std::optional<User> stored; // the session found at start
    QList<User> accounts; // who can sign in, by e-mail
    QList<User> cached; // cacheUser calls
    Script<User> meScript;

    QCoro::Task<std::optional<User>> currentUser() override { co_return stored; }
    // Matches on the address alone; the password and second factor are ignored. With no match the
    // 401 is thrown into the task.
    QCoro::Task<User> login(QString email, QString, std::optional<SecondFactor>) override {
        for (const User &u : accounts)
            if (u.email() == email) co_return u;
        throw ApiException(ApiException::wrongCredentialsMessage(), 401);
    }
    QCoro::Task<void> logout() override { co_return; }
    QCoro::Task<void> cacheUser(User u) override {
        cached.append(u);
        co_return;
    }
    QCoro::Task<User> me() override { return meScript.play(); }
};

class FakeProfileRepository : public ProfileRepository {
public:
    FakeProfileRepository() : ProfileRepository(nullptr) {}

    QStringList calls; // "name(arguments)" in call order
    Script<User> updateScript;
    Script<Done> passwordScript;
    Script<Done> emailScript;
    Script<TwoFactorSetup> setupScript;
    Script<QStringList> enableScript;
    Script<Done> disableScript;
    Script<QList<ActiveSession>> sessionsScript;
    Script<Done> revokeScript;
    Script<Done> revokeOthersScript;

    // The call is logged before the script is played, so the log shows it while its reply is still
    // held back.
    QCoro::Task<User> updateProfile(QString name) override {
        calls << QStringLiteral("updateProfile(%1)").arg(name);
        return updateScript.play();
    }
    QCoro::Task<void> changePassword(QString current, QString next) override {
        calls << QStringLiteral("changePassword(%1,%2)").arg(current, next);
        co_await passwordScript.play();
    }
    QCoro::Task<void> changeEmail(QString current, QString email) override {
        calls << QStringLiteral("changeEmail(%1,%2)").arg(current, email);
        co_await emailScript.play();
    }
    QCoro::Task<TwoFactorSetup> setupTwoFactor() override {
        calls << QStringLiteral("setupTwoFactor()");
        return setupScript.play();
    }
    QCoro::Task<QStringList> enableTwoFactor(QString code) override {
        calls << QStringLiteral("enableTwoFactor(%1)").arg(code);
        return enableScript.play();
    }
    QCoro::Task<void> disableTwoFactor(QString code) override {
        calls << QStringLiteral("disableTwoFactor(%1)").arg(code);
        co_await disableScript.play();
    }
    QCoro::Task<QList<ActiveSession>> sessions() override {
        calls << QStringLiteral("sessions()");
        return sessionsScript.play();
    }
    QCoro::Task<void> revokeSession(QString id) override {
        calls << QStringLiteral("revokeSession(%1)").arg(id);
        co_await revokeScript.play();
    }
    QCoro::Task<void> revokeOtherSessions() override {
        calls << QStringLiteral("revokeOtherSessions()");
        co_await revokeOthersScript.play();
    }
};

// A container with both fakes; the controllers and the AuthController are real.
struct Fixture {
    std::shared_ptr<FakeAuthRepository> auth = std::make_shared<FakeAuthRepository>();
    std::shared_ptr<FakeProfileRepository> profile = std::make_shared<FakeProfileRepository>();
    std::unique_ptr<ProviderContainer> container;

    // signedIn: the session restored at start; none gives the signed-out state.
    explicit Fixture(std::optional<User> signedIn) {
        // Must be set before the first read of the AuthController below, which sets the session
        // restore going.
        auth->stored = std::move(signedIn);
        container = std::make_unique<ProviderContainer>(std::vector<ProviderContainer::Override>{
            ProviderContainer::overrideWith(authRepositoryProvider, std::shared_ptr<AuthRepository>(auth)),
            ProviderContainer::overrideWith(profileRepositoryProvider, std::shared_ptr<ProfileRepository>(profile)),
        });
        AuthController &controller = authController();
        testing_support::waitUntil([&] { return controller.status() != AuthStatus::Unknown; });
    }

    AuthController &authController() { return container->read(authControllerProvider); }

    // The holders as the pages reach them: the signed-in account's; while
    // nobody is signed in, those of an account the test keeps.
    SignedInAccount &holders() {
        if (SignedInAccount *account = container->read(currentAccountProvider).account()) return *account;
        if (!kept) kept = std::make_unique<SignedInAccount>(*container);
        return *kept;
    }

    std::unique_ptr<SignedInAccount> kept; // goes before the container
};

// Runs `task` on the loop without waiting; `finished`/`error` tell how it ended.
template <class T>
struct Running {
    bool finished = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
};

template <class T>
std::shared_ptr<Running<T>> start(QCoro::Task<T> task) {
    auto running = std::make_shared<Running<T>>();
    // The task and the record are passed as parameters because those are kept in the coroutine's
    // frame; captures would die with this temporary lambda at the end of the statement.
    [](QCoro::Task<T> t, std::shared_ptr<Running<T>> r) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                r->result = 0;
            } else {
                r->result = co_await std::move(t);
            }
        } catch (...) {
            r->error = std::current_exception();
        }
        // Set last on both paths, so whoever sees `finished` can already read `error` or `result`.
        r->finished = true;
    }(std::move(task), running);
    return running;
}

} // namespace profile_testing
