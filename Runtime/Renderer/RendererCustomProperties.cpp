// The renderer's own shader property sheet. Kept apart from Renderer.cpp:
// the sheet's header brings the device's transform kinds, which clash with
// the transform hierarchy's.
#include "Runtime/Renderer/Renderer.h"

#include "Runtime/Shaders/ShaderPropertySheet.h"

ShaderPropertySheet& Renderer::GetOrCreateCustomProperties()
{
    if (m_CustomProperties == nullptr)
    {
        m_CustomProperties = TAVIX_NEW(ShaderPropertySheet, kMemShader)(GetMemoryLabel());
    }
    else if (m_CustomProperties->GetRefCount() > 1)
    {
        // Shared with someone else: change a copy of our own.
        ShaderPropertySheet* copy = TAVIX_NEW(ShaderPropertySheet, kMemShader)(GetMemoryLabel(), *m_CustomProperties);
        m_CustomProperties->Release();
        m_CustomProperties = copy;
    }
    return *m_CustomProperties;
}

void Renderer::ClearCustomProperties()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = nullptr;
}

