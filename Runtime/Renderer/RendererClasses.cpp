/*
 * Registers the Renderer class together with its initialise, post-initialise and cleanup
 * functions.
 */
#include "Runtime/Renderer/RendererClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Renderer/Renderer.h"

void RegisterRendererClasses()
{
    AddClassRegistration<Renderer>(&Renderer::InitializeClass, &Renderer::PostInitializeClass, &Renderer::CleanupClass);
}
