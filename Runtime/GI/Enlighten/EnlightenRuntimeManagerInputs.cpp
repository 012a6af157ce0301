// The frame step's material and environment inputs.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

void EnlightenRuntimeManager::RenderPendingMaterials()
{
    // Rendering materials into albedo and emission comes with the meta pass;
    // until then the pending systems wait.
}

void EnlightenRuntimeManager::UpdateEnvironment()
{
}
