#include "Runtime/UI/UIClasses.h"

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxResourceRelease.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
void OnTransformChangedMessage(void* receiver, int32_t, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnCanvasHierarchyChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged();
}

// Every live canvas drops its batches' device buffers.
void ReleaseAllCanvasBatchResources()
{
    std::vector<Object*> canvases;
    Object::FindAllDerivedObjects(kClassCanvas, canvases, false);
    for (Object* canvas : canvases)
        static_cast<Canvas*>(canvas)->ReleaseBatchResources();
}
}

void Canvas::InitializeClass()
{
    RegisterMessageHandler(kClassCanvas, kTransformChanged, &OnTransformChangedMessage, kMessageIntParameter);
    RegisterMessageHandler(kClassCanvas, kOnCanvasHierarchyChanged, &OnCanvasHierarchyChangedMessage,
                           kMessageNoParameter);
    CreateCanvasManager();
    GetGfxResourceReleaseCallbacks().Register(&ReleaseAllCanvasBatchResources);
}

void Canvas::CleanupClass()
{
    GetGfxResourceReleaseCallbacks().Unregister(&ReleaseAllCanvasBatchResources);
    DestroyCanvasManager();
}
}  // namespace UI

void RegisterUIClasses()
{
    AddClassRegistration<UI::Canvas>(&UI::Canvas::InitializeClass, nullptr, &UI::Canvas::CleanupClass);
    AddClassRegistration<UI::CanvasGroup>(&UI::CanvasGroup::InitializeClass, nullptr, &UI::CanvasGroup::CleanupClass);
}
