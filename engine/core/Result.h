#pragma once

#include <string>
#include <utility>
#include <variant>

#include "engine/core/Assert.h"

namespace spy {

/// An expected failure: a missing or malformed file, an HTTP error, a full disk.
/// The message names the file, object and field where they are known.
struct Error {
    std::string message;
};

/// The value of an operation that can fail in an expected way; callers pass the error up.
template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool Ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return Ok(); }

    T& Value() &
    {
        SPY_ASSERT(Ok());
        return std::get<T>(m_state);
    }
    const T& Value() const&
    {
        SPY_ASSERT(Ok());
        return std::get<T>(m_state);
    }
    T&& Value() &&
    {
        SPY_ASSERT(Ok());
        return std::get<T>(std::move(m_state));
    }
    const Error& GetError() const
    {
        SPY_ASSERT(!Ok());
        return std::get<Error>(m_state);
    }
    const std::string& Message() const { return GetError().message; }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool Ok() const { return !m_failed; }
    explicit operator bool() const { return Ok(); }
    const Error& GetError() const
    {
        SPY_ASSERT(m_failed);
        return m_error;
    }
    const std::string& Message() const { return GetError().message; }

private:
    Error m_error;
    bool m_failed = false;
};

inline Error MakeError(std::string message) { return Error{std::move(message)}; }

} // namespace spy
