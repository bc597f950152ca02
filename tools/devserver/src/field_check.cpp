/*
 * Validates the fields of a JSON body one by one and gathers the errors instead of stopping at the
 * first. A handler calls a check for each field it needs, then done(), which throws one 422 answer
 * if anything was recorded. Until done() has returned, an empty optional may stand for a recorded
 * error, so values must not be used before it. The checker keeps a reference to the body, which
 * must live as long as the checker does.
 */
#include "field_check.h"

#include "messages.h"
#include "text_encoding.h"

#include <regex>

namespace devserver {

bool isValidEmail(const std::string &email) {
    // \w of std::regex on char is ASCII only, so accented letters fail as the client's check does.
    static const std::regex pattern(R"(^[\w.\-+]+@([\w\-]+\.)+[\w\-]{2,}$)");
    // The size is tested first, so the backtracking regex runs on at most 254 bytes.
    return email.size() <= kMaxEmailBytes && std::regex_match(email, pattern);
}

// An empty string counts as present here; callers that need content test for it themselves.
std::optional<std::string> FieldCheck::text(const std::string &name, const char *missingMessage) {
    auto it = m_body.find(name);
    if (it == m_body.end() || it->is_null()) {
        add(name, missingMessage, "missing");
        return std::nullopt;
    }
    if (!it->is_string()) {
        add(name, text::kNotText, "string_type");
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<std::string> FieldCheck::optionalText(const std::string &name) {
    auto it = m_body.find(name);
    if (it == m_body.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
        add(name, text::kNotText, "string_type");
        return std::nullopt;
    }
    return it->get<std::string>();
}

// Returns the trimmed address, so surrounding blanks are neither judged nor passed on. A value of
// blanks alone is reported as missing, not as invalid.
std::optional<std::string> FieldCheck::email(const std::string &name) {
    auto value = text(name, text::kEmailMissing);
    if (!value) return std::nullopt;
    std::string trimmed = trim(*value);
    if (trimmed.empty()) {
        add(name, text::kEmailMissing, "missing");
        return std::nullopt;
    }
    if (!isValidEmail(trimmed)) {
        add(name, text::kEmailInvalid, "value_error.email");
        return std::nullopt;
    }
    return trimmed;
}

// The lower limit counts characters and the upper one bytes. "árvíztűr" has 8 characters in 11
// bytes, so it is just long enough.
std::optional<std::string> FieldCheck::newPassword(const std::string &name) {
    auto value = text(name, text::kPasswordMissing);
    if (!value) return std::nullopt;
    if (value->empty()) {
        add(name, text::kPasswordMissing, "missing");
        return std::nullopt;
    }
    if (utf8Length(*value) < kMinPasswordLength) {
        add(name, text::kPasswordShort, "value_error.min_length");
        return std::nullopt;
    }
    if (value->size() > kMaxPasswordBytes) {
        add(name, text::kPasswordLong, "value_error.max_length");
        return std::nullopt;
    }
    return value;
}

// Has no minimum length, unlike newPassword: a short password passes here and is left for the
// caller to compare.
std::optional<std::string> FieldCheck::presentPassword(const std::string &name) {
    auto value = text(name, text::kPasswordMissing);
    if (!value) return std::nullopt;
    if (value->empty()) {
        add(name, text::kPasswordMissing, "missing");
        return std::nullopt;
    }
    if (value->size() > kMaxPasswordBytes) {
        add(name, text::kPasswordLong, "value_error.max_length");
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> FieldCheck::name(const std::string &field) {
    auto value = text(field, text::kNameMissing);
    if (!value) return std::nullopt;
    std::string trimmed = trim(*value);
    if (trimmed.empty()) {
        add(field, text::kNameMissing, "missing");
        return std::nullopt;
    }
    if (trimmed.size() > kMaxNameBytes) {
        add(field, text::kNameLong, "value_error.max_length");
        return std::nullopt;
    }
    return trimmed;
}

// The code must arrive as text, which keeps leading zeros: " 012345 " gives "012345", while the
// JSON number 123456 is refused as not text.
std::optional<std::string> FieldCheck::sixDigitCode(const std::string &field) {
    auto value = text(field, text::kCodeFormat);
    if (!value) return std::nullopt;
    std::string trimmed = trim(*value);
    bool digits = trimmed.size() == 6 && trimmed.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
        add(field, text::kCodeFormat, "value_error.code");
        return std::nullopt;
    }
    return trimmed;
}

void FieldCheck::add(const std::string &field, const std::string &message, const std::string &type) {
    m_errors.push_back({field, message, type});
}

void FieldCheck::done() const {
    if (m_errors.empty()) return;
    json detail = json::array();
    json fields = json::object();
    for (const auto &e : m_errors) {
        detail.push_back({{"loc", {"body", e.field}}, {"msg", e.message}, {"type", e.type}});
        // detail lists all errors in the order recorded, while errors keeps one message per field,
        // the first one recorded.
        if (!fields.contains(e.field)) fields[e.field] = e.message;
    }
    throw HttpError{422, {{"detail", detail}, {"errors", fields}}, {}};
}

} // namespace devserver
