/*
 * Keeps the one installed loader as a plain pointer, null until set.
 */
#include "Runtime/BaseClasses/PersistentObjectLoader.h"

namespace
{
PersistentObjectLoader* s_Loader;
}

void SetPersistentObjectLoader(PersistentObjectLoader* loader)
{
    s_Loader = loader;
}

PersistentObjectLoader* GetPersistentObjectLoader()
{
    return s_Loader;
}
