/*
 * Registers the delayed-call manager class when RegisterGameCodeClasses is called.
 */
#include "Runtime/GameCode/GameCodeClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GameCode/DelayedCallManager.h"

void RegisterGameCodeClasses()
{
    AddClassRegistration<DelayedCallManager>();
}
