#include "Runtime/UI/UIClasses.h"

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxResourceRelease.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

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

void RendererTransformChangedMessage(void* receiver, int32_t, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}

void RendererCanvasGroupChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void RendererCanvasHierarchyChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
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
void CanvasRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassCanvasRenderer, kTransformChanged, &RendererTransformChangedMessage,
                           kMessageIntParameter);
    RegisterMessageHandler(kClassCanvasRenderer, kOnCanvasGroupChanged, &RendererCanvasGroupChangedMessage,
                           kMessageNoParameter);
    RegisterMessageHandler(kClassCanvasRenderer, kOnCanvasHierarchyChanged, &RendererCanvasHierarchyChangedMessage,
                           kMessageNoParameter);
}

void CanvasRenderer::CleanupClass()
{
}
}  // namespace UI

void RegisterUIClasses()
{
    AddClassRegistration<UI::Canvas>(&UI::Canvas::InitializeClass, nullptr, &UI::Canvas::CleanupClass);
    AddClassRegistration<UI::CanvasRenderer>(&UI::CanvasRenderer::InitializeClass, nullptr,
                                             &UI::CanvasRenderer::CleanupClass);
    AddClassRegistration<UI::CanvasGroup>(&UI::CanvasGroup::InitializeClass, nullptr, &UI::CanvasGroup::CleanupClass);
}
