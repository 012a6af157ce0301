/*
 * Registers both effects classes; only FlareLayer passes start-up and clean-up functions, so the
 * area's set-up hangs on it.
 */
#include "Runtime/Effects/EffectsClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Effects/FlareLayer.h"

void RegisterEffectsClasses()
{
    AddClassRegistration<Flare>();
    AddClassRegistration<FlareLayer>(&FlareLayer::InitializeClass, nullptr, &FlareLayer::CleanupClass);
}
