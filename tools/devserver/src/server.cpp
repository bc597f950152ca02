/*
 * Serves the account API of the client over HTTP: registration, login, sessions, two-factor codes
 * and the pages opened from e-mailed links. Impl::routes ties paths to handlers; the JSON ones
 * return a Reply or throw HttpError, and wrap() writes either as the answer. Login stores a
 * session row and signs a token that names it, and authenticate() later checks both. Handlers run
 * on ConnectionThreads workers and share one database, so Impl methods ending in Locked expect the
 * caller to hold its lock, while authenticate() and requirePresentPassword() take it themselves.
 * Call bind() before listen(), or start() for both.
 */
#include "server.h"

#include "crypto.h"
#include "database.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <system_error>
#include <map>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <regex>
#include <vector>

namespace devserver {

using json = nlohmann::ordered_json;

namespace {

// The clock and the time columns count microseconds, while token claims and one-time codes work in
// whole seconds; this factor converts between them.
constexpr std::int64_t kSecond = 1'000'000;
// Works with kMaxFailures: once ten attempts for an address lie within the last 15 minutes, the
// next one is answered with 429.
constexpr std::int64_t kFailureWindow = 15 * 60 * kSecond;
constexpr int kMaxFailures = 10;
constexpr std::int64_t kConfirmLinkLifetime = 24 * 3600 * kSecond;
constexpr std::int64_t kResetLinkLifetime = 3600 * kSecond;
constexpr int kRecoveryCodeCount = 10;
// The upper limits count bytes, whereas the minimum password length counts characters.
constexpr std::size_t kMaxPasswordBytes = 1024;
constexpr std::size_t kMaxNameBytes = 200;
constexpr std::size_t kMaxEmailBytes = 254;
// Both the size of a generated key and the least that a configured one may have.
constexpr std::size_t kSigningKeyBytes = 32;

namespace text {
// Used for an unknown address and for a wrong password alike, so the answer does not tell which it
// was.
constexpr const char *kBadCredentials = "Hibás email vagy jelszó.";
constexpr const char *kNotConfirmed =
    "Az email címed még nincs megerősítve. Nyisd meg a megerősítő levélben kapott linket.";
constexpr const char *kTwoFactorRequired =
    "Add meg a hitelesítő alkalmazásban látható 6 jegyű kódot vagy egy tartalék kódot.";
constexpr const char *kTwoFactorInvalid = "Érvénytelen hitelesítő kód.";
constexpr const char *kTooManyAttempts =
    "Túl sok sikertelen bejelentkezési kísérlet. Próbáld újra később.";
constexpr const char *kMissingToken = "Hiányzó hozzáférési token. Jelentkezz be.";
constexpr const char *kInvalidToken = "A munkamenet lejárt vagy érvénytelen. Jelentkezz be újra.";
constexpr const char *kNotJson = "A kérés törzse nem érvényes JSON.";
constexpr const char *kNotObject = "A kérés törzsének JSON objektumnak kell lennie.";
constexpr const char *kNotFound = "A kért erőforrás nem található.";
constexpr const char *kTooLarge = "A kérés törzse túl nagy.";
constexpr const char *kBadRequest = "Hibás kérés.";
constexpr const char *kServerError = "Belső szerverhiba.";
constexpr const char *kEmailTaken = "Ezzel az email címmel már regisztráltak.";
constexpr const char *kEmailTakenField = "Ez az email cím már foglalt.";
constexpr const char *kRequired = "Ez a mező kötelező.";
constexpr const char *kNotText = "Szöveges értéket vártunk.";
constexpr const char *kEmailMissing = "Add meg az email címed.";
constexpr const char *kEmailInvalid = "Érvénytelen email cím.";
constexpr const char *kPasswordMissing = "Add meg a jelszót.";
constexpr const char *kPasswordShort = "Legalább 8 karakter szükséges.";
constexpr const char *kPasswordLong = "A jelszó legfeljebb 1024 bájt lehet.";
constexpr const char *kNameMissing = "A név kötelező.";
constexpr const char *kNameLong = "A név legfeljebb 200 bájt lehet.";
constexpr const char *kCodeFormat = "A kód 6 számjegyből áll.";
constexpr const char *kCurrentPasswordWrong = "A jelenlegi jelszó hibás.";
constexpr const char *kPasswordChanged = "A jelszavad megváltozott.";
constexpr const char *kSameEmail = "Ez már a jelenlegi email címed.";
constexpr const char *kEmailChangeSent =
    "Elküldtük a megerősítő linket az új email címre. A cím a megerősítés után változik meg.";
constexpr const char *kRegistered =
    "Sikeres regisztráció. Elküldtük a megerősítő linket az email címedre.";
// Worded to be true whether or not the account exists, because forgotPassword gives this answer in
// both cases.
constexpr const char *kResetSent =
    "Ha létezik fiók ezzel az email címmel, elküldtük rá a jelszó-visszaállító linket.";
constexpr const char *kTwoFactorAlreadyOn = "A kétlépcsős hitelesítés már be van kapcsolva.";
constexpr const char *kTwoFactorOff = "A kétlépcsős hitelesítés nincs bekapcsolva.";
constexpr const char *kNoPendingSetup = "Előbb kérj új beállítási kulcsot.";
constexpr const char *kCodeWrong = "Érvénytelen kód.";
constexpr const char *kTwoFactorEnabled = "A kétlépcsős hitelesítés bekapcsolva.";
constexpr const char *kTwoFactorDisabled = "A kétlépcsős hitelesítés kikapcsolva.";
constexpr const char *kSessionNotFound = "A munkamenet nem található.";
constexpr const char *kSessionRevoked = "Munkamenet kijelentkeztetve.";
constexpr const char *kOthersRevoked = "Minden más munkamenet kijelentkeztetve.";
constexpr const char *kLoopbackOnly = "Ez a végpont csak a helyi gépről érhető el.";
}  // namespace text

// Thrown by handlers; turned into a JSON answer by the route wrapper.
struct HttpError {
  int status;
  json body;
  // Seconds for the Retry-After header; empty means the header is not sent.
  std::string retryAfter;
};

// Throws the usual error body. Members of extra are merged in after detail, so passing an errors
// object gives {"detail": ..., "errors": {...}}; an extra member called detail would replace the
// message.
[[noreturn]] void raise(int status, const std::string &detail, json extra = json::object()) {
  json body = {{"detail", detail}};
  for (auto &[key, value] : extra.items()) body[key] = value;
  throw HttpError{status, std::move(body), {}};
}

struct Reply {
  int status = 200;
  json body;
};

// Invalid UTF-8 is written as the replacement character. The default handler would throw instead,
// turning one bad byte into a failed answer.
std::string dumpJson(const json &value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void writeJson(httplib::Response &res, int status, const json &body) {
  res.status = status;
  res.set_content(dumpJson(body), "application/json; charset=utf-8");
}

// Formats microseconds since 1970 as UTC: 1,500,000 becomes 1970-01-01T00:00:01.500000Z.
std::string isoTime(std::int64_t micros) {
  std::time_t seconds = static_cast<std::time_t>(micros / kSecond);
  std::int64_t fraction = micros % kSecond;
  // Division truncates toward zero, so times before 1970 leave a negative remainder. For -1 the
  // quotient is 0 and the remainder -1, which this turns into second -1 and fraction 999999.
  if (fraction < 0) {
    fraction += kSecond;
    --seconds;
  }
  std::tm tm{};
  // The _r form fills a local struct; plain gmtime shares one buffer among the connection threads.
  gmtime_r(&seconds, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<long long>(fraction));
  return buffer;
}

// Strips ASCII blanks only, so a non-breaking space stays. Text made of blanks alone becomes
// empty, which callers treat as missing.
std::string trim(std::string_view value) {
  const char *blanks = " \t\r\n\f\v";
  auto first = value.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  auto last = value.find_last_not_of(blanks);
  return std::string(value.substr(first, last - first + 1));
}

// Counts code points by skipping continuation bytes, those of the form 10xxxxxx. "jelszó" is 7
// bytes long and counts as 6.
std::size_t utf8Length(std::string_view value) {
  std::size_t count = 0;
  for (unsigned char c : value)
    if ((c & 0xc0) != 0x80) ++count;
  return count;
}

// The domain needs a dot and at least two characters after the last one, so b.hu passes while b
// and b.c fail. The length is tested first, which keeps longer text away from the regex matcher.
bool isValidEmail(const std::string &email) {
  // \w of std::regex on char is ASCII only, so accented letters fail as the client's check does.
  static const std::regex pattern(R"(^[\w.\-+]+@([\w\-]+\.)+[\w\-]{2,}$)");
  return email.size() <= kMaxEmailBytes && std::regex_match(email, pattern);
}

// Device values end up in the sessions list: printable ASCII only, bounded.
std::string deviceValue(std::string_view raw) {
  // Filtering drops both bytes of an accented letter, so "Kész" becomes "Ksz". As only ASCII is
  // left, cutting at 200 bytes cannot split a character. If nothing remains, the value is
  // "unknown", a word that createSessionLocked and sessions() test for.
  std::string out;
  for (char c : raw)
    if (c >= 0x20 && c <= 0x7e) out += c;
  out = trim(out);
  if (out.size() > 200) out.resize(200);
  return out.empty() ? "unknown" : out;
}

// Quotes are escaped too, because resetForm places the result inside a double-quoted attribute.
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

// Encodes all but the unreserved characters and those listed in keep, byte by byte: a space
// becomes %20 and "ő" becomes %C5%91. The loop variable is unsigned because std::isalnum is
// undefined for negative values and the shift must yield an index from 0 to 15.
std::string percentEncode(std::string_view value, std::string_view keep = "") {
  static const char *hex = "0123456789ABCDEF";
  std::string out;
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

// Undoes form encoding: "a%26b+c" becomes "a&b c". A percent sign without two characters after it,
// or whose two characters do not decode, is kept as it stands.
std::string formDecode(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '+') {
      out += ' ';
      continue;
    }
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

// Splits at & and = before decoding, so encoded ones stay part of their value. "a=1&b" gives a as
// "1" and b as an empty string. When a name is repeated, emplace keeps the first value.
std::map<std::string, std::string> parseForm(std::string_view body) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  // At start == size the last piece is empty and is skipped; start then becomes size + 1, which
  // ends the loop. This also covers an empty body.
  while (start <= body.size()) {
    auto end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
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

// Collects invalid fields of one body and answers them together as 422.
class FieldCheck {
 public:
  // A getter that finds a bad field records it and returns nullopt, so a handler can read all its
  // fields first, call done(), and only then dereference the required ones.
  explicit FieldCheck(const json &body) : body_(body) {}

  // The member as text; records an error when it is absent, null or not text.
  std::optional<std::string> text(const std::string &name, const char *missingMessage) {
    auto it = body_.find(name);
    if (it == body_.end() || it->is_null()) {
      add(name, missingMessage, "missing");
      return std::nullopt;
    }
    if (!it->is_string()) {
      add(name, text::kNotText, "string_type");
      return std::nullopt;
    }
    return it->get<std::string>();
  }

  // The member as text when present; records an error only for a wrong type.
  std::optional<std::string> optionalText(const std::string &name) {
    auto it = body_.find(name);
    if (it == body_.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
      add(name, text::kNotText, "string_type");
      return std::nullopt;
    }
    return it->get<std::string>();
  }

  // Returns the address trimmed; a blank one is reported as missing rather than as badly formed.
  std::optional<std::string> email(const std::string &name) {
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

  // Passwords are taken as typed, never trimmed.
  std::optional<std::string> newPassword(const std::string &name) {
    auto value = text(name, text::kPasswordMissing);
    if (!value) return std::nullopt;
    if (value->empty()) {
      add(name, text::kPasswordMissing, "missing");
      return std::nullopt;
    }
    // Eight letters such as "ő" are 16 bytes but 8 characters, and pass. The upper limit below
    // counts bytes, so at most 512 of them fit.
    if (utf8Length(*value) < 8) {
      add(name, text::kPasswordShort, "value_error.min_length");
      return std::nullopt;
    }
    if (value->size() > kMaxPasswordBytes) {
      add(name, text::kPasswordLong, "value_error.max_length");
      return std::nullopt;
    }
    return value;
  }

  // For a password that already exists. It has no minimum length, since a short one simply fails
  // the comparison with the hash.
  std::optional<std::string> presentPassword(const std::string &name) {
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

  std::optional<std::string> name(const std::string &field) {
    auto value = text(field, text::kNameMissing);
    if (!value) return std::nullopt;
    std::string trimmed = trim(*value);
    if (trimmed.empty()) {
      add(field, text::kNameMissing, "missing");
      return std::nullopt;
    }
    // Measured in bytes after trimming: 100 two-byte letters just fit.
    if (trimmed.size() > kMaxNameBytes) {
      add(field, text::kNameLong, "value_error.max_length");
      return std::nullopt;
    }
    return trimmed;
  }

  // Accepts " 123456 " as "123456". A JSON number is refused, as text() wants a string, so a code
  // with leading zeros keeps them.
  std::optional<std::string> sixDigitCode(const std::string &field) {
    auto value = text(field, text::kCodeFormat);
    if (!value) return std::nullopt;
    std::string trimmed = trim(*value);
    bool digits = trimmed.size() == 6 &&
                  trimmed.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
      add(field, text::kCodeFormat, "value_error.code");
      return std::nullopt;
    }
    return trimmed;
  }

  // Records an error without throwing. login() calls it directly for an address made of blanks.
  void add(const std::string &field, const std::string &message, const std::string &type) {
    errors_.push_back({field, message, type});
  }

  // Throws the 422 answer when any field was invalid.
  void done() const {
    if (errors_.empty()) return;
    json detail = json::array();
    json fields = json::object();
    // Reports the errors in two shapes: detail lists each one with a loc such as ["body",
    // "email"], and errors maps a field name to its first message.
    for (const auto &e : errors_) {
      detail.push_back({{"loc", {"body", e.field}}, {"msg", e.message}, {"type", e.type}});
      if (!fields.contains(e.field)) fields[e.field] = e.message;
    }
    throw HttpError{422, {{"detail", detail}, {"errors", fields}}, {}};
  }

 private:
  struct Error {
    std::string field, message, type;
  };
  // Kept by reference, so the parsed body must outlive the check.
  const json &body_;
  std::vector<Error> errors_;
};

// One thread per connection, at most `limit` at once, started when a connection
// arrives. A fixed pool is held up by a few clients that send slowly (each byte
// inside the read time-out) or keep idle connections: everyone else then waits.
// Past the limit, connections wait for a free thread.
class ConnectionThreads;

// Where the server finds its connection threads while it listens (the library
// makes and destroys them inside listen()).
struct ConnectionThreadsSlot {
  std::mutex mutex;
  // Null while the server is not listening. Read and written under the slot's mutex.
  ConnectionThreads *current = nullptr;
};

class ConnectionThreads : public httplib::TaskQueue {
 public:
  ConnectionThreads(std::size_t limit, std::shared_ptr<ConnectionThreadsSlot> slot)
      : limit_(limit), slot_(std::move(slot)) {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    // Publishes this object so that DevServer::waitUntilIdle can find it.
    slot_->current = this;
  }
  ~ConnectionThreads() override {
    {
      // Taking the slot's lock waits for a DevServer::waitUntilIdle that is still using this
      // object. Once current is cleared no new call can reach it, and the threads can be wound up.
      std::lock_guard<std::mutex> lock(slot_->mutex);
      if (slot_->current == this) slot_->current = nullptr;
    }
    shutdown();
  }

  // Queues the connection and starts a worker for it while fewer than limit_ run. Finished threads
  // are joined first, so their entries do not pile up between connections.
  void enqueue(std::function<void()> task) override {
    std::unique_lock<std::mutex> lock(mutex_);
    reapLocked();
    pending_.push_back(std::move(task));
    // At the limit the task just stays queued; a running worker picks it up, as work() does not
    // end while anything is pending.
    if (running_ >= limit_) return;
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
      // The new thread first waits for mutex_, which is held here, so running_ is raised before
      // the worker can lower it.
      threads_.push_back({std::thread([this, done] { work(*done); }), done});
      ++running_;
    } catch (const std::system_error &) {
      // No thread to be had: a running worker takes the connection later; with
      // none running it is served here rather than left waiting (or the accept
      // loop ending on the exception).
      if (running_ > 0) return;
      // The last entry is the task pushed above. The lock is dropped before running it because
      // serving a connection can take long.
      auto now = std::move(pending_.back());
      pending_.pop_back();
      lock.unlock();
      now();
    }
  }

  void shutdown() override { waitUntilIdle(); }

  // Returns once no connection is being served and every thread that served
  // one has ended: joined, so its thread-exit clean-up (OpenSSL's per-thread
  // error state, for one) has run as well.
  void waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Workers leave only when pending_ is empty, so running_ == 0 also means that nothing is
    // queued.
    idle_.wait(lock, [this] { return running_ == 0; });
    reapLocked();
  }

 private:
  // Body of a worker thread: serves queued connections until none is left, then marks itself
  // finished. The lock is released around each task so that others can enqueue and serve
  // meanwhile.
  void work(std::atomic<bool> &done) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!pending_.empty()) {
      auto task = std::move(pending_.front());
      pending_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
    // These last steps happen under the lock, so whoever sees the flag set or running_ at zero
    // knows that this worker will not need mutex_ again.
    --running_;
    done = true;
    idle_.notify_all();
  }

  // Joins the threads that have finished their work.
  void reapLocked() {
    for (auto it = threads_.begin(); it != threads_.end();) {
      // The flag is read with mutex_ held, so a worker that has set it has already released the
      // mutex. That is why joining here, still under the lock, cannot deadlock.
      if (*it->second) {
        it->first.join();
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
  }

  const std::size_t limit_;
  const std::shared_ptr<ConnectionThreadsSlot> slot_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> pending_;
  // Each thread is paired with the flag it sets at its end. The flag is shared with the thread's
  // own closure, so it lives as long as either side needs it.
  std::list<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> threads_;
  std::size_t running_ = 0;
};

// An empty or blank body counts as {}, so the fields it lacks are reported as 422 instead of the
// request failing as bad JSON. Parsing runs with exceptions off and marks bad input as discarded;
// an array or a bare value is refused with 400.
json parseObject(const httplib::Request &req) {
  if (trim(req.body).empty()) return json::object();
  json value = json::parse(req.body, nullptr, false);
  if (value.is_discarded()) raise(400, text::kNotJson);
  if (!value.is_object()) raise(400, text::kNotObject);
  return value;
}

// "ABCDE-FGHIJ" and "abcde fghij" both become "abcdefghij". Codes are hashed in this form when
// stored and when checked, so changing the rule would make stored codes unusable.
std::string normalizeRecoveryCode(std::string_view code) {
  std::string out;
  for (char c : code) {
    if (c == '-' || c == ' ') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string newRecoveryCode() {
  // Ten base32 characters (50 bits), shown as two groups of five.
  std::string raw = crypto::base32Encode(crypto::randomBytes(8)).substr(0, 10);
  // Eight random bytes give 13 base32 digits before any padding, so the ten kept here are all real
  // digits.
  for (auto &c : raw) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return raw.substr(0, 5) + "-" + raw.substr(5);
}

// Wraps content in the common HTML frame. Only the title is escaped; content is inserted as
// markup, so callers must pass values inside it through htmlEscape.
std::string page(const std::string &title, const std::string &content) {
  return "<!DOCTYPE html>\n<html lang=\"hu\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + htmlEscape(title) + " – VeltrinCRM</title>"
         "<style>body{font-family:sans-serif;background:#f4f5fb;color:#1b1b23;margin:0}"
         "main{max-width:420px;margin:64px auto;background:#fff;border-radius:16px;"
         "padding:32px;box-shadow:0 4px 24px rgba(0,0,0,.08)}h1{font-size:22px;color:#4f5bd5}"
         "label{display:block;margin-top:16px;font-size:14px}input{width:100%;box-sizing:"
         "border-box;padding:10px;margin-top:6px;border:1px solid #ccd;border-radius:10px}"
         "button{margin-top:24px;width:100%;padding:12px;border:0;border-radius:10px;"
         "background:#4f5bd5;color:#fff;font-size:15px}.error{color:#e5484d}</style>"
         "</head><body><main><h1>" + htmlEscape(title) + "</h1>" + content +
         "</main></body></html>\n";
}

void writeHtml(httplib::Response &res, int status, const std::string &html) {
  res.status = status;
  // The reset form carries its token in the markup, so the browser is told not to keep the page.
  res.set_header("Cache-Control", "no-store");
  // Blocks loading of anything but the inline style that page() writes, and lets forms post to
  // this server only. A script or image added to page() would need a change here.
  res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  res.set_content(html, "text/html; charset=utf-8");
}

}  // namespace

std::int64_t systemClockMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// A relative or empty XDG_DATA_HOME is ignored. Next comes .local/share under HOME, and without
// HOME the working directory.
std::string defaultDatabasePath() {
  std::string base;
  if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char *home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = ".";
  }
  return base + "/veltrincrm-devserver/dev.sqlite3";
}

// Accepts the IPv6 loopback address and all IPv4 addresses whose first byte is 127. Text that does
// not parse as an address gives false.
bool isLoopbackAddress(const std::string &address) {
  if (address == "::1") return true;
  std::string v4 = address;
  // A dual-stack socket reports IPv4 peers with this seven-character prefix; cutting it leaves the
  // dotted form for inet_pton.
  if (v4.rfind("::ffff:", 0) == 0) v4 = v4.substr(7);
  in_addr parsed{};
  if (inet_pton(AF_INET, v4.c_str(), &parsed) != 1) return false;
  return (ntohl(parsed.s_addr) >> 24) == 127;
}

// Handlers run on several threads at once. Config, key and port are fixed before serving starts,
// the database has its own lock, and consoleMutex covers the console.
struct DevServer::Impl {
  Config config;
  std::unique_ptr<Database> db;
  std::string signingKey;
  std::string dummyHash;  // verified against when the address is unknown, so timing tells nothing
  httplib::Server http;
  // Also owned by the task-queue factory in routes() and by the ConnectionThreads it makes, so the
  // slot is there before, during and after listen().
  std::shared_ptr<ConnectionThreadsSlot> connectionThreads = std::make_shared<ConnectionThreadsSlot>();
  std::mutex consoleMutex;
  // Set by the socket-options callback during binding; DevServer::bind uses it to enlarge the
  // backlog.
  int listenFd = -1;
  // The port really bound, 0 until then. Links in e-mails are built from it.
  int port = 0;

  // The order matters: storedSigningKey needs the open database, and the length check covers a
  // configured key as well as a stored one. Any failure throws, so no server exists without a
  // usable key.
  explicit Impl(Config c) : config(std::move(c)) {
    if (!config.clock) config.clock = systemClockMicros;
    db = std::make_unique<Database>(config.dbPath);
    signingKey = config.signingKey ? *config.signingKey : storedSigningKey();
    if (signingKey.size() < kSigningKeyBytes)
      throw std::runtime_error("the signing key must be at least 32 bytes");
    // Made with the iteration count used for new accounts. login() also requires that the account
    // exists, so matching this hash does not log anyone in.
    dummyHash = crypto::hashPassword("not a password of anyone", config.passwordIterations);
    routes();
  }

  std::int64_t now() const { return config.clock(); }

  // Reads the key or creates it in one write transaction, so two processes starting on the same
  // file cannot each store their own. Keeping it in the database lets tokens survive a restart.
  std::string storedSigningKey() {
    auto guard = db->lock();
    return db->transaction([&] {
      auto select = db->prepare("SELECT value FROM meta WHERE key = 'signing_key'");
      if (select.step()) {
        auto key = crypto::fromHex(select.text(0));
        // Stops the start. Making a new key here would invalidate the tokens already issued
        // without a word.
        if (!key) throw std::runtime_error("the stored signing key is damaged");
        return *key;
      }
      std::string key = crypto::randomBytes(kSigningKeyBytes);
      db->prepare("INSERT INTO meta(key, value) VALUES ('signing_key', ?)")
          .bind(1, crypto::toHex(key))
          .run();
      return key;
    });
  }

  // Builds the start of e-mailed links. A wildcard bind address is replaced by the loopback one,
  // since a browser cannot open it, and an IPv6 address gets brackets so that its colons are not
  // read as the port separator.
  std::string linkBase() const {
    std::string host = config.host;
    if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
    if (host == "::") host = "::1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port);
  }

  // ---- wiring

  using Handler = std::function<Reply(const httplib::Request &)>;

  // Adapts a handler to the library. Only HttpError is caught here; other exceptions go on to the
  // exception handler set in routes(), which answers 500.
  httplib::Server::Handler wrap(Handler handler) {
    return [handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
      try {
        Reply reply = handler(req);
        writeJson(res, reply.status, reply.body);
      } catch (const HttpError &e) {
        if (!e.retryAfter.empty()) res.set_header("Retry-After", e.retryAfter);
        writeJson(res, e.status, e.body);
      }
    };
  }

  void routes() {
    http.set_payload_max_length(config.maxBodyBytes);
    http.set_keep_alive_max_count(100);
    // An idle kept-alive connection occupies a worker thread, so it is given up after two seconds.
    http.set_keep_alive_timeout(2);
    const std::size_t threads = config.threads ? config.threads : 8;
    // The library calls this when listening begins and deletes the returned queue when listening
    // ends.
    http.new_task_queue = [threads, slot = connectionThreads] { return new ConnectionThreads(threads, slot); };
    http.set_socket_options([this](socket_t sock) {
      int yes = 1;
      // Allows a restart to bind the port at once while connections of the previous run are still
      // in TIME_WAIT.
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      // Accepted connections inherit this; without it small answers wait for delayed ACKs.
      setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      listenFd = sock;
    });

    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &, httplib::Response &res) {
      // Answers already written by wrap() or a page have a body and are left alone. What remains
      // are the library's own errors, such as an unknown path or an oversized body, which get a
      // JSON detail here.
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      const char *detail = res.status == 404   ? text::kNotFound
                           : res.status == 413 ? text::kTooLarge
                           : res.status >= 500 ? text::kServerError
                                               : text::kBadRequest;
      res.set_content(dumpJson({{"detail", detail}}), "application/json; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_exception_handler(
        [](const httplib::Request &, httplib::Response &res, std::exception_ptr error) {
          try {
            if (error) std::rethrow_exception(error);
          } catch (const std::exception &e) {
            std::cerr << "veltrincrm-devserver: " << e.what() << '\n';
          } catch (...) {
          }
          // The exception text goes to the log only; the client gets a general message.
          writeJson(res, 500, {{"detail", text::kServerError}});
        });

    http.Get("/", wrap([](const httplib::Request &) {
               return Reply{200, {{"service", "veltrincrm-devserver"}, {"status", "ok"}}};
             }));
    http.Post("/auth/login", wrap([this](const auto &req) { return login(req); }));
    http.Post("/auth/register", wrap([this](const auto &req) { return registerUser(req); }));
    http.Post("/auth/forgot-password",
              wrap([this](const auto &req) { return forgotPassword(req); }));
    http.Get("/auth/me", wrap([this](const auto &req) { return me(req); }));
    http.Patch("/users/me", wrap([this](const auto &req) { return updateMe(req); }));
    http.Post("/auth/change-password",
              wrap([this](const auto &req) { return changePassword(req); }));
    http.Post("/auth/change-email", wrap([this](const auto &req) { return changeEmail(req); }));
    http.Post("/auth/2fa/setup", wrap([this](const auto &req) { return twoFactorSetup(req); }));
    http.Post("/auth/2fa/enable",
              wrap([this](const auto &req) { return twoFactorEnable(req); }));
    http.Post("/auth/2fa/disable",
              wrap([this](const auto &req) { return twoFactorDisable(req); }));
    http.Get("/auth/sessions", wrap([this](const auto &req) { return sessions(req); }));
    http.Post("/auth/sessions/revoke-others",
              wrap([this](const auto &req) { return revokeOthers(req); }));
    // Group 1 is the session id that revokeSession reads from req.matches.
    http.Delete(R"(/auth/sessions/([A-Za-z0-9_\-]+))",
                wrap([this](const auto &req) { return revokeSession(req); }));
    http.Get("/dev/outbox", wrap([this](const auto &req) { return outbox(req); }));

    // The pages write their own HTML and so are not wrapped. An HttpError thrown in one would end
    // as a 500, so they write their error answers directly.
    http.Get("/auth/verify-email",
             [this](const auto &req, auto &res) { verifyEmailPage(req, res); });
    http.Get("/auth/confirm-email",
             [this](const auto &req, auto &res) { confirmEmailPage(req, res); });
    http.Get("/auth/reset-password",
             [this](const auto &req, auto &res) { resetPasswordForm(req, res); });
    http.Post("/auth/reset-password",
              [this](const auto &req, auto &res) { resetPasswordSubmit(req, res); });
  }

  // ---- users and tokens

  json userJsonLocked(std::int64_t userId) {
    // The caller must hold the database lock. A user that no longer exists is answered as an
    // invalid token, since the id comes from one.
    auto select = db->prepare(
        "SELECT id, email, full_name, avatar_url, two_factor_enabled, created_at "
        "FROM users WHERE id = ?");
    select.bind(1, userId);
    if (!select.step()) raise(401, text::kInvalidToken);
    // Starts as JSON null, which is what the client gets when no avatar is stored.
    json avatar = nullptr;
    if (auto url = select.optionalText(3)) avatar = *url;
    return {{"id", select.integer(0)},
            {"email", select.text(1)},
            {"full_name", select.text(2)},
            {"avatar_url", avatar},
            {"two_factor_enabled", select.integer(4) != 0},
            {"created_at", isoTime(select.integer(5))}};
  }

  // Builds a JWT: two base64url parts joined by a dot, followed by the HMAC over exactly that
  // text. Times are in seconds, so issued 1000 with a lifetime of 604800 gives exp 605800. The sub
  // claim is written as text because authenticate() demands a string; sid ties the token to a
  // session row, which makes it revocable.
  std::string issueToken(std::int64_t userId, const std::string &sessionId, std::int64_t issued) {
    const std::string header = crypto::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const json claims = {{"sub", std::to_string(userId)},
                         {"sid", sessionId},
                         {"iat", issued},
                         {"exp", issued + config.tokenTtlSeconds}};
    const std::string payload = crypto::base64UrlEncode(claims.dump());
    const std::string signature =
        crypto::base64UrlEncode(crypto::hmacSha256(signingKey, header + "." + payload));
    return header + "." + payload + "." + signature;
  }

  struct Caller {
    std::int64_t userId;
    std::string sessionId;
  };

  // Accepts only a well-signed, unexpired token whose session is still open.
  Caller authenticate(const httplib::Request &req) {
    // Takes the database lock itself, so handlers call it before taking their own guard. The
    // signature is checked over the text as received, before any of it is parsed as JSON.
    const std::string header = req.get_header_value("Authorization");
    if (header.size() < 7 || strncasecmp(header.c_str(), "Bearer ", 7) != 0)
      raise(401, text::kMissingToken);
    const std::string token = trim(header.substr(7));
    auto firstDot = token.find('.');
    // The token must have exactly three parts. Without a first dot, npos is carried over, so one
    // test covers both missing dots, and a third dot is refused as well.
    auto secondDot = firstDot == std::string::npos ? firstDot : token.find('.', firstDot + 1);
    if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos)
      raise(401, text::kInvalidToken);
    const std::string signedPart = token.substr(0, secondDot);
    auto signature = crypto::base64UrlDecode(token.substr(secondDot + 1));
    // Compared in constant time, so the duration does not show how many leading bytes agree.
    if (!signature ||
        !crypto::constantTimeEquals(*signature, crypto::hmacSha256(signingKey, signedPart)))
      raise(401, text::kInvalidToken);
    auto headerText = crypto::base64UrlDecode(token.substr(0, firstDot));
    auto payloadText = crypto::base64UrlDecode(token.substr(firstDot + 1, secondDot - firstDot - 1));
    if (!headerText || !payloadText) raise(401, text::kInvalidToken);
    json head = json::parse(*headerText, nullptr, false);
    json claims = json::parse(*payloadText, nullptr, false);
    if (!head.is_object() || head.value("alg", "") != "HS256" || !claims.is_object())
      raise(401, text::kInvalidToken);
    auto exp = claims.find("exp");
    auto sub = claims.find("sub");
    auto sid = claims.find("sid");
    // The types are checked here because the get calls below would throw on a mismatch and turn a
    // bad token into a 500.
    if (exp == claims.end() || !exp->is_number_integer() || sub == claims.end() ||
        !sub->is_string() || sid == claims.end() || !sid->is_string())
      raise(401, text::kInvalidToken);
    // The token is refused from the second named in exp onward: with exp 1000 it is last accepted
    // in second 999.
    if (now() / kSecond >= exp->get<std::int64_t>()) raise(401, text::kInvalidToken);
    char *end = nullptr;
    const std::string subject = sub->get<std::string>();
    const long long userId = std::strtoll(subject.c_str(), &end, 10);
    if (subject.empty() || *end != '\0') raise(401, text::kInvalidToken);

    Caller caller{userId, sid->get<std::string>()};
    auto guard = db->lock();
    // One UPDATE both tests that the session is open and belongs to the user and records the
    // visit. A revoked, unknown or foreign session matches no row, so changes() is 0 and the token
    // is refused.
    auto touch = db->prepare(
        "UPDATE sessions SET last_seen = ? WHERE id = ? AND user_id = ? AND revoked_at IS NULL");
    touch.bind(1, now()).bind(2, caller.sessionId).bind(3, caller.userId).run();
    if (db->changes() != 1) raise(401, text::kInvalidToken);
    return caller;
  }

  // Stores a session for the user and returns its id. expiresAt is in microseconds and should
  // match the exp of the token issued with it.
  std::string createSessionLocked(std::int64_t userId, const httplib::Request &req,
                                  const json &body, std::int64_t expiresAt) {
    json deviceData = json::object();
    // A device_data member that is not an object is ignored rather than rejected, so it cannot
    // make a login fail.
    if (auto it = body.find("device_data"); it != body.end() && it->is_object()) deviceData = *it;
    // The device headers come first; the body's device_data fills what they lack.
    auto field = [&](const char *headerName, const char *key) {
      std::string value = req.get_header_value(headerName);
      if (value.empty()) {
        auto it = deviceData.find(key);
        if (it != deviceData.end() && it->is_string()) value = it->get<std::string>();
      }
      return deviceValue(value);
    };
    std::string ip;
    if (auto it = body.find("ip_address"); it != body.end() && it->is_string())
      ip = deviceValue(it->get<std::string>());
    // An address supplied in the body is used if it looks filled in; placeholders and overlong
    // values give way to the peer address of the connection.
    if (ip.empty() || ip == "unknown" || ip == "0.0.0.0" || ip.size() > 64) ip = req.remote_addr;

    const std::string id = crypto::randomToken(16);
    // Read once so that created_at and last_seen start out equal.
    const std::int64_t at = now();
    db->prepare(
          "INSERT INTO sessions(id, user_id, device, platform, os_version, app_version, "
          "device_id, ip_address, created_at, last_seen, expires_at) "
          "VALUES (?,?,?,?,?,?,?,?,?,?,?)")
        .bind(1, id)
        .bind(2, userId)
        .bind(3, field("X-Device-Model", "model"))
        .bind(4, field("X-Device-Platform", "platform"))
        .bind(5, field("X-OS-Version", "os_version"))
        .bind(6, field("X-App-Version", "app_version"))
        .bind(7, field("X-Device-Id", "device_id"))
        .bind(8, ip)
        .bind(9, at)
        .bind(10, at)
        .bind(11, expiresAt)
        .run();
    return id;
  }

  // Creates a one-time token for a link. The table keeps its SHA-256 and not the token, so this
  // return value is the only chance to put it into the link. The purpose keeps a link of one kind
  // from working on another page; lifetime is in microseconds.
  std::string createEmailTokenLocked(std::int64_t userId, const std::string &purpose,
                                     const std::optional<std::string> &newEmail,
                                     std::int64_t lifetime) {
    const std::string token = crypto::randomToken(32);
    db->prepare(
          "INSERT INTO email_tokens(token_hash, user_id, purpose, new_email, expires_at) "
          "VALUES (?,?,?,?,?)")
        .bind(1, crypto::toHex(crypto::sha256(token)))
        .bind(2, userId)
        .bind(3, purpose)
        .bind(4, newEmail)
        .bind(5, now() + lifetime)
        .run();
    return token;
  }

  struct EmailToken {
    std::int64_t userId;
    std::optional<std::string> newEmail;
  };

  // Finds an unused, unexpired token of the given purpose without using it up. The result holds
  // only while the lock is kept, so anyone acting on it must stay under the same lock or look
  // again.
  std::optional<EmailToken> findEmailTokenLocked(const std::string &token,
                                                 const std::string &purpose) {
    if (token.empty()) return std::nullopt;
    auto select = db->prepare(
        "SELECT user_id, new_email FROM email_tokens WHERE token_hash = ? AND purpose = ? "
        "AND used_at IS NULL AND expires_at > ?");
    select.bind(1, crypto::toHex(crypto::sha256(token))).bind(2, purpose).bind(3, now());
    if (!select.step()) return std::nullopt;
    return EmailToken{select.integer(0), select.optionalText(1)};
  }

  // Marks the token as used without testing its state, so it must follow findEmailTokenLocked
  // under the same lock.
  void consumeEmailTokenLocked(const std::string &token) {
    db->prepare("UPDATE email_tokens SET used_at = ? WHERE token_hash = ?")
        .bind(1, now())
        .bind(2, crypto::toHex(crypto::sha256(token)))
        .run();
  }

  // Delivers nothing by mail: the message becomes an outbox row, which /dev/outbox lists, and is
  // also printed when a console is configured. Callers run it inside their transaction, so the row
  // is stored together with the token in its link.
  void sendMailLocked(const std::string &to, const std::string &subject, const std::string &body,
                      const std::string &link) {
    db->prepare("INSERT INTO outbox(recipient, subject, body, link, created_at) VALUES (?,?,?,?,?)")
        .bind(1, to)
        .bind(2, subject)
        .bind(3, body)
        .bind(4, link)
        .bind(5, now())
        .run();
    if (config.console) {
      // Taken while the database lock is held, so code holding consoleMutex must not wait for the
      // database.
      std::lock_guard<std::mutex> consoleGuard(consoleMutex);
      *config.console << "---- outbox: e-mail to " << to << "\nSubject: " << subject << "\n\n"
                      << body << "\n----" << std::endl;
    }
  }

  // Testing and using up the code is a single UPDATE, so a code works once even when requests
  // compete for it. Input that normalizes to nothing, such as "--", is refused at once.
  bool consumeRecoveryCodeLocked(std::int64_t userId, const std::string &code) {
    const std::string normalized = normalizeRecoveryCode(code);
    if (normalized.empty()) return false;
    db->prepare(
          "UPDATE recovery_codes SET used_at = ? WHERE user_id = ? AND code_hash = ? "
          "AND used_at IS NULL")
        .bind(1, now())
        .bind(2, userId)
        .bind(3, crypto::toHex(crypto::sha256(normalized)))
        .run();
    return db->changes() >= 1;
  }

  // ---- endpoints

  Reply login(const httplib::Request &req) {
    // Runs in three stages: under the lock it counts the attempt and loads the account, then it
    // checks the password with the lock released, then it locks again for the second factor and
    // the new session.
    const json body = parseObject(req);
    FieldCheck check(body);
    auto emailValue = check.text("email", text::kEmailMissing);
    auto password = check.presentPassword("password");
    auto otpCode = check.optionalText("otp_code");
    auto recoveryCode = check.optionalText("recovery_code");
    std::string email = emailValue ? trim(*emailValue) : std::string();
    // Only presence is checked, not the format; a malformed address finds no account and gets the
    // usual credentials answer.
    if (emailValue && email.empty()) check.add("email", text::kEmailMissing, "missing");
    check.done();

    struct Account {
      std::int64_t id = 0;
      std::string passwordHash;
      bool verified = false;
      bool twoFactor = false;
      std::string secret;
    };
    std::optional<Account> account;
    std::int64_t attemptId = 0;
    {
      auto guard = db->lock();
      const std::int64_t windowStart = now() - kFailureWindow;
      // Clears out expired attempts of all addresses, which keeps the table short.
      db->prepare("DELETE FROM login_failures WHERE at <= ?").bind(1, windowStart).run();
      auto count = db->prepare(
          "SELECT COUNT(*), MIN(at) FROM login_failures WHERE email = ? AND at > ?");
      count.bind(1, email).bind(2, windowStart);
      count.step();
      if (count.integer(0) >= kMaxFailures) {
        // The oldest counted attempt decides when a slot frees up. If it was made 100 seconds ago,
        // 800 remain, and adding 1 makes up for the truncation, so the client is told 801.
        const std::int64_t wait = (count.integer(1) + kFailureWindow - now()) / kSecond + 1;
        throw HttpError{429, {{"detail", text::kTooManyAttempts}}, std::to_string(wait)};
      }
      // The attempt counts as failed until it proves otherwise, so parallel guesses
      // cannot slip past the limit while the password is being checked.
      db->prepare("INSERT INTO login_failures(email, at) VALUES (?, ?)")
          .bind(1, email)
          .bind(2, now())
          .run();
      // Must be read under the same lock as the insert, because the id belongs to the shared
      // connection and not to this statement.
      attemptId = db->lastInsertId();
      auto select = db->prepare(
          "SELECT id, password_hash, email_verified, two_factor_enabled, totp_secret "
          "FROM users WHERE email = ?");
      select.bind(1, email);
      if (select.step())
        account = Account{select.integer(0), select.text(1), select.integer(2) != 0,
                          select.integer(3) != 0, select.text(4)};
    }
    // Takes the lock, so it may be called only while this thread does not hold it; the two-factor
    // step below does hold it and repeats the DELETE itself.
    auto forgiveAttempt = [&] {
      auto guard = db->lock();
      db->prepare("DELETE FROM login_failures WHERE id = ?").bind(1, attemptId).run();
    };

    // Verification stands on the left of && so that it also runs for an unknown address, against
    // dummyHash. Swapping the operands would make such answers come back sooner.
    const bool passwordOk = crypto::verifyPassword(*password, account ? account->passwordHash
                                                                      : dummyHash) &&
                            account.has_value();
    if (!passwordOk) raise(401, text::kBadCredentials);
    // Tested only after the password was right, so the unconfirmed state is shown only to someone
    // who knows it. The attempt is then not held against the user.
    if (!account->verified) {
      forgiveAttempt();
      raise(403, text::kNotConfirmed);
    }

    auto guard = db->lock();
    if (account->twoFactor) {
      const std::string otp = otpCode ? trim(*otpCode) : std::string();
      const std::string recovery = recoveryCode ? trim(*recoveryCode) : std::string();
      // The password was right and the client merely has to ask for the code, so this round is not
      // counted as a failure.
      if (otp.empty() && recovery.empty()) {
        db->prepare("DELETE FROM login_failures WHERE id = ?").bind(1, attemptId).run();
        raise(401, text::kTwoFactorRequired, {{"two_factor_required", true}});
      }
      auto secret = crypto::base32Decode(account->secret);
      bool ok = !otp.empty() && secret && crypto::totpMatches(*secret, otp, now() / kSecond);
      // The recovery code is tried only if the one-time code was absent or wrong, so sending both
      // does not waste a recovery code.
      if (!ok && !recovery.empty()) ok = consumeRecoveryCodeLocked(account->id, recovery);
      // The attempt row stays, so wrong codes count toward the same limit as wrong passwords.
      if (!ok) raise(401, text::kTwoFactorInvalid, {{"two_factor_required", true}});
    }
    // Clearing the failures and storing the session succeed or fail together.
    return db->transaction([&] {
      db->prepare("DELETE FROM login_failures WHERE email = ?").bind(1, email).run();
      // The session ends when its token does, so the list shows only usable ones.
      const std::int64_t issued = now() / kSecond;
      // Expiry is the token's exp in microseconds: issued 1000 with a lifetime of 604800 gives
      // 605,800 seconds, stored as 605,800,000,000. Both must come from the same issued value.
      const std::string sessionId = createSessionLocked(
          account->id, req, body, (issued + config.tokenTtlSeconds) * kSecond);
      return Reply{200,
                   {{"access_token", issueToken(account->id, sessionId, issued)},
                    {"token_type", "bearer"},
                    {"expires_in", config.tokenTtlSeconds}}};
    });
  }

  Reply registerUser(const httplib::Request &req) {
    const json body = parseObject(req);
    FieldCheck check(body);
    auto email = check.email("email");
    auto fullName = check.name("full_name");
    auto password = check.newPassword("password");
    check.done();

    auto taken = [&] {
      return HttpError{409, {{"detail", text::kEmailTaken}, {"errors", {{"email", text::kEmailTakenField}}}}, {}};
    };
    {
      auto guard = db->lock();
      // This early look only spares the hashing; the lock is released afterwards, so the UNIQUE
      // constraint below has the final say.
      auto select = db->prepare("SELECT 1 FROM users WHERE email = ?");
      select.bind(1, *email);
      if (select.step()) throw taken();
    }
    // Hashing is slow on purpose; keep it outside the database lock.
    const std::string hash = crypto::hashPassword(*password, config.passwordIterations);

    auto guard = db->lock();
    // The account, its token and the mail are committed together, since an account without a
    // confirmation link could not be activated.
    return db->transaction([&] {
      try {
        db->prepare("INSERT INTO users(email, full_name, password_hash, created_at) VALUES (?,?,?,?)")
            .bind(1, *email)
            .bind(2, *fullName)
            .bind(3, hash)
            .bind(4, now())
            .run();
      } catch (const DatabaseError &e) {
        // Reached when another request registered the address while this one was hashing. The low
        // byte is the primary result code, so an extended code such as 2067 also reduces to
        // SQLITE_CONSTRAINT, 19.
        if ((e.code() & 0xff) == SQLITE_CONSTRAINT) throw taken();
        throw;
      }
      // Must be read before createEmailTokenLocked, whose own insert would replace the value.
      const std::int64_t userId = db->lastInsertId();
      const std::string link = linkBase() + "/auth/verify-email?token=" +
                               createEmailTokenLocked(userId, "verify", std::nullopt,
                                                      kConfirmLinkLifetime);
      sendMailLocked(*email, "Erősítsd meg az email címed",
                     "Szia " + *fullName +
                         "!\n\nKöszönjük, hogy regisztráltál a VeltrinCRM-be. A fiókod "
                         "aktiválásához nyisd meg ezt a linket:\n" +
                         link + "\n\nA link 24 óráig érvényes.",
                     link);
      json user = userJsonLocked(userId);
      user["message"] = text::kRegistered;
      return Reply{201, user};
    });
  }

  Reply forgotPassword(const httplib::Request &req) {
    const json body = parseObject(req);
    FieldCheck check(body);
    auto email = check.email("email");
    check.done();
    auto guard = db->lock();
    db->transaction([&] {
      auto select = db->prepare("SELECT id, email, full_name FROM users WHERE email = ?");
      select.bind(1, *email);
      // An unknown address leaves the lambda without writing anything, and the request still ends
      // in the same 200 answer.
      if (!select.step()) return;
      const std::int64_t userId = select.integer(0);
      // The mail goes to the address as stored, which may differ in letter case from the one
      // typed.
      const std::string address = select.text(1);
      const std::string name = select.text(2);
      const std::string link = linkBase() + "/auth/reset-password?token=" +
                               createEmailTokenLocked(userId, "reset", std::nullopt,
                                                      kResetLinkLifetime);
      sendMailLocked(address, "Jelszó visszaállítása",
                     "Szia " + name +
                         "!\n\nÚj jelszót ezen a linken állíthatsz be:\n" + link +
                         "\n\nA link egy óráig érvényes. Ha nem te kérted, hagyd figyelmen "
                         "kívül ezt a levelet.",
                     link);
    });
    return Reply{200, {{"message", text::kResetSent}}};
  }

  Reply me(const httplib::Request &req) {
    // Has to come before the guard below: authenticate() locks the database itself, and a second
    // lock on the same thread would deadlock. The other handlers that need a caller follow this
    // order.
    const Caller caller = authenticate(req);
    auto guard = db->lock();
    return Reply{200, userJsonLocked(caller.userId)};
  }

  Reply updateMe(const httplib::Request &req) {
    const Caller caller = authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    auto fullName = check.name("full_name");
    check.done();
    auto guard = db->lock();
    db->prepare("UPDATE users SET full_name = ? WHERE id = ?")
        .bind(1, *fullName)
        .bind(2, caller.userId)
        .run();
    // Read back from the database, so the answer shows the stored name after trimming.
    return Reply{200, userJsonLocked(caller.userId)};
  }

  // Checks the caller's present password outside the lock; 400, not 401, so that a
  // mistyped password does not end the client's session.
  void requirePresentPassword(std::int64_t userId, const std::string &password) {
    std::string hash;
    {
      // The block releases the lock before the slow verification, so other requests are not held
      // up. Callers must not hold the lock either.
      auto guard = db->lock();
      auto select = db->prepare("SELECT password_hash FROM users WHERE id = ?");
      select.bind(1, userId);
      if (!select.step()) raise(401, text::kInvalidToken);
      hash = select.text(0);
    }
    if (!crypto::verifyPassword(password, hash))
      raise(400, text::kCurrentPasswordWrong,
            {{"errors", {{"current_password", text::kCurrentPasswordWrong}}}});
  }

  Reply changePassword(const httplib::Request &req) {
    const Caller caller = authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    auto current = check.presentPassword("current_password");
    auto next = check.newPassword("new_password");
    check.done();
    requirePresentPassword(caller.userId, *current);
    // Hashing happens before the lock is taken, for the same reason; the guard then covers only
    // the short UPDATE.
    const std::string hash = crypto::hashPassword(*next, config.passwordIterations);
    auto guard = db->lock();
    db->prepare("UPDATE users SET password_hash = ? WHERE id = ?")
        .bind(1, hash)
        .bind(2, caller.userId)
        .run();
    return Reply{200, {{"message", text::kPasswordChanged}}};
  }

  Reply changeEmail(const httplib::Request &req) {
    const Caller caller = authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    auto newEmail = check.email("new_email");
    auto current = check.presentPassword("current_password");
    check.done();
    requirePresentPassword(caller.userId, *current);

    auto guard = db->lock();
    // The address on the account stays as it is here. The new one is stored with the token, and
    // confirmEmailPage applies it when the link is opened.
    return db->transaction([&] {
      auto self = db->prepare("SELECT email, full_name FROM users WHERE id = ?");
      self.bind(1, caller.userId);
      if (!self.step()) raise(401, text::kInvalidToken);
      // Compares without regard to ASCII case, as the NOCASE column does, so changing only the
      // letter case counts as the same address.
      if (strcasecmp(self.text(0).c_str(), newEmail->c_str()) == 0)
        raise(400, text::kSameEmail, {{"errors", {{"new_email", text::kSameEmail}}}});
      // Gives an early answer; the address can still be taken before the link is opened, so
      // confirmEmailPage checks again.
      auto other = db->prepare("SELECT 1 FROM users WHERE email = ?");
      other.bind(1, *newEmail);
      if (other.step())
        raise(409, text::kEmailTakenField, {{"errors", {{"new_email", text::kEmailTakenField}}}});
      const std::string link = linkBase() + "/auth/confirm-email?token=" +
                               createEmailTokenLocked(caller.userId, "change_email", *newEmail,
                                                      kConfirmLinkLifetime);
      // Sent to the new address, so opening the link shows that its mail can be read.
      sendMailLocked(*newEmail, "Erősítsd meg az új email címed",
                     "Szia " + self.text(1) +
                         "!\n\nA VeltrinCRM-fiókod email címét erre a címre kérted módosítani. "
                         "A módosítás a link megnyitásával lép életbe:\n" +
                         link + "\n\nA link 24 óráig érvényes.",
                     link);
      return Reply{200, {{"message", text::kEmailChangeSent}}};
    });
  }

  Reply twoFactorSetup(const httplib::Request &req) {
    const Caller caller = authenticate(req);
    auto guard = db->lock();
    auto select = db->prepare("SELECT email, two_factor_enabled FROM users WHERE id = ?");
    select.bind(1, caller.userId);
    if (!select.step()) raise(401, text::kInvalidToken);
    if (select.integer(1) != 0) raise(400, text::kTwoFactorAlreadyOn);
    const std::string email = select.text(0);
    // Twenty bytes fill exactly 32 base32 digits, so there is no padding that would need escaping
    // in the URI.
    const std::string secret = crypto::base32Encode(crypto::randomBytes(20));
    // Stored as pending, so logins do not ask for a code until twoFactorEnable confirms it.
    // Calling setup again replaces the pending secret, and codes from the earlier one stop
    // matching.
    db->prepare("UPDATE users SET totp_pending_secret = ? WHERE id = ?")
        .bind(1, secret)
        .bind(2, caller.userId)
        .run();
    // The algorithm, digits and period tell the authenticator how to compute codes and have to
    // agree with crypto::totpMatches.
    const std::string uri = "otpauth://totp/VeltrinCRM:" + percentEncode(email, "@+") +
                            "?secret=" + secret +
                            "&issuer=VeltrinCRM&algorithm=SHA1&digits=6&period=30";
    return Reply{200, {{"secret", secret}, {"otpauth_uri", uri}}};
  }

  Reply twoFactorEnable(const httplib::Request &req) {
    const Caller caller = authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    auto code = check.sixDigitCode("code");
    check.done();
    auto guard = db->lock();
    // Switching on, dropping old recovery codes and storing new ones form one transaction, so a
    // failure midway leaves the account as it was.
    return db->transaction([&] {
      auto select =
          db->prepare("SELECT two_factor_enabled, totp_pending_secret FROM users WHERE id = ?");
      select.bind(1, caller.userId);
      if (!select.step()) raise(401, text::kInvalidToken);
      if (select.integer(0) != 0) raise(400, text::kTwoFactorAlreadyOn);
      auto pending = select.optionalText(1);
      if (!pending) raise(400, text::kNoPendingSetup);
      auto secret = crypto::base32Decode(*pending);
      // A matching code shows that the authenticator really holds the pending secret; otherwise
      // switching on could lock the user out.
      if (!secret || !crypto::totpMatches(*secret, *code, now() / kSecond))
        raise(400, text::kCodeWrong, {{"errors", {{"code", text::kCodeWrong}}}});
      // SQL evaluates the right-hand sides on the old row, so totp_secret receives the pending
      // value although the same statement clears it.
      db->prepare(
            "UPDATE users SET two_factor_enabled = 1, totp_secret = totp_pending_secret, "
            "totp_pending_secret = NULL WHERE id = ?")
          .bind(1, caller.userId)
          .run();
      db->prepare("DELETE FROM recovery_codes WHERE user_id = ?").bind(1, caller.userId).run();
      json codes = json::array();
      for (int i = 0; i < kRecoveryCodeCount; ++i) {
        const std::string recovery = newRecoveryCode();
        // Only the hash of the normalized code is stored. The readable codes appear in this answer
        // and cannot be shown again.
        db->prepare("INSERT INTO recovery_codes(user_id, code_hash) VALUES (?, ?)")
            .bind(1, caller.userId)
            .bind(2, crypto::toHex(crypto::sha256(normalizeRecoveryCode(recovery))))
            .run();
        codes.push_back(recovery);
      }
      return Reply{200, {{"message", text::kTwoFactorEnabled},
                         {"two_factor_enabled", true},
                         {"recovery_codes", codes}}};
    });
  }

  Reply twoFactorDisable(const httplib::Request &req) {
    const Caller caller = authenticate(req);
    const json body = parseObject(req);
    FieldCheck check(body);
    // Read as plain text and not with sixDigitCode, because a recovery code is accepted here as
    // well.
    auto code = check.text("code", text::kCodeFormat);
    check.done();
    const std::string given = trim(*code);
    auto guard = db->lock();
    return db->transaction([&] {
      auto select =
          db->prepare("SELECT two_factor_enabled, totp_secret FROM users WHERE id = ?");
      select.bind(1, caller.userId);
      if (!select.step()) raise(401, text::kInvalidToken);
      if (select.integer(0) == 0) raise(400, text::kTwoFactorOff);
      auto secret = crypto::base32Decode(select.text(1));
      // A lost authenticator can be switched off with one of the recovery codes.
      bool ok = secret && crypto::totpMatches(*secret, given, now() / kSecond);
      // Six characters can only be an authenticator code, as recovery codes have ten, so the
      // lookup is skipped for them. A code used here is restored if the transaction rolls back.
      if (!ok && given.size() != 6) ok = consumeRecoveryCodeLocked(caller.userId, given);
      if (!ok) raise(400, text::kCodeWrong, {{"errors", {{"code", text::kCodeWrong}}}});
      db->prepare(
            "UPDATE users SET two_factor_enabled = 0, totp_secret = NULL, "
            "totp_pending_secret = NULL WHERE id = ?")
          .bind(1, caller.userId)
          .run();
      // Leftover recovery codes belong to the secret just removed; switching on again issues a new
      // set.
      db->prepare("DELETE FROM recovery_codes WHERE user_id = ?").bind(1, caller.userId).run();
      return Reply{200, {{"message", text::kTwoFactorDisabled}, {"two_factor_enabled", false}}};
    });
  }

  Reply sessions(const httplib::Request &req) {
    const Caller caller = authenticate(req);
    auto guard = db->lock();
    // Rows with a NULL expiry, from before the column existed, stay listed. The comparison id = ?
    // yields 1 for the caller's own session, so descending order puts it first; the rest follow by
    // latest use.
    auto select = db->prepare(
        "SELECT id, device, platform, os_version, app_version, ip_address, created_at, "
        "last_seen FROM sessions WHERE user_id = ? AND revoked_at IS NULL "
        "AND (expires_at IS NULL OR expires_at > ?) "
        "ORDER BY id = ? DESC, last_seen DESC, created_at DESC");
    select.bind(1, caller.userId).bind(2, now()).bind(3, caller.sessionId);
    json list = json::array();
    while (select.step()) {
      // "unknown" is the client's own marker for a value it lacks: answering null lets
      // the client show its own wording instead of the English word.
      const std::string device = select.text(1);
      list.push_back({{"id", select.text(0)},
                      {"device", device == "unknown" ? json(nullptr) : json(device)},
                      {"platform", select.text(2)},
                      {"os_version", select.text(3)},
                      {"app_version", select.text(4)},
                      {"ip_address", select.text(5)},
                      {"created_at", isoTime(select.integer(6))},
                      {"last_seen", isoTime(select.integer(7))},
                      {"current", select.text(0) == caller.sessionId}});
    }
    return Reply{200, list};
  }

  Reply revokeSession(const httplib::Request &req) {
    const Caller caller = authenticate(req);
    const std::string id = req.matches[1];
    auto guard = db->lock();
    // The user_id condition makes another user's session look like an unknown one, with 404 for
    // both. The caller's own session can be ended too, after which its token is refused.
    db->prepare(
          "UPDATE sessions SET revoked_at = ? WHERE id = ? AND user_id = ? AND revoked_at IS NULL")
        .bind(1, now())
        .bind(2, id)
        .bind(3, caller.userId)
        .run();
    if (db->changes() != 1) raise(404, text::kSessionNotFound);
    return Reply{200, {{"message", text::kSessionRevoked}}};
  }

  Reply revokeOthers(const httplib::Request &req) {
    const Caller caller = authenticate(req);
    auto guard = db->lock();
    db->prepare(
          "UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND id <> ? "
          "AND revoked_at IS NULL")
        .bind(1, now())
        .bind(2, caller.userId)
        .bind(3, caller.sessionId)
        .run();
    // changes() still refers to the UPDATE above, as no other statement has run under this lock.
    // Zero is a normal result when there were no other sessions.
    return Reply{200, {{"message", text::kOthersRevoked}, {"revoked", db->changes()}}};
  }

  Reply outbox(const httplib::Request &req) {
    // This list asks for no token although the mails hold working links, so only clients on the
    // same machine may read it.
    if (!isLoopbackAddress(req.remote_addr)) raise(403, text::kLoopbackOnly);
    auto guard = db->lock();
    auto select = db->prepare("SELECT recipient, subject, body, link FROM outbox ORDER BY id");
    json list = json::array();
    while (select.step())
      list.push_back({{"to", select.text(0)},
                      {"subject", select.text(1)},
                      {"body", select.text(2)},
                      {"link", select.text(3)}});
    return Reply{200, list};
  }

  // ---- pages opened from the e-mails

  void verifyEmailPage(const httplib::Request &req, httplib::Response &res) {
    const std::string token = req.get_param_value("token");
    // Held from the lookup to the end of the update, so two requests with the same link cannot
    // both find it unused.
    auto guard = db->lock();
    auto found = findEmailTokenLocked(token, "verify");
    if (!found) {
      writeHtml(res, 400, page("Érvénytelen link", "<p>A megerősítő link érvénytelen, lejárt "
                                                   "vagy már felhasználták.</p>"));
      return;
    }
    std::string email;
    db->transaction([&] {
      consumeEmailTokenLocked(token);
      db->prepare("UPDATE users SET email_verified = 1 WHERE id = ?").bind(1, found->userId).run();
      auto select = db->prepare("SELECT email FROM users WHERE id = ?");
      select.bind(1, found->userId);
      if (select.step()) email = select.text(0);
    });
    writeHtml(res, 200, page("Email cím megerősítve",
                             "<p>A(z) <strong>" + htmlEscape(email) +
                                 "</strong> címet megerősítettük. Most már bejelentkezhetsz "
                                 "az alkalmazásban.</p>"));
  }

  void confirmEmailPage(const httplib::Request &req, httplib::Response &res) {
    const std::string token = req.get_param_value("token");
    auto guard = db->lock();
    auto found = findEmailTokenLocked(token, "change_email");
    if (!found || !found->newEmail) {
      writeHtml(res, 400, page("Érvénytelen link", "<p>A megerősítő link érvénytelen, lejárt "
                                                   "vagy már felhasználták.</p>"));
      return;
    }
    // Carries the outcome out of the transaction, so the page is written after the commit.
    bool changed = false;
    db->transaction([&] {
      consumeEmailTokenLocked(token);
      auto other = db->prepare("SELECT 1 FROM users WHERE email = ? AND id <> ?");
      other.bind(1, *found->newEmail).bind(2, found->userId);
      // Returning, unlike throwing, commits. The link is therefore used up even when the address
      // turns out to be taken.
      if (other.step()) return;
      // Opening the link also confirms the new address, so an account that was still unverified
      // becomes verified.
      db->prepare("UPDATE users SET email = ?, email_verified = 1 WHERE id = ?")
          .bind(1, *found->newEmail)
          .bind(2, found->userId)
          .run();
      changed = true;
    });
    if (!changed) {
      writeHtml(res, 409, page("Az email cím foglalt",
                               "<p>A(z) <strong>" + htmlEscape(*found->newEmail) +
                                   "</strong> címet időközben egy másik fiók használja.</p>"));
      return;
    }
    writeHtml(res, 200, page("Email cím módosítva",
                             "<p>A fiókod új email címe: <strong>" +
                                 htmlEscape(*found->newEmail) + "</strong>.</p>"));
  }

  std::string resetForm(const std::string &token, const std::string &error) {
    std::string content;
    if (!error.empty()) content += "<p class=\"error\">" + htmlEscape(error) + "</p>";
    // The token travels in a hidden field so that the POST can be checked on its own. The
    // minlength attributes only help in the browser; resetPasswordSubmit applies the rules itself.
    content +=
        "<form method=\"post\" action=\"/auth/reset-password\">"
        "<input type=\"hidden\" name=\"token\" value=\"" + htmlEscape(token) + "\">"
        "<label>Új jelszó<input type=\"password\" name=\"password\" minlength=\"8\" "
        "autocomplete=\"new-password\" required></label>"
        "<label>Új jelszó még egyszer<input type=\"password\" name=\"password_confirm\" "
        "minlength=\"8\" autocomplete=\"new-password\" required></label>"
        "<button type=\"submit\">Jelszó mentése</button></form>";
    return page("Új jelszó beállítása", content);
  }

  void resetPasswordForm(const httplib::Request &req, httplib::Response &res) {
    const std::string token = req.get_param_value("token");
    auto guard = db->lock();
    // Only looks the token up without using it, so the form can be opened or reloaded until a
    // password is saved.
    if (!findEmailTokenLocked(token, "reset")) {
      writeHtml(res, 400, page("Érvénytelen link", "<p>A jelszó-visszaállító link érvénytelen, "
                                                   "lejárt vagy már felhasználták.</p>"));
      return;
    }
    writeHtml(res, 200, resetForm(token, ""));
  }

  void resetPasswordSubmit(const httplib::Request &req, httplib::Response &res) {
    auto form = parseForm(req.body);
    // Indexing the map yields an empty string for an absent field; an empty token is then refused
    // by findEmailTokenLocked.
    const std::string token = form["token"];
    const std::string password = form["password"];
    const std::string confirm = form["password_confirm"];
    {
      // Turns away a dead link before the costly hash. The block releases the lock so that hashing
      // does not block other requests.
      auto guard = db->lock();
      if (!findEmailTokenLocked(token, "reset")) {
        writeHtml(res, 400, page("Érvénytelen link", "<p>A jelszó-visszaállító link "
                                                     "érvénytelen, lejárt vagy már "
                                                     "felhasználták.</p>"));
        return;
      }
    }
    std::string error;
    // The first broken rule wins, and the comparison of the two entries comes last. The password
    // is not trimmed, just as in the JSON endpoints.
    if (password.empty()) error = text::kPasswordMissing;
    else if (utf8Length(password) < 8) error = text::kPasswordShort;
    else if (password.size() > kMaxPasswordBytes) error = text::kPasswordLong;
    else if (password != confirm) error = "A két jelszó nem egyezik.";
    if (!error.empty()) {
      // The token has not been used up yet, so the form is shown again with it and the user can
      // retry.
      writeHtml(res, 422, resetForm(token, error));
      return;
    }
    const std::string hash = crypto::hashPassword(password, config.passwordIterations);
    auto guard = db->lock();
    bool done = db->transaction([&] {
      // Looked up again: the link may have been used while the hash was computed.
      auto found = findEmailTokenLocked(token, "reset");
      if (!found) return false;
      db->prepare("UPDATE users SET password_hash = ? WHERE id = ?")
          .bind(1, hash)
          .bind(2, found->userId)
          .run();
      // Closes all open reset links of this user and not just the one opened, so an earlier mail
      // cannot set the password again.
      db->prepare(
            "UPDATE email_tokens SET used_at = ? WHERE user_id = ? AND purpose = 'reset' "
            "AND used_at IS NULL")
          .bind(1, now())
          .bind(2, found->userId)
          .run();
      return true;
    });
    if (!done) {
      writeHtml(res, 400, page("Érvénytelen link", "<p>A jelszó-visszaállító link érvénytelen, "
                                                   "lejárt vagy már felhasználták.</p>"));
      return;
    }
    writeHtml(res, 200, page("Jelszó módosítva", "<p>Az új jelszavadat elmentettük. Most már "
                                                 "bejelentkezhetsz vele az alkalmazásban.</p>"));
  }
};

DevServer::DevServer(Config config) : impl_(std::make_unique<Impl>(std::move(config))) {}

// Ends serving and joins the background thread before impl_, which that thread uses, is destroyed.
DevServer::~DevServer() { stop(); }

// Opens the port without accepting connections yet and returns the real port number, which matters
// when 0 was configured. Throws when the address or port cannot be bound.
int DevServer::bind() {
  auto &impl = *impl_;
  int port = impl.config.port;
  if (port == 0) {
    port = impl.http.bind_to_any_port(impl.config.host);
    if (port <= 0) throw std::runtime_error("cannot bind to " + impl.config.host);
  } else if (!impl.http.bind_to_port(impl.config.host, port)) {
    throw std::runtime_error("cannot bind to " + impl.config.host + ":" + std::to_string(port));
  }
  // The library listens with a tiny backlog; a burst of clients needs more room.
  if (impl.listenFd >= 0) ::listen(impl.listenFd, SOMAXCONN);
  // Must be set before requests are served, because linkBase() puts it into the links of e-mails.
  impl.port = port;
  port_ = port;
  return port;
}

// Blocks the calling thread until serving ends; bind() must have succeeded before.
bool DevServer::listen() { return impl_->http.listen_after_bind(); }

// Binding happens on the caller's thread, so a failure is thrown here and the port is known on
// return. Clients may connect right away: the backlog holds them until the new thread accepts.
int DevServer::start() {
  int port = bind();
  thread_ = std::thread([this] { listen(); });
  return port;
}

void DevServer::stop() {
  impl_->http.stop();
  // The joinable test covers a server run through listen() and a repeated stop(). It must not be
  // called from thread_ itself, which cannot join itself.
  if (thread_.joinable()) thread_.join();
}

void DevServer::waitUntilIdle() {
  // Holding the slot keeps the threads from being destroyed meanwhile; their
  // destructor waits for the same thing.
  std::lock_guard<std::mutex> lock(impl_->connectionThreads->mutex);
  // With no listening under way the slot is empty and the call returns at once.
  if (impl_->connectionThreads->current) impl_->connectionThreads->current->waitUntilIdle();
}

std::string DevServer::baseUrl() const { return impl_->linkBase(); }

}  // namespace devserver
