/*
 * Converts text between its stored, typed and transmitted forms. The functions keep no shared
 * state and build new strings, so they can be called from several threads at once. Malformed input
 * is not reported as an error: it is kept literally, dropped or replaced by a default, depending
 * on the function.
 */
#include "text_encoding.h"

#include "crypto.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace devserver {

namespace {

std::string formDecode(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // Two more characters must follow the percent sign: "%41" becomes "A", while a cut-off
        // "%4" or a non-hex "%zz" stays as it is.
        if (c == '%' && i + 2 < value.size()) {
            if (auto decoded = crypto::fromHex(value.substr(i + 1, 2))) {
                out += *decoded;
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

std::string isoTime(std::int64_t micros) {
    std::time_t seconds = static_cast<std::time_t>(micros / kSecond);
    std::int64_t fraction = micros % kSecond;
    // Division rounds toward zero, so times before 1970 need a borrow: -1 gives second 0 and
    // fraction -1, which become second -1 and fraction 999999, or 1969-12-31T23:59:59.999999Z.
    if (fraction < 0) {
        fraction += kSecond;
        --seconds;
    }
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(fraction));
    return buffer;
}

std::string trim(std::string_view value) {
    const char *blanks = " \t\r\n\f\v";
    auto first = value.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = value.find_last_not_of(blanks);
    return std::string(value.substr(first, last - first + 1));
}

std::size_t utf8Length(std::string_view value) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
    // once. The input is not checked for validity.
    for (unsigned char c : value)
        if ((c & 0xc0) != 0x80) ++count;
    return count;
}

std::string deviceValue(std::string_view raw) {
    std::string out;
    // Bytes above 0x7e are dropped whether char is signed or not: as negative values they fail the
    // first test, as large ones the second.
    for (char c : raw)
        if (c >= 0x20 && c <= 0x7e) out += c;
    // Trimming follows the filter because dropping characters can leave blanks at the ends.
    out = trim(out);
    if (out.size() > 200) out.resize(200);
    return out.empty() ? "unknown" : out;
}

std::string htmlEscape(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string percentEncode(std::string_view value, std::string_view keep) {
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15 and isalnum() defined for bytes above 127. A
    // slash, 0x2F, becomes "%2F".
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' ||
            keep.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::map<std::string, std::string> parseForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        // Pairs are split before decoding, so an encoded "&" or "=" stays part of the data.
        // "a=1&&b" gives a as "1" and b as empty, and "x=a=b" gives x as "a=b".
        auto pair = body.substr(start, end - start);
        if (!pair.empty()) {
            auto eq = pair.find('=');
            std::string key = formDecode(pair.substr(0, eq));
            std::string value = eq == std::string_view::npos ? "" : formDecode(pair.substr(eq + 1));
            fields.emplace(std::move(key), std::move(value));
        }
        start = end + 1;
    }
    return fields;
}

} // namespace devserver
