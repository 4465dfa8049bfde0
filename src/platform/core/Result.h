#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

/// Why an operation failed, in words a user or a log can take as they stand
/// (usually the system's own description).
struct Error
{
    QString text;
};

/// The outcome of everything in the platform layer that can fail: a value,
/// or an error text. Marked [[nodiscard]] so that no caller can drop it.
///
///     Result<QString> r = readName(path);
///     if (!r)
///         return r.failure();        // hand the failure on
///     use(*r);
template<typename T>
class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {}
    Result(Error error)
        : m_state(std::in_place_index<1>, std::move(error))
    {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    T valueOr(T fallback) const & { return ok() ? value() : std::move(fallback); }
    std::optional<T> toOptional() const &
    {
        return ok() ? std::optional<T>(value()) : std::nullopt;
    }

    /// The failure's text; empty on success.
    QString error() const { return ok() ? QString() : std::get<1>(m_state).text; }

    /// The failure, for handing it on as another result type's.
    Error failure() const { return Error{ error() }; }

private:
    std::variant<T, Error> m_state;
};

/// An outcome without a value: success, or an error text.
template<>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {}

    static Result success() { return {}; }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    QString error() const { return m_error ? m_error->text : QString(); }
    Error failure() const { return Error{ error() }; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

/// A failure with the given text, for `return fail(...)` in any Result.
inline Error fail(QString text)
{
    return Error{ std::move(text) };
}

} // namespace platform
