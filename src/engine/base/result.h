// Result<T>: what a fallible engine call returns at a module boundary.
//
// Either a value or a failure message meant for a person ("data/x.json: /a: expected
// a number"). The message is the whole report: callers log it (or pass it up)
// once, so a refusal prints one line. Include through base.h.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/base/assert.h"

namespace engine {

// The failure side of a Result: engine::Fail("what went wrong").
struct Failure {
    std::string message;
};

inline Failure Fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.message)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }

    // The value; asking a failed result for it is a programmer error.
    T& Value() & {
        ENGINE_ASSERT(Ok(), "read the value of a failed Result");
        return *value_;
    }
    const T& Value() const& {
        ENGINE_ASSERT(Ok(), "read the value of a failed Result");
        return *value_;
    }
    T&& Value() && {
        ENGINE_ASSERT(Ok(), "read the value of a failed Result");
        return std::move(*value_);
    }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    // The value, or `fallback` when the call failed.
    T ValueOr(T fallback) const& { return Ok() ? *value_ : std::move(fallback); }

    // The failure message; empty when the call succeeded.
    const std::string& Error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

// A fallible call with nothing to return: `return {};` succeeds.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), error_(std::move(failure.message)) {}

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace engine
