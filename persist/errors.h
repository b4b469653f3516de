#pragma once
// Errors raised by the XML tree and the persistent items. The lists catch
// them around every file operation and report a failed load or save.
#include "base/errors.h"

#include <string>

namespace kelvor {

class EPersistError : public EKelvorError {
public:
    using EKelvorError::EKelvorError;
};

// Text that the XML subset cannot read.
class EXMLParseError : public EPersistError {
public:
    using EPersistError::EPersistError;
};

// A file that cannot be opened, read or written.
class EFileError : public EPersistError {
public:
    using EPersistError::EPersistError;
};

// A value that cannot be converted ("Invalid variant type conversion",
// "'x' is not a valid floating point value").
class EConvertError : public EPersistError {
public:
    using EPersistError::EPersistError;
};

// A name that another item of the same list already has.
class ENameError : public EPersistError {
public:
    using EPersistError::EPersistError;
};

// An index outside a list: "List index out of bounds (N)".
class EItemIndexError : public EPersistError {
public:
    explicit EItemIndexError(long long index)
        : EPersistError("List index out of bounds (" + std::to_string(index) + ")")
    {
    }
};

} // namespace kelvor
