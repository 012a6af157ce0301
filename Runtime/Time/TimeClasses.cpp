#include "Runtime/Time/TimeClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Time/TimeManager.h"

void RegisterTimeClasses()
{
    AddClassRegistration<TimeManager>();
}
