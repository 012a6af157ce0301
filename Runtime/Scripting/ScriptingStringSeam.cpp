/*
 * Keeps one shared pointer to the installed string functions; the table is not copied, so it must
 * outlive its installation.
 */
#include "Runtime/Scripting/ScriptingStringSeam.h"

namespace
{
const ScriptingStringFunctions* s_Functions;
}

void SetScriptingStringFunctions(const ScriptingStringFunctions* functions)
{
    s_Functions = functions;
}

const ScriptingStringFunctions* GetScriptingStringFunctions()
{
    return s_Functions;
}
