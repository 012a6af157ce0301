/*
 * Expands the arguments into a local string that lives until LogMessage returns, and ends the
 * argument list before logging.
 */
#include "Runtime/Archive/ArchiveLog.h"

#include <cstdarg>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

void LogArchiveError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = VFormatString(format, args);
    va_end(args);
    LogMessage(text.c_str(), 0, "", 0, kLogError, 0);
}
