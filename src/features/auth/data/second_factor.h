#pragma once

#include <QString>

#include <utility>

// The second step of a sign-in to an account with two-factor authentication:
// a code of the authenticator app, or one of the account's one-time recovery
// codes. Sent as the last member of the sign-in body.
struct SecondFactor {
    enum class Kind { OtpCode, RecoveryCode };

    static SecondFactor otpCode(QString code) { return {Kind::OtpCode, std::move(code)}; }
    static SecondFactor recoveryCode(QString code) { return {Kind::RecoveryCode, std::move(code)}; }

    // "otp_code" or "recovery_code".
    const char *member() const { return kind == Kind::OtpCode ? "otp_code" : "recovery_code"; }

    Kind kind = Kind::OtpCode;
    QString code;
};
