// Stored lightmap settings: any bytes read as a LightmapSettings through one
// of the three reads (plain, byte-swapped, versioned under the class's own
// type tree; input byte 0, bits 0-1), awakened as loaded, merged as an
// additive scene into a loaded manager (three lightmaps, two GI systems)
// with two renderers of the scene, then unloaded again. The manager must
// hold at most 65,533 lightmaps with a texture-ID pair each, the renderers'
// indices must point into the list or mean none, and the unload must give
// the manager back its own three lightmaps.

#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/PersistentManager/AwakeQueue.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
enum : int32_t { kClassFuzzRenderer = 7 };

class FuzzRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(FuzzRenderer, Renderer, ClassID(kClassFuzzRenderer))
public:
    FuzzRenderer(int32_t label, int32_t mode) : Renderer(3, label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    void Render(int32_t, const VertexChannelBindings&) override {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); }
};
}

IMPLEMENT_OBJECT_CLASS(FuzzRenderer, false)

namespace
{
constexpr int32_t kScene = 77;
constexpr int32_t kOwnLightmaps = 3;

TypeTree* s_Tree = nullptr;
LightmapSettings* s_Current = nullptr;
EnlightenSceneMapping* s_OwnMapping = nullptr;
GameObject* s_GameObjects[2] = {};
FuzzRenderer* s_Renderers[2] = {};

LightmapSettings* MakeSettings()
{
    LightmapSettings* settings = static_cast<LightmapSettings*>(
        Object::Produce(kClassLightmapSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    return settings;
}

void TearDown()
{
    delete s_Tree;
    s_Tree = nullptr;
    delete s_OwnMapping;
    s_OwnMapping = nullptr;
    for (GameObject*& gameObject : s_GameObjects)
    {
        DestroyObjectHighLevel(gameObject, true);
        gameObject = nullptr;
    }
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    Object::DestroySingleObject(s_Current);
    s_Current = nullptr;
    StopTextureFuzzEngine();
}

void SetUp()
{
    AddClassRegistrationCallbacks(ClassID(kClassFuzzRenderer), &FuzzRenderer::RegisterClass, nullptr, nullptr,
                                  nullptr);
    StartTextureFuzzEngine();
    LightmapSettings* prototype = MakeSettings();
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*prototype, *s_Tree, 0);
    Object::DestroySingleObject(prototype);

    s_Current = MakeSettings();
    LightmapData lightmaps[kOwnLightmaps] = {};
    s_Current->SetLightmaps(lightmaps, kOwnLightmaps);
    EnlightenSceneMapping& mapping = s_Current->GetEnlightenSceneMapping();
    for (int32_t i = 0; i < 2; ++i)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer = 100 + i;
        renderer.systemId = i;
        mapping.m_Renderers.push_back(renderer);
        EnlightenSystemInformation system;
        system.rendererIndex = i;
        system.rendererSize = 1;
        system.atlasIndex = i;
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = i;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    mapping.RebuildRendererLookup();
    s_Current->ResetSceneRanges(1);
    s_OwnMapping = new EnlightenSceneMapping(mapping);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, s_Current);

    for (int32_t i = 0; i < 2; ++i)
    {
        s_GameObjects[i] = CreateGameObjectWithComponents("Lit", "Transform", nullptr);
        s_Renderers[i] = static_cast<FuzzRenderer*>(AddComponent(*s_GameObjects[i], ClassID(kClassFuzzRenderer)));
    }
    std::atexit(&TearDown);
}

bool IndexFits(uint16_t index, size_t count)
{
    return index >= LightmapSettings::kFirstNoLightmapIndex || index < count;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t kind = (data[0] & 3) % 3;

    LightmapSettings* loaded = MakeSettings();
    ReadObjectAs(*loaded, *s_Tree, data + 1, size - 1, kind);
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    if (loaded->GetLightmapTextureIDCount() != int32_t(loaded->GetLightmaps().size()))
        abort();
    loaded->GetLightmapDecodeValues();

    // The scene's renderers point at its first lightmap and at none.
    s_Renderers[0]->SetLightmapIndex(0);
    s_Renderers[0]->SetLightmapIndexDynamic(0);
    s_Renderers[1]->SetLightmapIndex(0xFFFE);
    s_Renderers[1]->SetLightmapIndexDynamic(kNoLightmapIndex);
    AwakeQueue queue(kMemTempAlloc);
    queue.Add(*loaded);
    queue.Add(*s_Renderers[0]);
    queue.Add(*s_Renderers[1]);
    LightmapSettings::OnSceneLoaded(kScene, queue, 1);

    const size_t count = s_Current->GetLightmaps().size();
    if (count > size_t(LightmapSettings::kMaxLightmaps) ||
        s_Current->GetLightmapTextureIDCount() != int32_t(count) || !IndexFits(s_Renderers[0]->GetLightmapIndex(), count) ||
        s_Renderers[1]->GetLightmapIndex() != 0xFFFE)
        abort();
    const EnlightenSceneMapping& mapping = s_Current->GetEnlightenSceneMapping();
    for (const EnlightenRendererLookupEntry& entry : mapping.m_RendererLookup)
        if (entry.rendererIndex < 0 || size_t(entry.rendererIndex) >= mapping.m_Renderers.size())
            abort();

    LightmapSettings::OnSceneUnloaded(kScene);
    if (s_Current->GetLightmaps().size() != size_t(kOwnLightmaps) || s_Current->GetSceneRanges().size() != 1)
        abort();
    // A corrupt mapping may not leave cleanly (its ranges name systems it
    // lacks); the next input starts from the manager's own again.
    s_Current->GetEnlightenSceneMapping() = *s_OwnMapping;
    Object::DestroySingleObject(loaded);
    return 0;
}
