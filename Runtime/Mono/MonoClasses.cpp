/*
 * Registers the area's three classes; only MonoBehaviour brings hooks, which set up and take down
 * its messages and property binding.
 */
#include "Runtime/Mono/MonoClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

void RegisterMonoClasses()
{
    AddClassRegistration<MonoBehaviour>(&MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass);
    AddClassRegistration<MonoScript>();
    AddClassRegistration<MonoManager>();
}
