/*
 * Holds the installed function table by pointer, so the table must outlive its use.
 */
#include "Runtime/BaseClasses/ScriptingWrapperSeam.h"

namespace
{
const ScriptingWrapperFunctions* s_Functions;
}

void SetScriptingWrapperFunctions(const ScriptingWrapperFunctions* functions)
{
    s_Functions = functions;
}

const ScriptingWrapperFunctions* GetScriptingWrapperFunctions()
{
    return s_Functions;
}
