// The hand-written scanner the SAX reader replaced, kept for one benchmark run.
#include "hand_sessions_reader.h"

#include "core/network/api_client.h"
#include "core/utils/json_keys.h"
#include "features/profile/data/profile_repository.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <cstring>
#include <string>
#include <vector>

using nlohmann::ordered_json;

namespace {

// The members a session is read from, in the order the tolerant reader asks
// for them within each group.
enum Field : int {
    LastSeen, LastActive, UpdatedAt,
    Current, IsCurrent,
    Id, SessionId,
    Device, Model, DeviceName, UserAgent,
    Platform, Os,
    IpAddress, Ip,
    FieldCount,
    NoField = -1
};

constexpr std::string_view kFieldNames[FieldCount] = {
    "last_seen", "last_active", "updated_at", "current", "is_current", "id", "session_id", "device",
    "model", "device_name", "user_agent", "platform", "os", "ip_address", "ip"};

const char *fieldName(Field field) { return kFieldNames[field].data(); }

Field fieldOf(std::string_view key) {
    for (int f = 0; f < FieldCount; ++f)
        if (key == kFieldNames[f]) return Field(f);
    return NoField;
}

// Bytes that stand for themselves inside a text.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[std::size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

// A member's value as it stands in the text. Null counts as absent, like in
// the tolerant reader; a repeated member replaces the earlier one, as in the
// parsed document.
struct Value {
    enum Kind : std::uint8_t { Absent, Text, EscapedText, Other };
    Kind kind = Absent;
    // Text: the characters between the quotes; otherwise the whole value.
    std::string_view raw;
};

// An integer of up to 18 digits: what the parser keeps as a signed (negative)
// or unsigned number, and writes back digit for digit (only "-0" becomes "0").
bool shortInteger(const Value &value) {
    const std::string_view raw = value.raw;
    if (value.kind != Value::Other || raw.empty() || raw.size() > 19) return false;
    const std::size_t from = raw.front() == '-' ? 1 : 0;
    if (raw.size() - from < 1 || raw.size() - from > 18) return false;
    for (std::size_t i = from; i < raw.size(); ++i)
        if (raw[i] < '0' || raw[i] > '9') return false;
    return raw != "-0";
}

ordered_json integerOf(std::string_view raw) {
    std::int64_t magnitude = 0;
    for (const char c : raw.substr(raw.front() == '-' ? 1 : 0)) magnitude = magnitude * 10 + (c - '0');
    if (raw.front() == '-') return ordered_json(-magnitude);
    return ordered_json(std::uint64_t(magnitude));
}

// The value as the parser would have made it. For the values that are neither
// plain texts nor short integers, which then read exactly as in the document.
ordered_json document(const Value &value) {
    if (shortInteger(value)) return integerOf(value.raw);
    return ordered_json::parse(value.raw.data(), value.raw.data() + value.raw.size());
}

QString textForm(const Value &value) {
    if (value.kind == Value::Text) return QString::fromUtf8(value.raw.data(), qsizetype(value.raw.size()));
    if (shortInteger(value)) return QString::fromLatin1(value.raw.data(), qsizetype(value.raw.size()));
    return json_keys::textForm(document(value));
}

std::optional<ActiveSession::TimePoint> dateOf(const Value &value) {
    try {
        if (value.kind == Value::Text) return User::parseDate(ordered_json(std::string(value.raw)));
        return User::parseDate(document(value));
    } catch (const JsonTypeError &) {
        // A date beyond the representable range is as unreadable as garbage.
        return std::nullopt;
    }
}

// One list the answer may name: the bare array, `sessions` or `items`.
struct Candidate {
    enum State : std::uint8_t { Absent, List, NotAList };
    State state = Absent;
    QList<ActiveSession> sessions;
    // The first session that makes the whole list fail.
    std::optional<JsonTypeError> error;
};

// One pass over the bytes that checks them as the JSON parser does (the same
// texts are refused: a NUL byte between tokens ends the text, a byte-order
// mark may lead, numbers beyond a double are refused) and reads the sessions
// on the way. Nesting of values nobody reads is followed on a stack, not by
// recursion, so depth costs no stack.
class Reader {
public:
    explicit Reader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    // False when the text is not one JSON value.
    bool run() {
        if (m_p != m_end && byte(0) == 0xEF) {
            if (m_end - m_p < 3 || byte(1) != 0xBB || byte(2) != 0xBF) return false;
            m_p += 3;
        }
        bool ok = false;
        switch (next()) {
        case '[':
            m_bareList = true;
            m_top.state = Candidate::List;
            ok = list(m_top);
            break;
        case '{':
            ok = topObject();
            break;
        default:
            ok = skip();
            break;
        }
        return ok && next() == '\0';
    }

