#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Constant-initialised: usable from any static initialiser.
constinit GlobalCallbacks s_GlobalCallbacks;
}

GlobalCallbacks& GlobalCallbacks::Get() { return s_GlobalCallbacks; }
