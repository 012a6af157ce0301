/*
 * Keeps one ContextStateGLES per context key and tracks which one is current. MakeCurrent finds or
 * creates the state, then runs the GL state reset with that context's framebuffer and vertex
 * array. The states are owned here and live until the destructor; ReleaseAll empties them but
 * leaves them in the map, so a later MakeCurrent with the same key finds the same object again.
 */
#include "Runtime/GfxDevice/opengles/ContextStatesGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

const void* const ContextStatesGLES::kMainContextKey = reinterpret_cast<const void*>(uintptr_t(1));

ContextStatesGLES::ContextStatesGLES(DeviceServicesGLES& device) : m_Device(&device) {}

ContextStatesGLES::~ContextStatesGLES()
{
    for (auto& entry : m_States)
    {
        ReleaseObjects(*entry.second, true);
        TAVIX_DELETE(entry.second, kMemGfxDevice);
    }
}

void ContextStatesGLES::ReleaseObjects(ContextStateGLES& state, bool deleteObjects)
{
    // GL objects belong to their context: only the current one's are deleted.
    const bool current = deleteObjects && &state == m_Current && m_Api != nullptr;
    state.targets.Release(current);
    if (current && state.defaultVertexArray != 0)
        m_Api->DeleteVertexArray(state.defaultVertexArray);
    state.defaultVertexArray = 0;
}

ContextStateGLES& ContextStatesGLES::MakeCurrent(ApiGLES& api, const void* key)
{
    m_Api = &api;
    // The main key is an alias for whichever key came first, so it is resolved before the lookup.
    // On an empty map it falls through and is stored like another key.
    if (key == kMainContextKey && !m_States.empty())
    {
        m_CurrentKey = m_MainKey;
        m_Current = m_Main;
    }
    else if (m_Current == nullptr || key != m_CurrentKey)
    {
        auto found = m_States.find(key);
        if (found != m_States.end())
            m_Current = found->second;
        else
        {
            const bool first = m_States.empty();
            m_Current = TAVIX_NEW(ContextStateGLES, kMemGfxDevice)(*m_Device, api);
            m_States.emplace(key, m_Current);
            if (first)
            {
                m_MainKey = key;
                m_Main = m_Current;
            }
        }
        m_CurrentKey = key;
    }
    // Runs even when the context did not change, so each call resets the GL state.
    api.InitState(m_Current->targets.GetDefaultFramebuffer(), m_Current->defaultVertexArray);
    return *m_Current;
}

GLuint ContextStatesGLES::DefaultFramebuffer() const
{
    return m_Current != nullptr ? m_Current->targets.GetDefaultFramebuffer() : 0;
}

void ContextStatesGLES::QueueSurfaceDeletion(const RenderSurfaceGLES& surface, const RenderTargetsGLES* except)
{
    for (auto& entry : m_States)
        if (&entry.second->targets != except)
            entry.second->targets.QueueDeletion(surface);
}

void ContextStatesGLES::ReleaseAll()
{
    for (auto& entry : m_States)
        ReleaseObjects(*entry.second, false);
    // m_Main and m_MainKey stay set, so the main key still resolves after a loss.
    m_CurrentKey = nullptr;
    m_Current = nullptr;
}
