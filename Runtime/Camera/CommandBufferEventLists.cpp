/*
 * Keeps a list of command buffers for each event number and runs an event's list in the order the
 * buffers were added. The lists sit in one raw block whose arrays are constructed and destroyed by
 * hand. Adding takes a reference on the buffer, and removing gives it back. Copying fills the
 * lists with copies of the buffers instead of sharing them.
 */
#include "Runtime/Camera/CommandBufferEventLists.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

CommandBufferEventLists::CommandBufferEventLists(int32_t eventCount) { Allocate(eventCount); }

CommandBufferEventLists::~CommandBufferEventLists() { Free(); }

// Overwrites the list pointer without freeing it, so it may run only on a new object or after
// Free.
void CommandBufferEventLists::Allocate(int32_t eventCount)
{
    m_EventCount = eventCount;
    m_Lists = static_cast<dynamic_array<RenderingCommandBuffer*>*>(
        TAVIX_MALLOC(kMemDynamicArray, sizeof(dynamic_array<RenderingCommandBuffer*>) * size_t(eventCount)));
    // The block is raw memory; each array must be constructed in place before its first use.
    for (int32_t i = 0; i < eventCount; ++i)
        new (&m_Lists[i]) dynamic_array<RenderingCommandBuffer*>(kMemDynamicArray);
}

void CommandBufferEventLists::Free()
{
    for (int32_t i = 0; i < m_EventCount; ++i)
        m_Lists[i].~dynamic_array();
    if (m_Lists)
        TAVIX_FREE(kMemDynamicArray, m_Lists);
    // Cleared so that a second Free finds no arrays to destroy and no block to give back.
    m_Lists = nullptr;
    m_EventCount = 0;
}

bool CommandBufferEventLists::Add(int32_t event, RenderingCommandBuffer* buffer)
{
    if (event < 0 || event >= m_EventCount || buffer == nullptr)
    {
        ErrorString(FormatString("CommandBuffer: cannot add %s at event %d (%d events)", buffer ? "a buffer" : "null",
                                 event, m_EventCount));
        return false;
    }
    // One reference per entry: a buffer added twice to an event holds two and runs twice.
    buffer->AddRef();
    m_Lists[event].push_back(buffer);
    return true;
}

// Drops every occurrence and keeps the order of the rest. Removing A from A, B, A releases A
// twice, moves B to the front and leaves a size of 1.
void CommandBufferEventLists::Remove(int32_t event, RenderingCommandBuffer* buffer)
{
    if (event < 0 || event >= m_EventCount)
        return;
    dynamic_array<RenderingCommandBuffer*>& list = m_Lists[event];
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == buffer)
            buffer->Release();
        else
            list[kept++] = list[i];
    }
    list.resize_uninitialized(kept);
}

void CommandBufferEventLists::RemoveAll()
{
    for (int32_t event = 0; event < m_EventCount; ++event)
    {
        for (RenderingCommandBuffer* buffer : m_Lists[event])
            if (buffer)
                buffer->Release();
        m_Lists[event].clear_dealloc();
    }
}

void CommandBufferEventLists::CopyFrom(const CommandBufferEventLists& other)
{
    if (&other == this)
        return;
    // The references must go first, since Free destroys only the arrays and not what their
    // pointers refer to. The self check above keeps this from emptying the source.
    RemoveAll();
    Free();
    Allocate(other.m_EventCount);
    for (int32_t event = 0; event < m_EventCount; ++event)
        for (RenderingCommandBuffer* buffer : other.m_Lists[event])
            if (buffer)
                m_Lists[event].push_back(RenderingCommandBuffer::CreateCopy(*buffer));
}

void CommandBufferEventLists::ReleaseTemporaryRenderTextures()
{
    for (int32_t event = 0; event < m_EventCount; ++event)
        for (RenderingCommandBuffer* buffer : m_Lists[event])
            if (buffer)
                buffer->ReleaseTemporaryRenderTextures();
}

void ExecuteCommandBuffersForEvent(const CommandBufferEventLists& lists, int32_t event, ShaderPassContext& passContext,
                                   int32_t)
{
    // An event out of range is skipped silently here, whereas Add logs an error for it.
    if (event < 0 || event >= lists.GetEventCount())
        return;
    const dynamic_array<RenderingCommandBuffer*>& list = lists.GetList(event);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i])
            list[i]->Execute(passContext);
}
