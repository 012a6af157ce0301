#pragma once
// ContextStatesGLES: the OpenGL ES device's state per GL context it has
// used: the context's render targets (framebuffer objects are not shared
// between contexts) and its default vertex array object. One per device;
// the first context made current is the main one.
//
// Threads: the GL thread.

#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/RenderTargetsGLES.h"

class ApiGLES;
class DeviceServicesGLES;

struct ContextStateGLES
{
    ContextStateGLES(DeviceServicesGLES& device, ApiGLES& api) : targets(device, api) {}

    RenderTargetsGLES targets;
    GLuint defaultVertexArray = 0;  // made by the state reset when vertex arrays exist
};

class ContextStatesGLES
{
public:
    // The key that stands for the main context.
    static const void* const kMainContextKey;

    explicit ContextStatesGLES(DeviceServicesGLES& device);
    // Releases the current context's GL objects (it must be current) and
    // frees every state.
    ~ContextStatesGLES();
    ContextStatesGLES(const ContextStatesGLES&) = delete;
    ContextStatesGLES& operator=(const ContextStatesGLES&) = delete;

    // The state of the context with the key, made on first use; the main
    // key returns to the first context used. Then the GL state reset
    // (ApiGLES::InitState) runs for it.
    ContextStateGLES& MakeCurrent(ApiGLES& api, const void* key);

    // The current context's targets (a context must have been made current).
    RenderTargetsGLES& CurrentTargets() { return m_Current->targets; }
    ContextStateGLES* GetCurrent() { return m_Current; }
    const void* GetCurrentKey() const { return m_CurrentKey; }
    ContextStateGLES* GetMain() { return m_Main; }
    size_t GetCount() const { return m_States.size(); }
    // The current context's default framebuffer (0 without a current state).
    GLuint DefaultFramebuffer() const;
    // The current context's vertex array (a context must be current).
    GLuint& DefaultVertexArray() { return m_Current->defaultVertexArray; }

    // Every context but the one whose targets are given queues the surface's
    // names for deletion of its own framebuffers.
    void QueueSurfaceDeletion(const RenderSurfaceGLES& surface, const RenderTargetsGLES* except);

    // After the GL objects were lost with their context: every state forgets
    // its framebuffers, blitter and vertex array without deleting them (the
    // names belong to the lost context; on the new one they name nothing, or
    // objects made since), and no state is current.
    void ReleaseAll();

private:
    void ReleaseObjects(ContextStateGLES& state, bool deleteObjects);

    typedef std::map<const void*, ContextStateGLES*, std::less<const void*>,
                     StlAllocator<std::pair<const void* const, ContextStateGLES*>, kMemGfxDevice>>
        StateMap;

    DeviceServicesGLES* m_Device;
    ApiGLES* m_Api = nullptr;
    StateMap m_States;
    const void* m_CurrentKey = nullptr;
    ContextStateGLES* m_Current = nullptr;
    const void* m_MainKey = nullptr;
    ContextStateGLES* m_Main = nullptr;
};
