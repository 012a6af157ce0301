/*
 * Adds PreloadData to the class registrations, the one class registered here.
 */
#include "Runtime/PersistentManager/PersistentManagerClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/PersistentManager/PreloadData.h"

void RegisterPersistentManagerClasses()
{
    AddClassRegistration<PreloadData>();
}
