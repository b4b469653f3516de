#pragma once
// The one exception root of the program, EKelvorError, and the errors of the
// measurement core. Readers of damaged files and bad list indexes raise these;
// the XML tree's and the report's errors derive from the same root. The caller
// shows the text to the operator.
#include <stdexcept>
#include <string>

namespace kelvor {

class EKelvorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Damaged or unexpected value stream: "Stream read error", "Invalid property value".
class EReadError : public EKelvorError {
public:
    using EKelvorError::EKelvorError;
};

// The stream did not take the bytes.
class EWriteError : public EKelvorError {
public:
    using EKelvorError::EKelvorError;
};

// A file could not be opened.
class EFOpenError : public EKelvorError {
public:
    using EKelvorError::EKelvorError;
};

// Index outside a list: "List index out of bounds (N)".
class EListError : public EKelvorError {
public:
    explicit EListError(long long index)
        : EKelvorError("List index out of bounds (" + std::to_string(index) + ")")
    {
    }
};

inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SWriteError = "Stream write error";

} // namespace kelvor
