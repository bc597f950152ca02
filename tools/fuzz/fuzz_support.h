#pragma once
// Shared by the fuzz targets over the client: a way to finish a coroutine that
// never waits, and the input as JSON.

#include "fuzz_input.h"

#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace fuzz {

// Runs a task whose awaits all complete at once (in-memory store, no I/O).
template <class T>
T finishNow(QCoro::Task<T> task) {
    std::optional<T> out;
    auto runner = [](QCoro::Task<T> t, std::optional<T> &result) -> QCoro::Task<void> {
        result = co_await std::move(t);
    };
    auto running = runner(std::move(task), out);
    FUZZ_CHECK(out.has_value());
    return std::move(*out);
}

// The input as JSON when it parses, else as a JSON text holding its bytes as
// Latin-1 (every byte sequence then reaches the readers in some form).
inline nlohmann::ordered_json jsonFrom(const std::uint8_t *data, std::size_t size) {
    auto parsed = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (!parsed.is_discarded()) return parsed;
    return QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size)).toStdString();
}

inline QByteArray bytes(const std::uint8_t *data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace fuzz
