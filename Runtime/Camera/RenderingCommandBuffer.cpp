/*
 * Records rendering commands into one growable byte stream and plays them back on the graphics
 * device later. Recording methods pack their arguments into a fixed-size record and append it
 * behind a command ID through WriteCommand; mesh and procedural draws may add a flattened property
 * block. Execute walks the stream from the start, looks up IDs, built-in types and temporary names
 * at that moment, and leaves the stream in place so it can run again. Both sides share the record
 * layouts, size table and alignment, so they must change together. Named temporary textures stay
 * in m_Temporaries until a release command or ReleaseTemporaryRenderTextures returns them.
 */
#include "Runtime/Camera/RenderingCommandBuffer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The argument records as they lie in the stream.
struct DrawRendererRecord
{
    InstanceID renderer;
    InstanceID material;
    int16_t subMesh;
    int16_t pass;
};
// blockSize has to stay the last field: WriteBlock patches the four bytes just before the block,
// and Execute reads the last four bytes of the record, here at offset 76 of 80.
struct DrawMeshRecord
{
    float matrix[16];
    InstanceID mesh;
    InstanceID material;
    int16_t subMesh;
    int16_t pass;
    int32_t blockSize;
};
// Shared by the direct and the indirect procedural draw. countOrBuffer and instancesOrOffset hold
// vertex and instance counts for the first, and an argument buffer ID and offset for the second;
// the command ID tells which. blockSize comes last, as in the mesh record.
struct DrawProceduralRecord
{
    float matrix[16];
    InstanceID material;
    int32_t pass;
    int32_t topology;
    int32_t countOrBuffer;
    int32_t instancesOrOffset;
    int32_t blockSize;
};
// Names a target in one of three ways, tried in this order on playback: a builtinType from 1 to
// 14, then a temporaryName other than -1, then the instance ID.
struct TargetRecord
{
    InstanceID instanceID;
    int32_t builtinType;
    int32_t temporaryName;
};
struct SetTargetRecord
{
    TargetRecord target;
    int32_t mipLevel;
    int32_t cubeFace;
};
// The colour targets are split into three parallel arrays, so index i of each array describes the
// same target. Only the first count slots mean anything; the others are zero.
struct SetTargetsRecord
{
    int32_t count;
    InstanceID colorIDs[8];
    int32_t colorTypes[8];
    int32_t colorNames[8];
    TargetRecord depth;
    int32_t mipLevel;
    int32_t cubeFace;
};
struct BlitRecord
{
    TargetRecord source;
    TargetRecord destination;
    InstanceID material;
    int16_t pass;
    // Fills the two bytes after pass, so the 32-byte record has no unnamed padding with undefined
    // content.
    int16_t reserved;
};
struct ClearRecord
{
    float color[4];
    uint32_t flags;
    float depth;
    int32_t stencil;
};
struct GetTemporaryRecord
{
    int32_t name;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t depthBits;
    int32_t filterMode;
    int32_t readWrite;
    int32_t antiAliasing;
};
struct FloatRecord
{
    int32_t name;
    float value;
};
struct VectorRecord
{
    int32_t name;
    float value[4];
};
struct MatrixRecord
{
    int32_t name;
    float value[16];
};
struct TextureRecord
{
    int32_t name;
    TargetRecord texture;
};
struct ShadowSamplingRecord
{
    TargetRecord texture;
    int32_t mode;
};
// The 64-bit callback index makes this the one record that needs 8-byte alignment; WriteCommand is
// given 8 for it and Execute skips the same padding.
struct alignas(8) PluginEventRecord
{
    uint64_t callback;
    int32_t eventID;
    int32_t reserved;
};
// Execute copies as many bytes as the size table below says and then reads them as these structs,
// so a changed field must change the assertion and the table entry together. Sizes must also stay
// multiples of 4, because a property block follows its record directly.
static_assert(sizeof(DrawRendererRecord) == 12 && sizeof(DrawMeshRecord) == 80 && sizeof(DrawProceduralRecord) == 88);
static_assert(sizeof(SetTargetRecord) == 20 && sizeof(SetTargetsRecord) == 120 && sizeof(BlitRecord) == 32);
static_assert(sizeof(ClearRecord) == 28 && sizeof(GetTemporaryRecord) == 32 && sizeof(FloatRecord) == 8);
static_assert(sizeof(VectorRecord) == 20 && sizeof(MatrixRecord) == 68 && sizeof(TextureRecord) == 16);
static_assert(sizeof(ShadowSamplingRecord) == 16 && sizeof(PluginEventRecord) == 16);

// Record size of each command ID (the plug-in event's is 8-aligned).
constexpr size_t kRecordSizes[kCommandCount] = {12, 80, 88, 88, 20, 120, 32, 28, 32, 4, 8, 20, 68, 16, 16, 16};

// Works only for an alignment that is a power of two, since the mask clears the low bits.
// AlignUp(13, 4) is 16 & ~3, which gives 16, and AlignUp(16, 4) is 19 & ~3, which stays 16.
constexpr size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

