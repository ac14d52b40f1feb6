/*
 * Declares the exception types the ZIP engine throws. It has one common base for engine failures
 * and ten named kinds derived from it. A separate zlib branch derives from the platform Exception
 * instead, so a handler for EZipException does not catch EZLibError or EZCompressionError.
 */
#pragma once

#include "platform/Exception.h"

namespace zip {

// Failures that end an operation of the ZIP engine; each carries only its text.
class EZipException : public Exception
{
public:
    using Exception::Exception;
};

// Each generated class only inherits its base's constructors and adds nothing, so the kinds differ
// by type alone; the macro is undefined once the list is done.
#define SERRAVEL_ZIP_EXCEPTION(name, base)                                                                             \
    class name : public base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        using base::base;                                                                                              \
    };

SERRAVEL_ZIP_EXCEPTION(EBadZipFile, EZipException)
SERRAVEL_ZIP_EXCEPTION(EIncompleteZip, EZipException)
SERRAVEL_ZIP_EXCEPTION(ENotAZipFile, EZipException)
SERRAVEL_ZIP_EXCEPTION(EFatalUnzipError, EZipException)
SERRAVEL_ZIP_EXCEPTION(EUserCanceled, EZipException)
SERRAVEL_ZIP_EXCEPTION(EBiggerThanUncompressed, EZipException)
SERRAVEL_ZIP_EXCEPTION(ENotEnoughRoom, EZipException)
SERRAVEL_ZIP_EXCEPTION(ECantWriteUCF, EZipException)
SERRAVEL_ZIP_EXCEPTION(ECanceledUnzipToBuffer, EZipException)
SERRAVEL_ZIP_EXCEPTION(EConfigFileSaveError, EZipException)

// Failures of zlib calls.
SERRAVEL_ZIP_EXCEPTION(EZLibError, Exception)
SERRAVEL_ZIP_EXCEPTION(EZCompressionError, EZLibError)

#undef SERRAVEL_ZIP_EXCEPTION

} // namespace zip
