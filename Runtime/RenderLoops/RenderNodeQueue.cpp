/*
 * Grows the queue's node array and byte buffer and takes both down again. Space is added at the
 * end and comes back all at once in Clear, which walks the nodes to find the references to
 * release. By then a node's materialCount and materialTableOffset must describe entries that were
 * really written.
 */
#include "Runtime/RenderLoops/RenderNodeQueue.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

RenderNodeQueue::RenderNodeQueue(int32_t label) : m_Label(label), m_Nodes(label)
{
}

size_t RenderNodeQueue::AllocateBytes(size_t n)
{
    // No padding is added, so alignment depends on the sizes requested before. With 60 of 64 bytes
    // used, a request for 10 grows the capacity to 128 and returns 60.
    const size_t offset = m_DataSize;
    const size_t length = offset + n;
    if (length > m_DataCapacity)
    {
        const size_t capacity = std::max(2 * m_DataCapacity, length);
        m_Data = static_cast<uint8_t*>(TAVIX_REALLOC(m_Label, m_Data, capacity));
        m_DataCapacity = capacity;
    }
    m_DataSize = length;
    return offset;
}

void RenderNodeQueue::Reserve(int32_t nodes, size_t bytes)
{
    if (nodes > 0)
        m_Nodes.reserve(m_Nodes.size() + size_t(nodes));
    const size_t length = m_DataSize + bytes;
    if (length > m_DataCapacity)
    {
        m_Data = static_cast<uint8_t*>(TAVIX_REALLOC(m_Label, m_Data, length));
        m_DataCapacity = length;
    }
}

RenderNode& RenderNodeQueue::AddNode()
{
    RenderNode& node = m_Nodes.push_back_uninitialized();
    // Clear reads cleanup, customProperties and materialCount; zeroes let it pass over a node that
    // was never filled in.
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    return node;
}

void RenderNodeQueue::Clear()
{
    // Nodes in a row mostly share a material: its references go together.
    SharedMaterialData* run = nullptr;
    int32_t runLength = 0;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        RenderNode& node = m_Nodes[i];
        // The callback runs while the node's properties and materials are still referenced.
        if (node.cleanup != nullptr)
            node.cleanup(*this, int32_t(i));
        if (node.customProperties != nullptr)
            node.customProperties->Release();
        node.customProperties = nullptr;
        RenderNodeMaterial* materials = DataAt<RenderNodeMaterial>(node.materialTableOffset);
        for (int32_t m = 0; m < node.materialCount; ++m)
        {
            SharedMaterialData* data = materials[m].sharedData;
            // Entries A, A, B become one Release(2) on A and one Release(1) on B. Null entries
            // form a run as well, which is skipped at release.
            if (data == run)
            {
                ++runLength;
                continue;
            }
            if (run != nullptr)
                run->Release(runLength);
            run = data;
            runLength = 1;
        }
        node.materialCount = 0;
    }
    if (run != nullptr)
        run->Release(runLength);
    m_Nodes.clear_dealloc();
    if (m_Data != nullptr)
        TAVIX_FREE(m_Label, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
    m_DataCapacity = 0;
}
