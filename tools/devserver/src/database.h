/*
 * Wraps SQLite in two owning classes: Database holds the connection and its mutex, and Statement
 * holds one prepared query on that connection. A caller takes lock(), prepares a statement, binds
 * its parameters, then steps through the rows or calls run(). The mutex is not taken by the other
 * methods, so holding the guard is the caller's duty, also around transaction() and
 * lastInsertId().
 */
#pragma once
// One SQLite connection shared by the request threads. Every use happens
// while holding the lock returned by lock(); statements are short.

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace devserver {

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string &what, int code) : std::runtime_error(what), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

class Statement {
public:
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, std::string_view text);
    // Without the overloads for const char* and std::string, such arguments would convert equally
    // well to several parameter types and the call would be ambiguous.
    Statement &bind(int index, const char *text) { return bind(index, std::string_view(text)); }
    Statement &bind(int index, const std::string &text) { return bind(index, std::string_view(text)); }
    Statement &bind(int index, std::int64_t value);
    // Keeps a literal 0 from being ambiguous between the 64-bit overload and a null const char*.
    Statement &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement &bind(int index, const std::optional<std::string> &text);
    Statement &bindNull(int index);

    // True while a row is available; throws on errors (constraint violations included).
    bool step();
    // One step is enough for an INSERT or UPDATE that returns no rows: SQLite carries it out
    // completely in that step.
    void run() { step(); }

    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::int64_t integer(int column) const;
    bool isNull(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

class Database {
public:
    explicit Database(const std::string &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The mutex is not recursive, so a thread that still holds the guard must not call lock()
    // again.
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }
    // Statement can be neither copied nor moved; returning it works because C++17 builds it
    // directly in the caller's variable.
    Statement prepare(std::string_view sql) { return Statement(m_db, sql); }
    void exec(const std::string &sql);
    std::int64_t lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
    int changes() const { return sqlite3_changes(m_db); }

    // Runs fn inside BEGIN IMMEDIATE ... COMMIT; rolls back when fn throws.
    template <typename Fn>
    auto transaction(Fn &&fn) {
        // Stands before the try, so there is no rollback when the transaction never began. SQLite
        // does not nest BEGIN, so fn must not call transaction() itself.
        exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                exec("COMMIT");
            } else {
                // Only an exception rolls back. An fn that returns early, or returns false, still
                // has its earlier writes committed.
                auto result = fn();
                exec("COMMIT");
                return result;
            }
        } catch (...) {
            // Calls SQLite directly and ignores the result, so a failing rollback cannot replace
            // the exception being rethrown.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    sqlite3 *m_db = nullptr;
    std::mutex m_mutex;
};

} // namespace devserver
