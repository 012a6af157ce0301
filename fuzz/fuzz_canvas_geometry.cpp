// Canvas builds over fuzzed geometry: the input gives a mesh's vertices
// (positions and, when asked, colours) and raw 16-bit indices, then render
// entries with raw matrices, local bounds, colours, alphas, flags, pair
// counts, sub-mesh records and materials (live, missing or unloaded), and
// the vertex and index totals the canvas declares. The entries' canvas
// bounds and rectangles are derived as a renderer's sync does; expansion,
// sort, batch build and geometry job run as jobs into a recording
// device's buffers. Nothing may end the process or hang; the buffers'
// bytes past the mapped ranges stay untouched, and every reference the
// jobs took on the mesh is dropped when the build is waited for.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/UI/CanvasBatchJobs.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

RecordingGfxDevice* s_Device;
UI::CanvasBatchData* s_Data;
int32_t s_LiveMaterial;
int32_t s_UnloadedMaterial;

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
    // No worker: the waiting thread runs the chain itself, so inputs do
    // not wait on thread wake-ups (the threaded paths have their own
    // stress test).
    StartGlobalJobQueue("Tavix Job System", "Worker Thread", 0);
    s_Device = TAVIX_NEW(RecordingGfxDevice, kMemGfxDevice)();
    s_Device->SetLogging(false);
    SetGfxDevice(s_Device);
    s_Data = TAVIX_NEW(UI::CanvasBatchData, kMemRenderer)();
    s_LiveMaterial = Object::Produce(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID();
    Object* gone = Object::Produce(kClassMaterial, 0, kMemBaseObject, kCreateObjectDefault);
    s_UnloadedMaterial = gone->GetInstanceID();
    Object::DestroySingleObject(gone);
}

// The input as a stream; past its end every read gives zeros.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    void Read(void* out, size_t bytes)
    {
        if (bytes == 0)
            return;
        const size_t available = m_At < m_Size ? std::min(bytes, m_Size - m_At) : 0;
        if (available != 0)
            std::memcpy(out, m_Data + m_At, available);
        std::memset(static_cast<uint8_t*>(out) + available, 0, bytes - available);
        m_At += bytes;
    }
    template<class T>
    T Get()
    {
        T value;
        Read(&value, sizeof(value));
        return value;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

// The buffer's bytes from offset on, filled with a marker before the build.
void Mark(GfxBuffer* buffer, size_t offset)
{
    if (buffer == nullptr || buffer->GetBufferSize() <= offset)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(s_Device->BeginBufferWrite(buffer, 0, 0));
    std::memset(bytes + offset, 0xCD, buffer->GetBufferSize() - offset);
}
void CheckMarked(GfxBuffer* buffer, size_t offset)
{
    if (buffer == nullptr || buffer->GetBufferSize() <= offset)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(s_Device->BeginBufferWrite(buffer, 0, 0));
    for (size_t i = offset; i < buffer->GetBufferSize(); ++i)
        Check(bytes[i] == 0xCD);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    Reader in(data, size);
    const uint8_t flags = in.Get<uint8_t>();
    const uint32_t vertexCount = 1 + in.Get<uint8_t>() % 64;
    const uint32_t indexCount = in.Get<uint8_t>() % 96;
    const int32_t entryCount = 1 + in.Get<uint8_t>() % 48;

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    std::vector<Vector3f> positions(vertexCount);
    in.Read(positions.data(), positions.size() * sizeof(Vector3f));
    mesh->SetVertices(positions.data(), vertexCount);
    if (flags & 4)
    {
        std::vector<ColorRGBA32> colors(vertexCount);
        in.Read(colors.data(), colors.size() * sizeof(ColorRGBA32));
        mesh->SetColors32(colors.data(), vertexCount);
    }
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    // Raw indices, unchecked by the mesh: the geometry job must refuse them.
    shared->m_IndexBuffer.resize_uninitialized(indexCount * 2);
    in.Read(shared->m_IndexBuffer.data(), indexCount * 2);
    const int32_t references = shared->GetRefCount();

    std::vector<UI::CanvasRenderEntry> entries;
    entries.resize(size_t(entryCount));
    int32_t referencesHeld = 0;
    for (UI::CanvasRenderEntry& entry : entries)
    {
        in.Read(entry.matrix.GetPtr(), 64);
        Vector3f bounds[2];
        in.Read(bounds, sizeof(bounds));
        entry.localBounds = MinMaxAABB(bounds[0], bounds[1]);
        in.Read(&entry.color, sizeof(entry.color));
        entry.inheritedAlpha = in.Get<float>();
        const uint8_t entryFlags = in.Get<uint8_t>();
        entry.cull = entryFlags & 1;
        entry.rectClipping = entryFlags & 2;
        entry.alphaTexture = entryFlags & 4;
        entry.nestedCanvas = entryFlags & 8;
        if ((entryFlags & 16) == 0)
        {
            entry.SetSharedMesh(shared);
            ++referencesHeld;
        }
        in.Read(&entry.clipRect, sizeof(entry.clipRect));
        entry.texture = in.Get<uint8_t>() % 3;
        entry.pairCount = in.Get<uint8_t>() % (UI::kMaxCanvasSubMeshes + 2);
        for (int32_t pair = 0; pair < std::min(entry.pairCount, UI::kMaxCanvasSubMeshes); ++pair)
        {
            SubMesh& sub = entry.subMeshes[pair];
            sub.firstByte = in.Get<uint32_t>() % 256;
            sub.indexCount = in.Get<uint32_t>() % 128;
            sub.firstVertex = in.Get<uint32_t>() % 96;
            sub.vertexCount = in.Get<uint32_t>();
            if ((sub.vertexCount & 0x80000000u) == 0)
                sub.vertexCount %= 96;
            const uint8_t material = in.Get<uint8_t>() % 3;
            entry.materials[pair] = material == 0 ? s_LiveMaterial : material == 1 ? s_UnloadedMaterial : 0;
        }
        entry.UpdateCanvasBounds();
    }
    UI::CanvasBuildSettings settings;
    settings.entryCount = entryCount;
    settings.vertexTotal = int32_t(in.Get<uint16_t>() % 4096);
    settings.indexTotal = int32_t(in.Get<uint16_t>() % 8192);
    settings.screenSpace = (flags & 1) != 0;
    settings.inheritedAlpha = in.Get<float>();

    UI::StartCanvasBatchBuild(*s_Data, entries.data(), settings);
    // Everything past the mapped ranges keeps its marker (the buffers are
    // made before the jobs start, and only ever grow).
    const size_t vertexEnd = size_t(settings.vertexTotal) * UI::kCanvasVertexSize;
    const size_t indexEnd = size_t(settings.indexTotal) * 2;
    UI::WaitForCanvasBatchBuild(*s_Data);
    CheckMarked(s_Data->m_VertexBuffer, vertexEnd);
    CheckMarked(s_Data->m_IndexBuffer, indexEnd);
    Check(shared->GetRefCount() == references + referencesHeld);
    Mark(s_Data->m_VertexBuffer, 0);
    Mark(s_Data->m_IndexBuffer, 0);

    for (UI::CanvasRenderEntry& entry : entries)
        entry.ReleaseSharedMesh();
    shared->Release();
    Object::DestroySingleObject(mesh);
    return 0;
}
