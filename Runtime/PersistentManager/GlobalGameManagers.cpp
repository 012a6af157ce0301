/*
 * Fills the selected manager slots from one file, then loads the preload list, the objects it
 * names and the rest of a second file, in that order. An error returns its message at once: slots
 * already filled stay filled, and DoneLoadingManagers is not called.
 */
#include "Runtime/PersistentManager/GlobalGameManagers.h"

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/PersistentManager/PreloadData.h"

std::string LoadGlobalGameManagers(const char* path, const char* assetsPath, int32_t slotMask)
{
    ManagerContext& context = GetManagerContext();
    for (int32_t slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        // Bit n of the mask selects slot n, so a mask of 5 selects slots 0 and 2. A slot without a
        // class ID is skipped even when selected.
        if ((uint32_t(slotMask) & (1u << slot)) == 0 || context.m_ManagerClassIDs[slot] == kClassIDNone)
            continue;
        context.m_Managers[slot] = LoadManagerFromFile(path, slot);
    }

    PreloadData* preload = dynamic_object_cast<PreloadData>(LoadManagerFromFile(assetsPath, 0));
    if (preload == nullptr)
        return "PreloadData is missing. It should always be there.";

    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    {
        // Copied: loading may destroy or change the PreloadData object.
        std::vector<InstanceID, StlAllocator<InstanceID, kMemTempJobAlloc>> assets;
        preload->GetAssetInstanceIDs(assets);
        loader->LoadObjectsThreaded(assets.data(), int32_t(assets.size()));
    }
    if (loader->LoadFileCompletely(assetsPath) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";
    loader->DoneLoadingManagers();
    return std::string();
}
