/*
 * Raises the script exception by which an unimplemented internal call reports its name.
 */
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"

void RaiseInternalCallNotImplemented(const char* name)
{
    RaiseTavixException("The internal call %s is not implemented in this build.", name);
}
