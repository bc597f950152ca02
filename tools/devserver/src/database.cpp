/*
 * Puts SQLite behind two owning classes: Database opens the file, sets up the connection and
 * brings the tables up to date, and Statement carries one prepared query from binding through
 * stepping to reading columns. SQLite errors from opening, preparing, binding, stepping and exec
 * become DatabaseError with the result code. Values are bound before the first step, and columns
 * are read only after a step that returned true.
 */
#include "database.h"

namespace devserver {

namespace {

// Run at each opening, hence IF NOT EXISTS throughout. A table that already exists is left as it
// is, so a column added here also needs a migration step in the constructor. NOCASE makes
// addresses that differ only in ASCII case collide in users.
const char *kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  full_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  avatar_url TEXT,
  email_verified INTEGER NOT NULL DEFAULT 0,
  two_factor_enabled INTEGER NOT NULL DEFAULT 0,
  totp_secret TEXT,
  totp_pending_secret TEXT,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS recovery_codes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  used_at INTEGER
);
CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device TEXT NOT NULL,
  platform TEXT NOT NULL,
  os_version TEXT NOT NULL,
  app_version TEXT NOT NULL,
  device_id TEXT NOT NULL,
  ip_address TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  last_seen INTEGER NOT NULL,
  revoked_at INTEGER,
  expires_at INTEGER
);
CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user_id);
CREATE TABLE IF NOT EXISTS email_tokens (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  purpose TEXT NOT NULL,
  new_email TEXT,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE TABLE IF NOT EXISTS login_failures (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL COLLATE NOCASE,
  at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS login_failures_by_email ON login_failures(email, at);
CREATE TABLE IF NOT EXISTS outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  recipient TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  link TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
)sql";

[[noreturn]] void fail(sqlite3 *db, const std::string &what, int code) {
    // Without a handle there is no connection message, so the general text for the code is used.
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)), code);
}

} // namespace

Statement::Statement(sqlite3 *db, std::string_view sql) : m_db(db) {
    int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    // When preparing fails SQLite leaves the statement null, so nothing is lost although the
    // destructor does not run after this throw.
    if (rc != SQLITE_OK) fail(m_db, "prepare", rc);
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

Statement &Statement::bind(int index, std::string_view text) {
    // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the text, so the
    // caller's string may go away before step.
    int rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail(m_db, "bind", rc);
    return *this;
}

Statement &Statement::bind(int index, std::int64_t value) {
    int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK) fail(m_db, "bind", rc);
    return *this;
}

Statement &Statement::bind(int index, const std::optional<std::string> &text) {
    return text ? bind(index, std::string_view(*text)) : bindNull(index);
}

Statement &Statement::bindNull(int index) {
    int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK) fail(m_db, "bind", rc);
    return *this;
}

// True means a row is ready and false that the statement has finished. Other results throw,
// including a lock that outlasts the busy timeout.
bool Statement::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(m_db, "step", rc);
}

std::string Statement::text(int column) const {
    // The text is fetched before its length, since fetching may convert the value and the length
    // must be that of the result. NULL reads as an empty string here; optionalText keeps the two
    // apart.
    auto p = sqlite3_column_text(m_stmt, column);
    int n = sqlite3_column_bytes(m_stmt, column);
    return p ? std::string(reinterpret_cast<const char *>(p), static_cast<std::size_t>(n)) : std::string();
}

std::optional<std::string> Statement::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

Database::Database(const std::string &path) {
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails. It holds the message, which is
        // copied before the handle is closed.
        std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError("open " + path + ": " + message, rc);
    }
    // Waits up to five seconds for a lock held by another connection before giving up with an
    // error.
    sqlite3_busy_timeout(m_db, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    // SQLite enforces foreign keys per connection and usually has them off; without this, deleting
    // a user would leave the rows that ON DELETE CASCADE should remove.
    exec("PRAGMA foreign_keys=ON");
    exec(kSchema);
    // Databases made before sessions kept their expiry gain the column; their rows stay NULL.
    bool hasExpiry = false;
    {
        // Column 1 of table_info is the column's name. The inner block finalizes the statement
        // before the table is altered.
        Statement columns(m_db, "PRAGMA table_info(sessions)");
        while (columns.step()) hasExpiry = hasExpiry || columns.text(1) == "expires_at";
    }
    if (!hasExpiry) exec("ALTER TABLE sessions ADD COLUMN expires_at INTEGER");
}

Database::~Database() { sqlite3_close(m_db); }

void Database::exec(const std::string &sql) {
    char *error = nullptr;
    int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is copied before SQLite's buffer is freed; freeing null does nothing.
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DatabaseError(message, rc);
    }
}

} // namespace devserver
