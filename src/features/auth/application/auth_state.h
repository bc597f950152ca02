#pragma once

#include "features/auth/data/models/user.h"

#include <QObject>

#include <optional>

// The enum lives in a Qt namespace so that QML can use its names
// (declared to QML in features/auth/presentation/auth_qml_types.h).
namespace AuthStatusNs {
Q_NAMESPACE
enum class AuthStatus { Unknown, Authenticated, Unauthenticated };
Q_ENUM_NS(AuthStatus)
} // namespace AuthStatusNs

using AuthStatusNs::AuthStatus;

// Who is signed in. A value: every change replaces the whole state. The user is
// present only with Authenticated.
struct AuthState {
    AuthStatus status = AuthStatus::Unknown;
    std::optional<User> user;

    static const AuthState &unknown() {
        static const AuthState state{AuthStatus::Unknown, std::nullopt};
        return state;
    }
    static const AuthState &signedOut() {
        static const AuthState state{AuthStatus::Unauthenticated, std::nullopt};
        return state;
    }
    static AuthState authenticated(User user) { return AuthState{AuthStatus::Authenticated, std::move(user)}; }

    bool operator==(const AuthState &other) const = default;
};
