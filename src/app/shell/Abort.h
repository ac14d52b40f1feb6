#pragma once

#include "platform/Exception.h"

// Ends an operation quietly: the user has been told why already, so
// whoever catches it shows nothing.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};