    QList<ActiveSession> result() {
        Candidate *chosen = nullptr;
        const char *member = "sessions";
        if (m_bareList) {
            chosen = &m_top;
        } else if (m_sessions.state != Candidate::Absent) {
            chosen = &m_sessions;
        } else if (m_items.state != Candidate::Absent) {
            chosen = &m_items;
            member = "items";
        }
        if (!chosen) return {};
        if (chosen->state == Candidate::NotAList) throw ProfileRepository::listTypeError(member);
        if (chosen->error) throw *chosen->error;
        return std::move(chosen->sessions);
    }

private:
    unsigned char byte(std::ptrdiff_t at) const { return static_cast<unsigned char>(m_p[at]); }

    // The first byte of the next token; '\0' at the end (the parser also ends
    // the text at a NUL byte between tokens).
    char next() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')) ++m_p;
        return m_p == m_end ? '\0' : *m_p;
    }

    bool literal(std::string_view word) {
        if (std::size_t(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0) return false;
        m_p += word.size();
        return true;
    }

    int hexDigit() {
        if (m_p == m_end) return -1;
        const char c = *m_p++;
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    int codeUnit() {
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit();
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        return value;
    }

    // At a backslash inside a text.
    bool escape() {
        ++m_p;
        if (m_p == m_end) return false;
        switch (*m_p++) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            return true;
        case 'u': {
            const int unit = codeUnit();
            if (unit < 0) return false;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') return false;
                m_p += 2;
                const int low = codeUnit();
                return low >= 0xDC00 && low <= 0xDFFF;
            }
            return unit < 0xDC00 || unit > 0xDFFF;
        }
        default:
            return false;
        }
    }

