#pragma once
// Checks of the fields of one JSON body, answered together as 422.

#include "http_reply.h"

#include <optional>
#include <string>
#include <vector>

namespace devserver {

inline constexpr std::size_t kMaxPasswordBytes = 1024;
inline constexpr std::size_t kMinPasswordLength = 8; // characters
inline constexpr std::size_t kMaxNameBytes = 200;
inline constexpr std::size_t kMaxEmailBytes = 254;

bool isValidEmail(const std::string &email);

class FieldCheck {
public:
    explicit FieldCheck(const json &body) : m_body(body) {}

    // The member as text; records an error when it is absent, null or not text.
    std::optional<std::string> text(const std::string &name, const char *missingMessage);
    // The member as text when present; records an error only for a wrong type.
    std::optional<std::string> optionalText(const std::string &name);
    std::optional<std::string> email(const std::string &name);
    // Passwords are taken as typed, never trimmed.
    std::optional<std::string> newPassword(const std::string &name);
    std::optional<std::string> presentPassword(const std::string &name);
    std::optional<std::string> name(const std::string &field);
    std::optional<std::string> sixDigitCode(const std::string &field);

    void add(const std::string &field, const std::string &message, const std::string &type);
    // Throws the 422 answer when any field was invalid.
    void done() const;

private:
    struct Error {
        std::string field, message, type;
    };
    const json &m_body;
    std::vector<Error> m_errors;
};

} // namespace devserver
