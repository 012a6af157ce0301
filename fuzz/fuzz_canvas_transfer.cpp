// Stored Canvas and CanvasGroup objects: the input's first byte picks the
// read (binary, byte-swapped or versioned under the class's own tree); the
// rest is split between a canvas and a group. Both are checked
// (CheckConsistency) and awakened on an active game object nested under an
// overlay canvas, with a second group below them, and one frame of the
// canvas hooks runs on an 800 x 600 screen. Nothing the bytes hold may end
// the process; afterwards every group's alpha is in [0, 1] and the canvas's
// sorting layer is valid or 0.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

class FuzzScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 800; }
    int32_t GetHeight() const override { return 600; }
};

ScreenManager* MakeScreenManager()
{
    return TAVIX_NEW(FuzzScreenManager, kMemManager)();
}

TypeTree* s_CanvasTree;
TypeTree* s_GroupTree;

TypeTree* TreeOf(ClassID classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    TypeTree* tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*object, *tree, 0);
    Object::DestroySingleObject(object);
    return tree;
}

void SetUp()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropConsoleLine);
    SetScreenManagerFactory(&MakeScreenManager);
    InitScreenManager();
    s_CanvasTree = TreeOf(kClassCanvas);
    s_GroupTree = TreeOf(kClassCanvasGroup);
}

void Read(Object& object, const TypeTree& tree, const uint8_t* data, size_t size, int kind)
{
    ReadObjectAs(object, tree, data, size, kind);
}

// A stored component read, checked and attached as a load would.
template<class T>
T* Load(GameObject& go, const TypeTree& tree, const uint8_t* data, size_t size, int kind)
{
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    Read(*component, tree, data, size, kind);
    // The stored game object reference is the loader's business: the game
    // object lists the component and the component names it, as after a
    // load, before the check and the awakening.
    go.AppendComponentEntry(component);
    component->SetGameObjectInternal(&go);
    component->CheckConsistency();
    go.UpdateSupportedMessages();
    component->AwakeFromLoad(kDidLoadFromDisk);
    return component;
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int kind = data[0] % 3;
    const size_t split = 1 + (size - 1) * (data[1] % 16) / 16;
    const uint8_t* canvasBytes = data + 2;
    const size_t canvasSize = split > 2 ? split - 2 : 0;
    const uint8_t* groupBytes = data + 2 + canvasSize;
    const size_t groupSize = size - 2 - canvasSize;

    GameObject* root = CreateGameObjectWithComponents("root", "RectTransform", nullptr);
    UI::Canvas* rootCanvas = static_cast<UI::Canvas*>(AddComponent(*root, kClassCanvas));
    rootCanvas->SetEnabled(false);
    rootCanvas->SetRenderMode(UI::kRenderModeOverlay);
    rootCanvas->SetEnabled(true);
    GameObject* go = CreateGameObjectWithComponents("fuzz", "RectTransform", nullptr);
    go->GetTransform().SetParent(&root->GetTransform());
    GameObject* leaf = CreateGameObjectWithComponents("leaf", "RectTransform", nullptr);
    leaf->GetTransform().SetParent(&go->GetTransform());
    UI::CanvasGroup* leafGroup = static_cast<UI::CanvasGroup*>(AddComponent(*leaf, kClassCanvasGroup));

    UI::Canvas* canvas = Load<UI::Canvas>(*go, *s_CanvasTree, canvasBytes, canvasSize, kind);
    UI::CanvasGroup* group = Load<UI::CanvasGroup>(*go, *s_GroupTree, groupBytes, groupSize, kind);
    leafGroup->SetAlpha(group->GetAlpha());

    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    CallPlayerLoopHook(hooks.CanvasUpdate);
    CallPlayerLoopHook(hooks.CanvasCameraSpaceUpdate);
    CallPlayerLoopHook(hooks.CanvasWillRender);
    CallPlayerLoopHook(hooks.CanvasPrepareWorldSpace);
    CallPlayerLoopHook(hooks.CanvasPrepareCameraSpace);
    CallPlayerLoopHook(hooks.CanvasRenderOverlay, 0);
    CallPlayerLoopHook(hooks.CanvasUpdate);

    for (UI::CanvasGroup* checked : {group, leafGroup})
        Check(checked->GetAlpha() >= 0.0f && checked->GetAlpha() <= 1.0f);
    const int32_t layer = canvas->GetSortingLayerID();
    TagManager* tags = GetTagManagerPtr();
    Check(layer == 0 || (tags != nullptr && tags->IsSortingLayerIDValid(uint32_t(layer))));
    Check(UI::GetInheritedAlpha(leaf->GetTransform(), nullptr, 1.0f) >= 0.0f);

    DestroyObjectHighLevel(root, true);
    return 0;
}