    // At a byte of 0x80 or more inside a text: one well-formed UTF-8 sequence.
    bool utf8() {
        const auto in = [this](std::ptrdiff_t at, unsigned char low, unsigned char high) {
            return m_end - m_p > at && byte(at) >= low && byte(at) <= high;
        };
        const unsigned char lead = byte(0);
        int length = 0;
        bool ok = false;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            ok = in(1, 0x80, 0xBF);
        } else if (lead == 0xE0) {
            length = 3;
            ok = in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF);
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            length = 3;
            ok = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF);
        } else if (lead == 0xED) {
            length = 3;
            ok = in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF);
        } else if (lead == 0xF0) {
            length = 4;
            ok = in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF);
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = 4;
            ok = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF);
        } else if (lead == 0xF4) {
            length = 4;
            ok = in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF);
        }
        if (!ok) return false;
        m_p += length;
        return true;
    }

    // At an opening quote. `inner` gets the characters between the quotes.
    bool string(std::string_view &inner, bool &escaped) {
        const char *begin = ++m_p;
        escaped = false;
        for (;;) {
            while (m_p != m_end && kPlainByte[byte(0)]) ++m_p;
            if (m_p == m_end) return false;
            const unsigned char c = byte(0);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c == '\\') {
                escaped = true;
                if (!escape()) return false;
            } else if (c < 0x80) {
                ++m_p;
            } else if (!utf8()) {
                return false;
            }
        }
        inner = std::string_view(begin, std::size_t(m_p - begin));
        ++m_p;
        return true;
    }

    bool digit() const { return m_p != m_end && *m_p >= '0' && *m_p <= '9'; }

    bool number() {
        const char *begin = m_p;
        bool integer = true;
        if (*m_p == '-') ++m_p;
        if (!digit()) return false;
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (digit()) ++m_p;
        }
        if (m_p != m_end && *m_p == '.') {
            integer = false;
            ++m_p;
            if (!digit()) return false;
            while (digit()) ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            integer = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            if (!digit()) return false;
            while (digit()) ++m_p;
        }
        // Up to 18 digits always fit the parser's integers; for anything else
        // ask the parser, which refuses a number beyond the range of a double.
        const std::ptrdiff_t digits = (m_p - begin) - (*begin == '-' ? 1 : 0);
        if (integer && digits <= 18) return true;
        return !ordered_json::parse(begin, m_p, nullptr, false).is_discarded();
    }

    bool scalar() {
        std::string_view ignored;
        bool escaped = false;
        switch (next()) {
        case '"': return string(ignored, escaped);
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        case '-': case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            return number();
        default:
            return false;
        }
    }

    // A member's name and its colon, when nobody reads the name.
    bool skippedName() {
        std::string_view ignored;
        bool escaped = false;
        if (next() != '"' || !string(ignored, escaped)) return false;
        if (next() != ':') return false;
        ++m_p;
        return true;
    }

    // A member's name and its colon; `name` gets the name's text.
    bool memberName(std::string_view &name, std::string &decoded) {
        if (next() != '"') return false;
        const char *open = m_p;
        bool escaped = false;
        if (!string(name, escaped)) return false;
        if (escaped) {
            decoded = ordered_json::parse(open, m_p).get<std::string>();
            name = decoded;
        }
        if (next() != ':') return false;
        ++m_p;
        return true;
    }

    // One value of any shape, checked and passed over.
    bool skip() {
        const std::size_t base = m_open.size();
        for (;;) {
            switch (next()) {
            case '{':
                ++m_p;
                if (next() == '}') {
                    ++m_p;
                    break;
                }
                m_open.push_back('}');
                if (!skippedName()) return false;
                continue;
            case '[':
                ++m_p;
                if (next() == ']') {
                    ++m_p;
                    break;
                }
                m_open.push_back(']');
                continue;
            default:
                if (!scalar()) return false;
                break;
            }
            // After a value: close what ends here, or go on to the next one.
            for (;;) {
                if (m_open.size() == base) return true;
                const char close = m_open.back();
                const char c = next();
                if (c == close) {
                    ++m_p;
                    m_open.pop_back();
                    continue;
                }
                if (c != ',') return false;
                ++m_p;
                if (close == '}' && !skippedName()) return false;
                break;
            }
        }
    }

    // Members of an object, `member` called for each name with the reader at
    // its value.
    template <class Member>
    bool object(Member member) {
        ++m_p;
        if (next() == '}') {
            ++m_p;
            return true;
        }
        std::string decoded;
        for (;;) {
            std::string_view name;
            if (!memberName(name, decoded)) return false;
            if (!member(name)) return false;
            const char c = next();
            if (c == '}') break;
            if (c != ',') return false;
            ++m_p;
        }
        ++m_p;
        return true;
    }

    bool topObject() {
        return object([this](std::string_view name) {
            if (name == "sessions") return member(m_sessions);
            if (name == "items") return member(m_items);
            return skip();
        });
    }

    bool member(Candidate &candidate) {
        candidate = Candidate();
        switch (next()) {
        case '[':
            candidate.state = Candidate::List;
            return list(candidate);
        case 'n':
            return literal("null");
        default:
            candidate.state = Candidate::NotAList;
            return skip();
        }
    }

    bool list(Candidate &candidate) {
        ++m_p;
        if (next() == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            if (!(next() == '{' ? session(candidate) : skip())) return false;
            const char c = next();
            if (c == ']') break;
            if (c != ',') return false;
            ++m_p;
        }
        ++m_p;
        return true;
    }

    bool fieldValue(Value &value) {
        const char *begin = m_p;
        switch (next()) {
        case '"': {
            begin = m_p;
            std::string_view inner;
            bool escaped = false;
            if (!string(inner, escaped)) return false;
            value = escaped ? Value{Value::EscapedText, std::string_view(begin, std::size_t(m_p - begin))}
                            : Value{Value::Text, inner};
            return true;
        }
        case 'n':
            value = Value();
            return literal("null");
        default:
            begin = m_p;
            if (!skip()) return false;
            value = Value{Value::Other, std::string_view(begin, std::size_t(m_p - begin))};
            return true;
        }
    }

    bool session(Candidate &candidate) {
        std::array<Value, FieldCount> fields{};
        const bool ok = object([&](std::string_view name) {
            const Field field = fieldOf(name);
            return field == NoField ? skip() : fieldValue(fields[field]);
        });
        if (ok && !candidate.error) add(candidate, fields);
        return ok;
    }

    static void add(Candidate &candidate, const std::array<Value, FieldCount> &fields) {
        const auto first = [&fields](std::initializer_list<Field> group) -> const Value * {
            for (const Field f : group)
                if (fields[f].kind != Value::Absent) return &fields[f];
            return nullptr;
        };
        const auto text = [&](std::initializer_list<Field> group, const QString &fallback) {
            const Value *value = first(group);
            return value ? textForm(*value) : fallback;
        };

        std::optional<ActiveSession::TimePoint> lastSeen;
        if (const Value *date = first({LastSeen, LastActive, UpdatedAt})) lastSeen = dateOf(*date);

        bool current = false;
        for (const Field f : {Current, IsCurrent}) {
            const Value &flag = fields[f];
            if (flag.kind == Value::Absent) continue;
            if (flag.kind != Value::Other || (flag.raw != "true" && flag.raw != "false")) {
                candidate.error = JsonTypeError(std::string("A munkamenet \"") + fieldName(f) + "\" mezője nem logikai érték.");
                return;
            }
            current = flag.raw == "true";
            break;
        }

        candidate.sessions.append(ActiveSession(text({Id, SessionId}, QString()),
                                                text({Device, Model, DeviceName, UserAgent}, ActiveSession::unknownDevice()),
                                                text({Platform, Os}, QStringLiteral("unknown")).toLower(),
                                                text({IpAddress, Ip}, ActiveSession::unknownAddress()), lastSeen,
                                                current));
    }

    const char *m_p;
    const char *m_end;
    std::vector<char> m_open; // closing brackets of the values being passed over
    bool m_bareList = false;
    Candidate m_top;
    Candidate m_sessions;
    Candidate m_items;
};

} // namespace

namespace hand_sessions_reader {

std::optional<QList<ActiveSession>> read(std::string_view text) {
    Reader reader(text);
    if (!reader.run()) return std::nullopt;
    return reader.result();
}

} // namespace hand_sessions_reader