TargetRecord ToRecord(const RenderTargetIdentifier& target)
{
    return {target.instanceID, target.builtinType, target.temporaryName};
}

Matrix4x4f ToMatrix(const float* values)
{
    Matrix4x4f matrix;
    // Recording copies m_Data out in the same element order, so the matrix comes back without a
    // transpose.
    std::memcpy(matrix.m_Data, values, sizeof(float) * 16);
    return matrix;
}

// The in-process plug-in callbacks; index i + 1 names entry i.
dynamic_array<GfxPluginRenderingEvent>& PluginCallbacks()
{
    // Built on the first call, so registration works even from the initialiser of another static
    // object. Entries are appended and not removed here, which keeps an index recorded in a stream
    // valid.
    static dynamic_array<GfxPluginRenderingEvent> callbacks(kMemRenderer);
    return callbacks;
}

// Zero means no object and skips the lookup. IDs are resolved when the stream runs, not when it is
// recorded, so callers have to test the result for null.
template<class T> T* ObjectFromID(InstanceID id)
{
    return id == 0 ? nullptr : dynamic_object_cast<T>(InstanceIDToObject(id));
}

// Logged once per message because a buffer can be executed again and again, and the same bad
// command would otherwise report itself on each run.
void LogErrorOnce(const std::string& message) { LogMessageOnce(message, kLogError, 0); }
} // namespace

// Returns a 1-based index, which leaves 0 free to mean no callback. Registering the same function
// twice gives the same index: the first callback gets 1, a second one 2, and the first again 1.
uint64_t RegisterRenderingPluginCallback(GfxPluginRenderingEvent callback)
{
    dynamic_array<GfxPluginRenderingEvent>& callbacks = PluginCallbacks();
    for (size_t i = 0; i < callbacks.size(); ++i)
        if (callbacks[i] == callback)
            return i + 1;
    callbacks.push_back(callback);
    return callbacks.size();
}

GfxPluginRenderingEvent FindRenderingPluginCallback(uint64_t index)
{
    dynamic_array<GfxPluginRenderingEvent>& callbacks = PluginCallbacks();
    // The lower bound is tested first, so index 0 never reaches the subtraction, where it would
    // wrap round to a huge value.
    return index >= 1 && index <= callbacks.size() ? callbacks[size_t(index - 1)] : nullptr;
}

RenderingCommandBuffer* RenderingCommandBuffer::Create(const char* name)
{
    return TAVIX_NEW(RenderingCommandBuffer, kMemRenderer)(name);
}

RenderingCommandBuffer* RenderingCommandBuffer::CreateCopy(const RenderingCommandBuffer& other)
{
    return TAVIX_NEW(RenderingCommandBuffer, kMemRenderer)(other);
}

RenderingCommandBuffer::RenderingCommandBuffer(const char* name) : m_Temporaries(kMemRenderer), m_Name(name ? name : "")
{
}

// The base is default-constructed and not copied, so the new object starts with its own base
// state. The stream is duplicated byte for byte, which works because records hold IDs and values
// and no pointers into the buffer.
RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other)
    : ThreadSharedObject(), m_GrowStep(other.m_GrowStep), m_Temporaries(other.m_Temporaries, kMemRenderer),
      m_Name(other.m_Name)
{
    // Takes over the full capacity and not just the used size, so the copy can go on recording as
    // far as the source could before it has to grow.
    Reserve(other.m_Reserved);
    if (other.m_Used != 0)
        std::memcpy(m_Data, other.m_Data, other.m_Used);
    m_Used = other.m_Used;
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    if (m_Data)
        TAVIX_FREE(kMemUtility, m_Data);
}

// The counterpart of Create and CreateCopy. The object's memory came from kMemRenderer, so it is
// destroyed by hand and returned under that label; the stream itself is a kMemUtility block that
// the destructor frees. The object must not be touched after this call.
void RenderingCommandBuffer::DeleteSelf()
{
    this->~RenderingCommandBuffer();
    OperatorDeleteWithLabel(this, kMemRenderer);
}

// Only ever grows. The used bytes move to a new block, so pointers into m_Data taken before the
// call are dead afterwards.
void RenderingCommandBuffer::Reserve(size_t size)
{
    if (size <= m_Reserved)
        return;
    uint8_t* data = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemUtility, size, 64));
    // The copy has to come before the old block is freed. With nothing used it is skipped, because
    // m_Data may then be null and memcpy must not get a null pointer.
    if (m_Used != 0)
        std::memcpy(data, m_Data, m_Used);
    if (m_Data)
        TAVIX_FREE(kMemUtility, m_Data);
    m_Data = data;
    m_Reserved = size;
}

void RenderingCommandBuffer::AppendRaw(const void* bytes, size_t size)
{
    // Capacity at least doubles, so a long recording costs few reallocations. With 1024 bytes
    // reserved, a grow step of 256 and 1000 used, appending 80 bytes needs 1080 but reserves 1024
    // + 1024 = 2048. The first argument of max covers a single append larger than that step.
    if (m_Used + size > m_Reserved)
        Reserve(std::max(m_Used + size, m_Reserved + std::max(m_GrowStep, m_Reserved)));
    if (size != 0)
        std::memcpy(m_Data + m_Used, bytes, size);
    m_Used += size;
}

