#pragma once

#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

// What an authenticator app needs to join the account: the secret for manual
// entry and the otpauth URI behind the QR code. Both may be empty.
class TwoFactorSetup {
public:
    TwoFactorSetup() = default;
    TwoFactorSetup(QString secret, QString otpauthUri)
        : m_secret(std::move(secret)), m_otpauthUri(std::move(otpauthUri)) {}

    const QString &secret() const { return m_secret; }
    const QString &otpauthUri() const { return m_otpauthUri; }

    // secret: `secret` or `key`; otpauthUri: `otpauth_uri`, `otpauthUri` or `uri`.
    // Null counts as absent; missing fields are empty. Never throws.
    static TwoFactorSetup fromJson(const nlohmann::ordered_json &object);

    bool operator==(const TwoFactorSetup &other) const = default;

private:
    QString m_secret;
    QString m_otpauthUri;
};

Q_DECLARE_METATYPE(TwoFactorSetup)
