#include "Runtime/BaseClasses/PreloadData.h"

#include "Runtime/BaseClasses/GeneratedClassList.h"

// Registered from the class table: its registered base is NamedObject.
void PreloadData::RegisterClass()
{
    RegisterBuiltinClassFromTable(kClassPreloadData);
}

IMPLEMENT_OBJECT_FACTORY(PreloadData, false)
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