// Lays down padding to 4, the ID, padding to the record's alignment, then the record. With 8 bytes
// used and an alignment of 8, the ID takes 8 to 12, zeros fill 12 to 16 and the record starts at
// 16; with 12 used, the ID ends at 16 and no second padding is needed. Offsets count from the
// start of the stream.
void RenderingCommandBuffer::WriteCommand(uint32_t id, const void* record, size_t size, size_t alignment)
{
    // Eight zeros are enough because alignments here are 4 or 8, which need at most 7 bytes of
    // padding. Zeroing the gaps keeps the stream's bytes defined.
    static const uint8_t kZeros[8] = {};
    AppendRaw(kZeros, AlignUp(m_Used, 4) - m_Used);
    AppendRaw(&id, sizeof(id));
    AppendRaw(kZeros, AlignUp(m_Used, alignment) - m_Used);
    AppendRaw(record, size);
}

// Must be called straight after the WriteCommand of a record that ends in blockSize, since it
// finds that field by stepping back four bytes from the end of the stream. Without properties the
// field keeps the zero from the record's initialiser, which Execute reads as no block.
void RenderingCommandBuffer::WriteBlock(const ShaderPropertySheet* properties)
{
    if (!properties)
        return;
    // The record's last field holds the block's size; the block follows at
    // a 4-byte boundary (records are 4-byte multiples, so it is one).
    const size_t size = properties->GetFlattenedSize();
    const size_t start = m_Used;
    // Room has to be made first, because the sheet writes straight into m_Data and the
    // reallocation may move it.
    Reserve(m_Used + AlignUp(size, 4));
    properties->WriteFlattened(m_Data + start);
    // The field keeps the true size and the stream advances by the padded one. A block of 10 bytes
    // gets 2 zeros and takes 12, while blockSize says 10; Execute rounds up the same way to find
    // the next command.
    std::memset(m_Data + start + size, 0, AlignUp(size, 4) - size);
    m_Used = start + AlignUp(size, 4);
    const int32_t blockSize = int32_t(size);
    std::memcpy(m_Data + start - sizeof(int32_t), &blockSize, sizeof(blockSize));
}

void RenderingCommandBuffer::DrawRenderer(InstanceID renderer, InstanceID material, int32_t subMesh, int32_t pass)
{
    // Sub-mesh and pass are narrowed to 16 bits to keep the record at 12 bytes. A pass of -1,
    // which asks for all passes, survives the narrowing.
    const DrawRendererRecord record{renderer, material, int16_t(subMesh), int16_t(pass)};
    WriteCommand(kCommandDrawRenderer, &record, sizeof(record));
}

void RenderingCommandBuffer::DrawMesh(const Matrix4x4f& matrix, InstanceID mesh, InstanceID material, int32_t subMesh,
                                      int32_t pass, const ShaderPropertySheet* properties)
{
    // Zeroing the record matters for blockSize, which WriteBlock leaves alone when there are no
    // properties.
    DrawMeshRecord record{};
    std::memcpy(record.matrix, matrix.m_Data, sizeof(record.matrix));
    record.mesh = mesh;
    record.material = material;
    record.subMesh = int16_t(subMesh);
    record.pass = int16_t(pass);
    WriteCommand(kCommandDrawMesh, &record, sizeof(record));
    WriteBlock(properties);
}

void RenderingCommandBuffer::DrawProcedural(const Matrix4x4f& matrix, InstanceID material, int32_t pass,
                                            int32_t topology, int32_t vertexCount, int32_t instanceCount,
                                            const ShaderPropertySheet* properties)
{
    WriteProceduralDraw(kCommandDrawProcedural, matrix, material, pass, topology, vertexCount, instanceCount,
                        properties);
}

void RenderingCommandBuffer::DrawProceduralIndirect(const Matrix4x4f& matrix, InstanceID material, int32_t pass,
                                                    int32_t topology, int32_t argumentsBuffer,
                                                    int32_t argumentsOffset, const ShaderPropertySheet* properties)
{
    WriteProceduralDraw(kCommandDrawProceduralIndirect, matrix, material, pass, topology, argumentsBuffer,
                        argumentsOffset, properties);
}

void RenderingCommandBuffer::WriteProceduralDraw(uint32_t id, const Matrix4x4f& matrix, InstanceID material,
                                                 int32_t pass, int32_t topology, int32_t countOrBuffer,
                                                 int32_t instancesOrOffset, const ShaderPropertySheet* properties)
{
    DrawProceduralRecord record{};
    std::memcpy(record.matrix, matrix.m_Data, sizeof(record.matrix));
    record.material = material;
    record.pass = pass;
    record.topology = topology;
    record.countOrBuffer = countOrBuffer;
    record.instancesOrOffset = instancesOrOffset;
    WriteCommand(id, &record, sizeof(record));
    WriteBlock(properties);
}

void RenderingCommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target, int32_t mipLevel, int32_t cubeFace)
{
    const SetTargetRecord record{ToRecord(target), mipLevel, cubeFace};
    WriteCommand(kCommandSetRenderTarget, &record, sizeof(record));
}

void RenderingCommandBuffer::SetRenderTargets(int32_t count, const RenderTargetIdentifier* colors,
                                              const RenderTargetIdentifier& depth, int32_t mipLevel,
                                              int32_t cubeFace)
{
    // The record has eight colour slots, so a larger count would write past them. A refused call
    // records nothing, and the targets set earlier stay in force on playback. Zero colours is
    // allowed and leaves just the depth target.
    if (count < 0 || count > 8)
    {
        ErrorString(FormatString("CommandBuffer: %d colour targets, 0 to 8 are possible", count));
        return;
    }
    SetTargetsRecord record{};
    record.count = count;
    for (int32_t i = 0; i < count; ++i)
    {
        record.colorIDs[i] = colors[i].instanceID;
        record.colorTypes[i] = colors[i].builtinType;
        record.colorNames[i] = colors[i].temporaryName;
    }
    record.depth = ToRecord(depth);
    record.mipLevel = mipLevel;
    record.cubeFace = cubeFace;
    WriteCommand(kCommandSetMultipleRenderTargets, &record, sizeof(record));
}

void RenderingCommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                                  InstanceID material, int32_t pass)
{
    const BlitRecord record{ToRecord(source), ToRecord(destination), material, int16_t(pass), 0};
    WriteCommand(kCommandBlit, &record, sizeof(record));
}

void RenderingCommandBuffer::ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                                               int32_t stencil)
{
    const ClearRecord record{{color.r, color.g, color.b, color.a}, clearFlags, depth, stencil};
    WriteCommand(kCommandClearRenderTarget, &record, sizeof(record));
}

void RenderingCommandBuffer::GetTemporaryRT(int32_t name, int32_t width, int32_t height, int32_t format,
                                            int32_t depthBits, int32_t filterMode, int32_t readWrite,
                                            int32_t antiAliasing)
{
    const GetTemporaryRecord record{name, width, height, format, depthBits, filterMode, readWrite, antiAliasing};
    WriteCommand(kCommandGetTemporaryRT, &record, sizeof(record));
}

// The record is the bare name, without a struct; Execute reads it back as four bytes.
void RenderingCommandBuffer::ReleaseTemporaryRT(int32_t name) { WriteCommand(kCommandReleaseTemporaryRT, &name, 4); }

void RenderingCommandBuffer::SetGlobalFloat(int32_t name, float value)
{
    const FloatRecord record{name, value};
    WriteCommand(kCommandSetGlobalFloat, &record, sizeof(record));
}

void RenderingCommandBuffer::SetGlobalVector(int32_t name, const Vector4f& value)
{
    const VectorRecord record{name, {value.x, value.y, value.z, value.w}};
    WriteCommand(kCommandSetGlobalVector, &record, sizeof(record));
}

void RenderingCommandBuffer::SetGlobalMatrix(int32_t name, const Matrix4x4f& value)
{
    MatrixRecord record{};
    record.name = name;
    std::memcpy(record.value, value.m_Data, sizeof(record.value));
    WriteCommand(kCommandSetGlobalMatrix, &record, sizeof(record));
}

void RenderingCommandBuffer::SetGlobalTexture(int32_t name, const RenderTargetIdentifier& texture)
{
    const TextureRecord record{name, ToRecord(texture)};
    WriteCommand(kCommandSetGlobalTexture, &record, sizeof(record));
}

void RenderingCommandBuffer::SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int32_t mode)
{
    const ShadowSamplingRecord record{ToRecord(shadowMap), mode};
    WriteCommand(kCommandSetShadowSamplingMode, &record, sizeof(record));
}

void RenderingCommandBuffer::IssuePluginEvent(uint64_t callbackIndex, int32_t eventID)
{
    const PluginEventRecord record{callbackIndex, eventID, 0};
    // The 8 here has to match the alignment Execute applies for this one command ID; otherwise the
    // reader would start in the padding whenever the ID ends on an odd multiple of 4.
    WriteCommand(kCommandIssuePluginEvent, &record, sizeof(record), 8);
}

