/*
 * Builds the game object trees that the canvas tests run on and counts the messages sent to them.
 * SetUp installs a screen manager with a settable size, MakeObject and MakeCanvas create the
 * objects, and TearDown destroys them through the list of roots before it releases the screen
 * manager. RegisterCanvasTestClasses must have registered the MessageCounter class before
 * MakeObject adds one.
 */
#include "tests/Canvas/CanvasTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/ObjectCleanup.h"

IMPLEMENT_OBJECT_CLASS(MessageCounter, false)

namespace
{
// The size is static, so SetScreenSize can set it before the factory has created an instance, and
// a value outlives the test that set it.
class TestScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    static inline int32_t width = 800;
    static inline int32_t height = 600;
};

ScreenManager* MakeTestScreenManager()
{
    return TAVIX_NEW(TestScreenManager, kMemManager)();
}

// The member pointer is a template argument, so each counter gets a plain function of its own that
// fits the handler signature.
template<int MessageCounter::*kCount>
void Count(void* receiver, int32_t, MessageData&)
{
    ++(static_cast<MessageCounter*>(receiver)->*kCount);
}

void InitializeMessageCounter()
{
    const ClassID id = ClassID(kClassMessageCounter);
    RegisterMessageHandler(id, kOnCanvasHierarchyChanged, &Count<&MessageCounter::hierarchyChanged>,
                           kMessageNoParameter);
    RegisterMessageHandler(id, kOnCanvasGroupChanged, &Count<&MessageCounter::groupChanged>, kMessageNoParameter);
    RegisterMessageHandler(id, kTransformChanged, &Count<&MessageCounter::transformChanged>, kMessageIntParameter);
    RegisterMessageHandler(id, kOnRectTransformDimensionsChange, &Count<&MessageCounter::dimensionsChanged>,
                           kMessageNoParameter);
}
}

void RegisterCanvasTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(kClassMessageCounter), &MessageCounter::RegisterClass,
                                  &InitializeMessageCounter, nullptr, nullptr);
}

void CanvasTest::SetUp()
{
    ASSERT_NE(nullptr, UI::GetCanvasManagerPtr());
    ASSERT_TRUE(UI::GetCanvasManager().GetCanvases().empty()) << "a previous test left canvases listed";
    // Undoes a size left in the statics by an earlier test.
    SetScreenSize(800, 600);
    SetScreenManagerFactory(&MakeTestScreenManager);
    InitScreenManager();
}

void CanvasTest::TearDown()
{
    // Only objects made without a parent are listed; the others go with their root.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        DestroyObjectHighLevel(*it, true);
    roots.clear();
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
}

void CanvasTest::SetScreenSize(int32_t width, int32_t height)
{
    TestScreenManager::width = width;
    TestScreenManager::height = height;
}

GameObject* CanvasTest::MakeObject(const char* name, GameObject* parent)
{
    GameObject* go = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
    // Added before SetParent, so the counter is in place for messages caused by the parenting.
    AddComponent(*go, ClassID(kClassMessageCounter));
    if (parent != nullptr)
        go->GetTransform().SetParent(&parent->GetTransform());
    else
        roots.push_back(go);
    return go;
}

UI::Canvas* CanvasTest::MakeCanvas(const char* name, GameObject* parent, int32_t mode)
{
    GameObject* go = MakeObject(name, parent);
    UI::Canvas* canvas = static_cast<UI::Canvas*>(AddComponent(*go, kClassCanvas));
    canvas->SetRenderMode(mode);
    // The mode decides where the manager lists the canvas: join again.
    canvas->SetEnabled(false);
    canvas->SetEnabled(true);
    return canvas;
}

// Needs a game object made by MakeObject, which gives it the counter this lookup expects.
MessageCounter& CanvasTest::Counter(Component& component)
{
    return *static_cast<MessageCounter*>(component.GetGameObject().QueryComponentExactClassID(ClassID(kClassMessageCounter)));
}

UI::Canvas* CanvasTest::MakeOrderedCanvas(const char* name, int32_t order)
{
    UI::Canvas* canvas = MakeCanvas(name);
    // The order is set while the canvas is out of the manager's lists, so it joins them with its
    // final value.
    canvas->SetEnabled(false);
    canvas->SetSortingOrder(order);
    canvas->SetEnabled(true);
    return canvas;
}
