// The error kinds the framework helpers throw, beside the standard ones they use
// directly (std::invalid_argument for a bad argument, std::out_of_range for an
// index or a position outside its range). Each helper documents what it throws and
// with which message; the messages are fixed, so callers and tests may compare them.
#pragma once

#include <stdexcept>
#include <string>

namespace VantorGame::Utilities {

// A look-up by key found nothing (a dictionary's indexer, a state that was never
// registered).
class KeyNotFoundException : public std::out_of_range {
public:
    explicit KeyNotFoundException(const std::string& message) : std::out_of_range(message) {}
};

// The operation cannot run in the object's current state (a minimum of an empty
// sequence, for instance).
class InvalidOperationException : public std::logic_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

}  // namespace VantorGame::Utilities