// On entry texture holds what the caller found by instance ID; it is replaced if a built-in type
// or a temporary name is given and kept otherwise. A true result may still come with a null
// texture, so callers have to handle both. False means the target was named but not found, and the
// command should be skipped.
bool RenderingCommandBuffer::ResolveRenderTexture(int32_t builtinType, int32_t temporaryName, const char* commandText,
                                                  RenderTexture*& texture)
{
    if (builtinType >= 1 && builtinType <= 14)
    {
        RenderManager* manager = GetRenderManagerPtr();
        Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
        texture = camera ? camera->GetBuiltinTargetTexture(builtinType) : nullptr;
        // Types 1 and 2 are valid without a texture, in which case null is passed on; types 3 to
        // 14 have to yield one.
        if (builtinType <= 2 || texture)
            return true;
        LogMessageOnce(FormatString("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                                    builtinType, m_Name.c_str(), commandText),
                       kLogScriptingWarning, 0);
        return false;
    }
    // No temporary is named, so the caller's texture stands, even if it is null.
    if (temporaryName == -1)
        return true;
    // The first entry with the name wins if the same name was taken more than once.
    for (const TemporaryTexture& entry : m_Temporaries)
        if (entry.name == temporaryName)
        {
            if (!entry.texture)
                break;
            texture = entry.texture;
            return true;
        }
    texture = nullptr;
    const char* propertyName = ShaderPropertyName::GetName(temporaryName);
    LogMessageOnce(FormatString("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                                propertyName ? propertyName : "", m_Name.c_str(), commandText),
                   kLogScriptingWarning, 0);
    return false;
}

// Execute and the destructor do not return leftover temporaries, so this has to be called for
// names that were taken but not released. The list is emptied even when there is no pool, so a
// second call does nothing.
void RenderingCommandBuffer::ReleaseTemporaryRenderTextures()
{
    TempBufferPool* pool = GetTempBufferPool();
    for (const TemporaryTexture& entry : m_Temporaries)
        if (pool)
            pool->ReleaseTempBuffer(entry.texture);
    m_Temporaries.clear_dealloc();
}

namespace
{
// Applies the material's passes a draw command asks for (-1: every pass of
// the active subshader) and runs draw for each whose vertex channels it got.
template<class Draw>
void ForEachPass(Material& material, int32_t pass, ShaderPassContext& passContext, const char* commandName, Draw draw)
{
    const int32_t passCount = material.GetPassCount();
    // Reports a pass index that does not fit this material and draws nothing. It can be checked
    // only now, because recording stores the material's ID and does not look at its passes.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        LogErrorOnce(FormatString("RenderingCommandBuffer: invalid pass index %i in %s", pass, commandName));
        return;
    }
    // Turns the request into a half-open range. With three passes, -1 gives 0 to 3 and draws all
    // of them, while 2 gives 2 to 3 and draws the last.
    const int32_t first = pass == -1 ? 0 : pass;
    const int32_t end = pass == -1 ? passCount : pass + 1;
    for (int32_t i = first; i < end; ++i)
        if (const VertexChannelBindings* channels = material.ApplyPass(i, passContext, 0))
            draw(*channels);
}
} // namespace

// Runs the recorded stream without changing it. A command whose objects cannot be found is skipped
// and the rest goes on; a damaged stream ends the loop, because the next command's position is
// then unknown. Past the first checks there is no return, so the clean-up after the loop also runs
// after an error, and new error paths must keep to that.
void RenderingCommandBuffer::Execute(ShaderPassContext& passContext)
{
    if (m_Used == 0)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!device)
        return;
    DeviceMatricesScope matrices;

    // The active targets are noted before any command runs, since commands may replace them.
    // Surfaces and textures are both kept because SetActiveMRT takes both, and the count is capped
    // at the size of the arrays.
    RenderSurfaceBase* savedColors[8] = {};
    RenderTexture* savedTextures[8] = {};
    const int32_t savedCount = std::min(device->GetActiveRenderTargetCount(), 8);
    for (int32_t i = 0; i < savedCount; ++i)
    {
        savedColors[i] = device->GetActiveRenderColorSurface(i).object;
        savedTextures[i] = RenderTexture::GetActive(i);
    }
    RenderSurfaceBase* savedDepth = device->GetActiveRenderDepthSurface().object;
    // The device keeps no cube face of its own: -1 (not a cube face).
    const int32_t savedCubeFace = -1;

    const bool savedStencil = passContext.applyPassStencil;
    passContext.applyPassStencil = true;

    bool targetsChanged = false;
    // Remember the texture last changed by a shadow sampling command and the filter mode it had
    // when that command ran, for the clean-up after the loop.
    RenderTexture* shadowTexture = nullptr;
    int32_t shadowFilterMode = 0;
    // The size table lists commands 0 to 15, so 16 in an error message shows that the bad command
    // was the first one.
    uint32_t previous = 16;
    size_t position = 0;
    while (position < m_Used)
    {
        // Mirrors WriteCommand step by step. A float command whose ID lies at 12 has its record
        // from 16 to 24, and the next ID is read at 24.
        position = AlignUp(position, 4);
        if (position + 4 > m_Used)
        {
            LogErrorOnce(FormatString("RenderingCommandBuffer: truncated command in %s", m_Name.c_str()));
            break;
        }
        uint32_t id;
        std::memcpy(&id, m_Data + position, 4);
        position += 4;
        // Has to come before the size lookup, which uses the ID as an index.
        if (id >= kCommandCount)
        {
            LogErrorOnce(FormatString("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                                      int32_t(id), int32_t(previous), m_Name.c_str()));
            break;
        }
        position = AlignUp(position, id == kCommandIssuePluginEvent ? 8 : 4);
        const size_t recordSize = kRecordSizes[id];
        // Also guarantees that position does not exceed m_Used after the record is taken, so the
        // subtraction in the block check further down cannot wrap. The 128 bytes of the local copy
        // hold the largest record, which has 120.
        if (position + recordSize > m_Used)
        {
            LogErrorOnce(FormatString("RenderingCommandBuffer: command %d runs past the end of %s", int32_t(id),
                                      m_Name.c_str()));
            break;
        }
        // Copied out: the stream's records are only 4-byte aligned.
        alignas(8) uint8_t record[128];
        std::memcpy(record, m_Data + position, recordSize);
        position += recordSize;

        // The property block of the draws that carry one.
        const uint8_t* block = nullptr;
        size_t blockSize = 0;
        // Relies on the mesh, procedural and indirect procedural IDs being consecutive. A new draw
        // with a block has to lie in this range and end its record in the size.
        if (id >= kCommandDrawMesh && id <= kCommandDrawProceduralIndirect)
        {
            int32_t size;
            std::memcpy(&size, record + recordSize - 4, 4);
            if (size > 0)
            {
                if (size_t(size) > m_Used - position)
                {
                    LogErrorOnce(FormatString("RenderingCommandBuffer: property block of command %d runs past the end "
                                              "of %s",
                                              int32_t(id), m_Name.c_str()));
                    break;
                }
                // Points into the stream itself and is not a copy, so nothing may be appended to
                // this buffer while the command runs.
                block = m_Data + position;
                blockSize = size_t(size);
                position += AlignUp(blockSize, 4);
            }
        }

        // From here on a break leaves just the switch, so it skips one command; the breaks above
        // end the whole loop.
        switch (id)
        {
            case kCommandDrawRenderer:
            {
                const DrawRendererRecord& draw = *reinterpret_cast<const DrawRendererRecord*>(record);
                Material* material = ObjectFromID<Material>(draw.material);
                BaseRenderer* (*findRenderer)(int32_t) = Seam<CameraSeams>().findRenderer;
                BaseRenderer* renderer =
                    findRenderer != nullptr && draw.renderer != 0 ? findRenderer(draw.renderer) : nullptr;
                if (!material || !renderer || !material->GetShader())
                    break;
                // The transform data is refreshed before it is read, so the draw uses the
                // renderer's place at playback and not at recording.
                renderer->RefreshTransformInfo();
                const TransformInfo& transform = renderer->GetTransformInfoData();
                device->SetWorldMatrixAndType(transform.worldMatrix, int32_t(transform.transformType));
                const int32_t subset = renderer->GetSubsetIndex(draw.subMesh);
                ForEachPass(*material, draw.pass, passContext, "DrawRenderer",
                            [&](const VertexChannelBindings& channels) { renderer->Render(subset, channels); });
                break;
            }
            case kCommandDrawMesh:
            {
                const DrawMeshRecord& draw = *reinterpret_cast<const DrawMeshRecord*>(record);
                Material* material = ObjectFromID<Material>(draw.material);
                Mesh* (*findMesh)(int32_t) = Seam<CameraSeams>().findMesh;
                Mesh* mesh = findMesh != nullptr && draw.mesh != 0 ? findMesh(draw.mesh) : nullptr;
                if (!material || !mesh || !material->GetShader())
                    break;
                // Stays empty if the command carried no block.
                ShaderPropertySheet properties(kMemTempAlloc);
                if (block)
                    properties.ReadFlattened(block, blockSize);
                device->SetWorldMatrixAndType(ToMatrix(draw.matrix), 1);
                ForEachPass(*material, draw.pass, passContext, "DrawMesh",
                            [&](const VertexChannelBindings& channels) {
                                // Set inside the callback, so it comes after ApplyPass and is
                                // repeated for each pass; set once beforehand, the values would
                                // precede whatever the pass applies.
                                device->SetShaderParameters(properties);
                                DrawMeshRaw(channels, *mesh, draw.subMesh);
                            });
                break;
            }
            case kCommandDrawProcedural:
            case kCommandDrawProceduralIndirect:
            {
                const DrawProceduralRecord& draw = *reinterpret_cast<const DrawProceduralRecord*>(record);
                Material* material = ObjectFromID<Material>(draw.material);
                if (!material || !material->GetShader())
                    break;
                ShaderPropertySheet properties(kMemTempAlloc);
                if (block)
                    properties.ReadFlattened(block, blockSize);
                device->SetWorldMatrixAndType(ToMatrix(draw.matrix), 1);
                const bool indirect = id == kCommandDrawProceduralIndirect;
                ForEachPass(*material, draw.pass, passContext,
                            indirect ? "DrawProceduralIndirect" : "DrawProcedural",
                            [&](const VertexChannelBindings&) {
                                device->SetShaderParameters(properties);
                                // The leading :: is needed because member functions with the same
                                // names would otherwise hide the free drawing functions.
                                if (indirect)
                                    ::DrawProceduralIndirect(GfxPrimitiveType(draw.topology),
                                                             ComputeBufferID(draw.countOrBuffer),
                                                             uint32_t(draw.instancesOrOffset));
                                else
                                    ::DrawProcedural(GfxPrimitiveType(draw.topology), draw.countOrBuffer,
                                                     draw.instancesOrOffset);
                            });
                break;
            }
            case kCommandSetRenderTarget:
            {
                const SetTargetRecord& target = *reinterpret_cast<const SetTargetRecord*>(record);
                RenderTexture* texture = ObjectFromID<RenderTexture>(target.target.instanceID);
                if (ResolveRenderTexture(target.target.builtinType, target.target.temporaryName, "SetRenderTarget",
                                         texture))
                {
                    // Reached only if the target was resolved; a missing one leaves the previous
                    // target active, and later draws go there.
                    RenderTexture::SetActive(texture, target.mipLevel, target.cubeFace, 0);
                    targetsChanged = true;
                }
                break;
            }
            case kCommandSetMultipleRenderTargets:
            {
                const SetTargetsRecord& targets = *reinterpret_cast<const SetTargetsRecord*>(record);
                // Tested again on playback because count limits the loops over the eight-entry
                // arrays.
                if (targets.count < 0 || targets.count > 8)
                {
                    LogErrorOnce(FormatString("RenderingCommandBuffer: %d colour targets in SetRenderTarget of %s",
                                              targets.count, m_Name.c_str()));
                    break;
                }
                bool resolved = true;
                RenderSurfaceBase* colors[8] = {};
                RenderTexture* textures[8] = {};
                for (int32_t i = 0; i < targets.count; ++i)
                {
                    textures[i] = ObjectFromID<RenderTexture>(targets.colorIDs[i]);
                    if (!ResolveRenderTexture(targets.colorTypes[i], targets.colorNames[i],
                                              "SetRenderTarget color buffer", textures[i]))
                    {
                        resolved = false;
                        // Goes on to the remaining targets so that each missing one is reported in
                        // the same run, although the command will not be carried out.
                        continue;
                    }
                    textures[i] = RenderTexture::GetCreated(textures[i]);
                    // A colour slot without a texture means the back buffer; the depth surface
                    // below is chosen the same way.
                    colors[i] = textures[i] ? textures[i]->GetColorSurface()
                                            : device->GetBackBufferColorSurface().object;
                }
                RenderTexture* depthTexture = ObjectFromID<RenderTexture>(targets.depth.instanceID);
                if (!ResolveRenderTexture(targets.depth.builtinType, targets.depth.temporaryName,
                                          "SetRenderTarget depth buffer", depthTexture))
                    resolved = false;
                // All or nothing: one missing target leaves the whole previous set in place.
                if (!resolved)
                    break;
                depthTexture = RenderTexture::GetCreated(depthTexture);
                RenderSurfaceBase* depth =
                    depthTexture ? depthTexture->GetDepthSurface() : device->GetBackBufferDepthSurface().object;
                RenderTexture::SetActiveMRT(targets.count, colors, depth, textures, targets.mipLevel,
                                            targets.cubeFace, 0);
                targetsChanged = true;
                break;
            }
            case kCommandClearRenderTarget:
            {
                const ClearRecord& clear = *reinterpret_cast<const ClearRecord*>(record);
                device->Clear(clear.flags, ColorRGBAf(clear.color[0], clear.color[1], clear.color[2], clear.color[3]),
                              clear.depth, clear.stencil);
                break;
            }
            case kCommandGetTemporaryRT:
            {
                const GetTemporaryRecord& request = *reinterpret_cast<const GetTemporaryRecord*>(record);
                TempBufferPool* pool = GetTempBufferPool();
                RenderTexture* texture =
                    pool ? pool->GetTempBuffer(request.width, request.height,
                                               TempBufferDepthFormatFromBits(request.depthBits), request.format, 0,
                                               request.readWrite, request.antiAliasing)
                         : nullptr;
                if (!texture)
                {
                    // Nothing to filter, publish or give back later.
                    const char* propertyName = ShaderPropertyName::GetName(request.name);
                    LogErrorOnce(FormatString("CommandBuffer: temporary render texture %s could not be made while "
                                              "executing %s (GetTemporaryRT)",
                                              propertyName ? propertyName : "", m_Name.c_str()));
                    break;
                }
                texture->SetFilterMode(request.filterMode);
                // The texture is made known twice: in the pass context, where shaders find it as a
                // property, and in m_Temporaries, where later commands find it by name and from
                // where it is given back.
                passContext.properties.SetTexture(request.name, texture);
                m_Temporaries.push_back({request.name, texture});
                break;
            }
            case kCommandReleaseTemporaryRT:
            {
                int32_t name;
                std::memcpy(&name, record, 4);
                for (size_t i = 0; i < m_Temporaries.size(); ++i)
                    if (m_Temporaries[i].name == name)
                    {
                        if (TempBufferPool* pool = GetTempBufferPool())
                            pool->ReleaseTempBuffer(m_Temporaries[i].texture);
                        // The last entry fills the gap, so the order of the list is not kept. With
                        // names 5, 7, 5, releasing 5 leaves 5, 7, and the remaining 5 is the
                        // texture taken later. One command releases one entry.
                        m_Temporaries[i] = m_Temporaries.back();
                        m_Temporaries.resize_uninitialized(m_Temporaries.size() - 1);
                        break;
                    }
                break;
            }
            case kCommandSetGlobalFloat:
            {
                const FloatRecord& value = *reinterpret_cast<const FloatRecord*>(record);
                // Global values go into the caller's pass context and are not put back at the end,
                // unlike the render targets and the stencil flag, so they still hold after
                // Execute.
                passContext.properties.SetFloat(value.name, false, value.value);
                break;
            }
            case kCommandSetGlobalVector:
            {
                const VectorRecord& value = *reinterpret_cast<const VectorRecord*>(record);
                passContext.properties.SetVector(
                    value.name, Vector4f(value.value[0], value.value[1], value.value[2], value.value[3]), false);
                break;
            }
            case kCommandSetGlobalMatrix:
            {
                const MatrixRecord& value = *reinterpret_cast<const MatrixRecord*>(record);
                passContext.properties.SetMatrix(value.name, ToMatrix(value.value));
                break;
            }
            case kCommandSetGlobalTexture:
            {
                const TextureRecord& value = *reinterpret_cast<const TextureRecord*>(record);
                RenderTexture* texture = ObjectFromID<RenderTexture>(value.texture.instanceID);
                if (ResolveRenderTexture(value.texture.builtinType, value.texture.temporaryName, "SetGlobalTexture",
                                         texture))
                    passContext.properties.SetTexture(value.name, texture);
                break;
            }
            case kCommandSetShadowSamplingMode:
            {
                const ShadowSamplingRecord& value = *reinterpret_cast<const ShadowSamplingRecord*>(record);
                RenderTexture* texture = ObjectFromID<RenderTexture>(value.texture.instanceID);
                if (!ResolveRenderTexture(value.texture.builtinType, value.texture.temporaryName, "Shadowmap",
                                          texture) ||
                    !texture || texture->GetColorFormat() != 3)
                    break;
                texture->SetShadowSamplingMode(value.mode);
                shadowTexture = texture;
                // Has to be read before the filter mode is set to 0 for mode 1, or the clean-up
                // would have nothing to restore.
                shadowFilterMode = texture->GetSettings().m_FilterMode;
                if (value.mode == 1)
                    texture->SetFilterMode(0);
                break;
            }
            case kCommandIssuePluginEvent:
            {
                const PluginEventRecord& event = *reinterpret_cast<const PluginEventRecord*>(record);
                GfxPluginRenderingEvent callback = FindRenderingPluginCallback(event.callback);
                if (!callback)
                {
                    LogErrorOnce(FormatString("RenderingCommandBuffer: unknown plug-in callback %llu in %s",
                                              static_cast<unsigned long long>(event.callback), m_Name.c_str()));
                    break;
                }
                device->IssuePluginEventWithCallback(callback, event.eventID);
                break;
            }
            case kCommandBlit:
            {
                const BlitRecord& blit = *reinterpret_cast<const BlitRecord*>(record);
                // Starts as null, unlike the other commands, because a source may be any texture
                // and not just a render texture. A plain instance ID resolves to true with null
                // and is then looked up as a Texture below.
                RenderTexture* resolvedSource = nullptr;
                if (!ResolveRenderTexture(blit.source.builtinType, blit.source.temporaryName, "Blit source",
                                          resolvedSource))
                    break;
                Texture* source = resolvedSource;
                if (!source)
                    source = ObjectFromID<Texture>(blit.source.instanceID);
                RenderTexture* destination = ObjectFromID<RenderTexture>(blit.destination.instanceID);
                if (!ResolveRenderTexture(blit.destination.builtinType, blit.destination.temporaryName,
                                          "Blit destination", destination))
                    break;
                // A material that was named but no longer exists ends in the plain copy, just as
                // if none had been given.
                if (Material* material = blit.material != 0 ? ObjectFromID<Material>(blit.material) : nullptr)
                    Graphics::Blit(source, destination, material, blit.pass, true, -1, Vector2f(1.0f, 1.0f),
                                   Vector2f(0.0f, 0.0f));
                else
                    BlitCopy(source, destination);
                // Blitting can change the active targets, so it counts as a change and triggers
                // the restore.
                targetsChanged = true;
                break;
            }
            default:
                break;
        }
        // Kept for the unknown-command message, where the command before the bad ID helps to find
        // where the stream went wrong.
        previous = id;
    }

    // Done after the loop so that the sampling mode covers the commands that follow it in the
    // buffer but does not outlast the run.
    if (shadowTexture)
    {
        shadowTexture->SetShadowSamplingMode(0);
        shadowTexture->SetFilterMode(shadowFilterMode);
    }
    // Skipped when no command touched the targets, which avoids a needless target switch. The
    // restore uses mip level 0.
    if (targetsChanged)
        RenderTexture::SetActiveMRT(savedCount, savedColors, savedDepth, savedTextures, 0, savedCubeFace, 0);
    passContext.applyPassStencil = savedStencil;
}
