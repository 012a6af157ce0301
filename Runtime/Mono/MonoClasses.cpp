#include "Runtime/Mono/MonoClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mono/MonoManager.h"

void RegisterMonoClasses()
{
    AddClassRegistration<MonoManager>();
}
