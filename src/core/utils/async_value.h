#pragma once

#include <QString>

#include <exception>
#include <optional>

// State of an asynchronous holder: loading, data or error. A refresh enters
// loading while still carrying the previous data or error, so views can keep
// showing what they had. An error that follows a value may keep that value as
// its previous value (failed()): views still show the error, but the holder's
// operations can go on from the value.
template <class T>
class AsyncValue {
public:
    enum class Kind { Loading, Data, Error };

    static AsyncValue loading() { return AsyncValue(Kind::Loading); }
    static AsyncValue data(T value) {
        AsyncValue v(Kind::Data);
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error, QString message) {
        AsyncValue v(Kind::Error);
        v.m_error = std::move(error);
        v.m_errorMessage = std::move(message);
        return v;
    }

    // Loading again, keeping whatever was there.
    AsyncValue refreshing() const {
        AsyncValue v = *this;
        v.m_kind = Kind::Loading;
        return v;
    }

    // The error state that follows this one, carrying its current value as the
    // previous value.
    AsyncValue failed(std::exception_ptr error, QString message) const {
        AsyncValue v = AsyncValue::error(std::move(error), std::move(message));
        if (const T *current = currentValue()) v.m_previous = *current;
        return v;
    }

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_kind == Kind::Loading; }
    // The current data: in the data state, or the previous data during a refresh.
    bool hasValue() const { return m_value.has_value() && m_kind != Kind::Error; }
    bool hasError() const { return m_kind == Kind::Error || (m_kind == Kind::Loading && m_error && !m_value); }
    const T *value() const { return hasValue() ? &*m_value : nullptr; }
    T valueOr(T fallback) const { return hasValue() ? *m_value : std::move(fallback); }
    // The value of a data state, or the previous value a loading or error state carries.
    const T *currentValue() const {
        if (hasValue()) return &*m_value;
        return m_previous ? &*m_previous : nullptr;
    }
    std::exception_ptr error() const { return hasError() ? m_error : nullptr; }
    QString errorMessage() const { return hasError() ? m_errorMessage : QString(); }

private:
    explicit AsyncValue(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    std::optional<T> m_value;
    std::optional<T> m_previous; // behind an error, see failed()
    std::exception_ptr m_error;
    QString m_errorMessage;
};
