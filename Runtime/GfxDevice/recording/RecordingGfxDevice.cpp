/*
 * Implements a graphics device that draws nothing: calls leave lines of text in a log, while plain
 * CPU-side copies of state, buffers and texture descriptions answer later queries. Many overrides
 * log first and then hand the call to GfxDevice for the shared behaviour; those whose log line
 * shows a result obtain the result first. DrawBuffers goes through BeforeDrawCall, counts into the
 * frame statistics and, while logging is on, adds a RecordedDraw holding copies of the drawn
 * bytes. Logging gates the text and the draw records, not the state, which is updated either way.
 */
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "Runtime/GfxDevice/recording/RecordingDynamicVBO.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

// Arguments are formatted only while the device logs.
#define RECORD(...)                  \
    do                               \
    {                                \
        if (m_Logging)               \
            Record(__VA_ARGS__);     \
    } while (0)

namespace
{
// Buffers in CPU memory.
template<class Base>
class RecordingBuffer : public Base
{
public:
    // The whole contents of the buffer. UpdateBuffer resizes it, so a pointer obtained from
    // BeginBufferWrite must not be used after a later UpdateBuffer.
    std::vector<uint8_t, StlAllocator<uint8_t, kMemVertexData>> data;
    // Start of the latest accepted BeginBufferWrite, in bytes; a refused write leaves it as it
    // was.
    size_t writeOffset = 0;
};
// The two buffer types have different bases, so code that holds a GfxBuffer pointer has to ask
// GetKind before it casts down to one of them.
typedef RecordingBuffer<IndexBuffer> RecordingIndexBuffer;
typedef RecordingBuffer<VertexBuffer> RecordingVertexBuffer;

// Finds the byte vector behind a base pointer. The casts are unchecked, so the buffer must come
// from this device's CreateIndexBuffer or CreateVertexBuffer. Null gives null, which lets
// DrawBuffers pass a missing index buffer straight in.
std::vector<uint8_t, StlAllocator<uint8_t, kMemVertexData>>* BufferData(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    if (buffer->GetKind() == kGfxBufferKindIndex)
        return &static_cast<RecordingIndexBuffer*>(buffer)->data;
    // A kind other than index is taken to be a vertex buffer. A third kind would need its own
    // branch here, in WriteOffset and in DeleteBuffer, and a wider loop in the destructor.
    return &static_cast<RecordingVertexBuffer*>(buffer)->data;
}

// Unlike BufferData this has no answer for null, so the caller must rule null out first, as
// BeginBufferWrite does by testing the result of BufferData.
size_t& WriteOffset(GfxBuffer* buffer)
{
    if (buffer->GetKind() == kGfxBufferKindIndex)
        return static_cast<RecordingIndexBuffer*>(buffer)->writeOffset;
    return static_cast<RecordingVertexBuffer*>(buffer)->writeOffset;
}

// Carries the layout it was made for, so that DrawBuffers, which receives a plain
// VertexDeclaration pointer, can copy the layout into its draw record.
struct RecordingDeclaration : public VertexDeclaration
{
    ChannelLayoutKey layout;
};

// Remembers only how many bones were last uploaded; UpdateSkinPoseBuffer drops the matrices. A new
// buffer reports 0 bones.
struct RecordingPoseBuffer : public GPUSkinPoseBuffer
{
    int32_t boneCount = 0;
    int32_t GetBoneCount() const override { return boneCount; }
};

// The cached object equal to the description, made on first request.
template<class Record, class Description, class CacheType>
const Record* FindOrAddState(CacheType& cache, const Description& description)
{
    // Equality is by bytes, so padding counts too, and 0.0 and -0.0 are different values here.
    // Descriptions should be zeroed before they are filled in, or equal ones may get separate
    // entries. The scan is linear, which suits a small number of distinct states.
    for (const Record& record : cache)
        if (std::memcmp(&record.sourceState, &description, sizeof(Description)) == 0)
            return &record;
    // The braces fill the first member of Record, which has to be sourceState for the next search
    // to find this entry.
    cache.push_back(Record{description});
    // Callers keep this address as the state handle, so the cache must be a container that does
    // not move its elements when it grows.
    return &cache.back();
}

// Writes the 16 elements in storage order, separated by spaces. The identity becomes "[1 0 0 0 0 1
// 0 0 0 0 1 0 0 0 0 1]". With %g at most six significant digits survive, so two nearly equal
// matrices can give the same text.
std::string MatrixText(const Matrix4x4f& m)
{
    std::string text = "[";
    for (int32_t i = 0; i < 16; ++i)
        text += FormatString(i == 0 ? "%g" : " %g", m.m_Data[i]);
    return text + "]";
}

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

// Passing a null pointer to %s is undefined behaviour, so optional names go through here before
// they are logged.
const char* TextOrNull(const char* text)
{
    return text != nullptr ? text : "null";
}
}

// Returns the device through its base type. The level is only stored by the constructor; it
// selects no behaviour in the code below.
GfxDevice* CreateRecordingGfxDevice(GfxDeviceRenderer renderer, int32_t level)
{
    return TAVIX_NEW(RecordingGfxDevice, kMemGfxDevice)(renderer, level);
}

RecordingGfxDevice::RecordingGfxDevice(GfxDeviceRenderer renderer, int32_t level) : m_Level(level)
{
    m_Renderer = renderer;
    m_World.SetIdentity();
    m_Projection.SetIdentity();
    // This is the product of the identity view and the identity world, so the cached value is
    // right before the first GetWorldViewMatrix.
    m_WorldView.SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj).SetIdentity();

    // A 64 x 64 display: the back buffer is the first active target.
    RenderSurfaceBase color = {};
    color.width = color.height = 64;
    color.depth = color.samples = 1;
    color.dim = kTexDim2D;
    color.colorSurface = 1;
    // Copying the colour description gives both surfaces the same size, sample count and
    // dimension; only the colour mark below differs.
    RenderSurfaceBase depth = color;
    depth.colorSurface = 0;
    // Naming the base class bypasses the override further down, so setting up the device adds no
    // line to the log.
    GfxDevice::SetBackBufferColorDepthSurface(&color, &depth);
    // The active targets take over the back buffer handles, so the back buffer has to be set
    // before this point.
    m_ActiveTargets.color[0] = m_BackBufferColor;
    m_ActiveTargets.depth = m_BackBufferDepth;
    // With a count of 1, GetActiveRenderColorSurface(0) gives the back buffer and index 1 gives an
    // empty handle.
    m_ActiveTargets.colorCount = 1;
    m_Viewport = RectInt(0, 0, 64, 64);
    m_IsDeviceReady = true;
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    ReleaseImmediateGeometry();
    // Jobs may still be writing into buffer memory, so they have to finish before the loop below
    // frees it. The base version is called directly, which keeps this sync out of the log.
    GfxDevice::SyncAllGeometryJobs();
    // Buffers the engine did not delete go with the device.
    for (int32_t kind = 0; kind < 2; ++kind)
        while (GfxBuffer* buffer = GetFirstBuffer(GfxBufferKind(kind)))
            DeleteBuffer(buffer);
}

// Formats one line in printf style and appends it to the log. The argument types must match the
// format exactly, since nothing is converted. The test of m_Logging is repeated here because
// RecordingDynamicVBO and the one-line overrides call this directly, without the RECORD macro.
void RecordingGfxDevice::Record(const char* format, ...)
{
    if (!m_Logging)
        return;
    va_list args;
    va_start(args, format);
    m_Log.push_back(VFormatString(format, args));
    va_end(args);
}

// Takes over the vectors of the draw while logging; otherwise the draw is left unmoved and dies
// with the caller. RecordingDynamicVBO hands in its draws here, whereas DrawBuffers appends to
// m_Draws itself after its own test.
void RecordingGfxDevice::RecordDraw(RecordedDraw&& draw)
{
    if (m_Logging)
        m_Draws.push_back(std::move(draw));
}

// Gives the description stored by the latest full upload, or null for an id that was not uploaded
// or has been deleted. The pointer leads into the device's own map, so it must not be used after
// DeleteTexture for that id.
const RecordedTexture* RecordingGfxDevice::FindTexture(TextureID texture) const
{
    auto it = m_Textures.find(texture);
    return it != m_Textures.end() ? &it->second : nullptr;
}

// --- State -------------------------------------------------------------------------

void RecordingGfxDevice::InvalidateState()
{
    // The line is logged before the base call. Should the base reach other logging overrides,
    // their lines follow this one, and the log reads from the outer call to the inner.
    RECORD("InvalidateState()");
    GfxDevice::InvalidateState();
}

void RecordingGfxDevice::BeforePluginEvent()
{
    RECORD("BeforePluginEvent()");
    GfxDevice::BeforePluginEvent();
}

void RecordingGfxDevice::AfterPluginEvent()
{
    RECORD("AfterPluginEvent()");
    GfxDevice::AfterPluginEvent();
}

void RecordingGfxDevice::SetStoredOption(int32_t option)
{
    RECORD("SetStoredOption(%d)", option);
    GfxDevice::SetStoredOption(option);
}

void RecordingGfxDevice::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    RECORD("Clear(%u, %g %g %g %g, %g, %d)", clearFlags, color.r, color.g, color.b, color.a, depth, stencil);
    // A clear of depth or stencil alone leaves the remembered colour as it was, so
    // CaptureScreenshot goes on returning the colour of the last clear that had the colour flag.
    if ((clearFlags & kGfxClearColor) != 0)
        m_ClearColor = color;
}

void RecordingGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    RECORD("SetInvertProjectionMatrix(%s)", BoolText(enable));
    GfxDevice::SetInvertProjectionMatrix(enable);
}

void RecordingGfxDevice::BlendBarrier()
{
    RECORD("BlendBarrier()");
}

// Each request is logged, but equal descriptions share one object: two calls with the same bytes
// leave two lines and return the same pointer. The other three Create methods for states work the
// same way.
const DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    RECORD("CreateBlendState(%u, %u %u %u %u, %u %u)", state.renderTargetWriteMask, state.srcBlend, state.dstBlend,
           state.srcBlendAlpha, state.dstBlendAlpha, state.blendOp, state.blendOpAlpha);
    return FindOrAddState<DeviceBlendState>(m_BlendStates, state);
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    RECORD("CreateDepthState(%u, %u)", state.depthWrite, state.depthFunc);
    return FindOrAddState<DeviceDepthState>(m_DepthStates, state);
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    // After the enable flag and the two masks come four values for the front face and four for the
    // back, both in the order function, pass, fail, depth fail.
    RECORD("CreateStencilState(%u, %u, %u, %u %u %u %u, %u %u %u %u)", state.stencilEnable, state.readMask,
           state.writeMask, state.stencilFuncFront, state.stencilPassOpFront, state.stencilFailOpFront,
           state.stencilZFailOpFront, state.stencilFuncBack, state.stencilPassOpBack, state.stencilFailOpBack,
           state.stencilZFailOpBack);
    return FindOrAddState<DeviceStencilState>(m_StencilStates, state);
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    RECORD("CreateRasterState(%d, %d, %g)", state.cullMode, state.depthBias, state.slopeScaledDepthBias);
    return FindOrAddState<DeviceRasterState>(m_RasterStates, state);
}

// Stores the pointer without reading through it, so null is accepted and simply means that no
// state is set. The logged address identifies the object within one run but can differ in the
// next, so logs of two runs should not be compared on it.
void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    RECORD("SetBlendState(%p)", static_cast<const void*>(state));
    m_BlendState = state;
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    RECORD("SetRasterState(%p)", static_cast<const void*>(state));
    m_RasterState = state;
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    RECORD("SetDepthState(%p)", static_cast<const void*>(state));
    m_DepthState = state;
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    RECORD("SetStencilState(%p, %d)", static_cast<const void*>(state), stencilRef);
    m_StencilState = state;
    // The reference is kept beside the state rather than inside it, so one DeviceStencilState can
    // serve draws with different reference values.
    m_StencilRef = stencilRef;
}

void RecordingGfxDevice::SetGlobalStencilRefBits(int32_t bits)
{
    RECORD("SetGlobalStencilRefBits(%d)", bits);
    GfxDevice::SetGlobalStencilRefBits(bits);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    RECORD("SetSRGBWrite(%s)", BoolText(enable));
    m_SRGBWrite = enable;
}

void RecordingGfxDevice::SetUserBackfaceMode(bool enable)
{
    RECORD("SetUserBackfaceMode(%s)", BoolText(enable));
    m_UserBackfaceMode = enable;
}

void RecordingGfxDevice::SetForceCullMode(int32_t cullMode)
{
    RECORD("SetForceCullMode(%d)", cullMode);
    m_ForceCullMode = cullMode;
}

void RecordingGfxDevice::SetWireframe(bool wire)
{
    RECORD("SetWireframe(%s)", BoolText(wire));
    m_Wireframe = wire;
}

// --- Transforms ----------------------------------------------------------------------

void RecordingGfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType)
{
    RECORD("SetWorldMatrixAndType(%s, %d)", MatrixText(matrix).c_str(), transformType);
    GfxDevice::SetWorldMatrixAndType(matrix, transformType);
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    RECORD("SetWorldMatrix(%s)", MatrixText(matrix).c_str());
    m_World = matrix;
    // Only marks the product as stale. Ten world matrices set in a row cost no multiplication
    // until GetWorldViewMatrix is called, and then just one.
    m_WorldViewDirty = true;
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    RECORD("SetViewMatrix(%s)", MatrixText(matrix).c_str());
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    // The product uses the projection held at this moment. SetProjectionMatrix does not rebuild
    // it, so when both matrices change the projection is set first and the view second.
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj,
                                        m_BuiltinParamValues.GetMatrixParam(kShaderMatProj) * matrix);
    // A new view resets the world matrix to the identity. A caller that needs both therefore sets
    // the view before the world. The one dirty flag covers both changes.
    m_World.SetIdentity();
    m_WorldViewDirty = true;
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    RECORD("SetProjectionMatrix(%s)", MatrixText(matrix).c_str());
    // The matrix is kept twice: here as given, and below among the built-in values that
    // SetViewMatrix multiplies with.
    m_Projection = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
}

// Computes view times world on demand and caches it. The order of the factors matters, as matrix
// products do not commute. The returned reference is to the cached member, so its contents change
// when a later call recomputes it; copy it to keep a value.
const Matrix4x4f& RecordingGfxDevice::GetWorldViewMatrix()
{
    if (m_WorldViewDirty)
    {
        m_WorldView = m_BuiltinParamValues.GetMatrixParam(kShaderMatView) * m_World;
        m_WorldViewDirty = false;
    }
    return m_WorldView;
}

const Matrix4x4f& RecordingGfxDevice::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

void RecordingGfxDevice::SetCrossFadeValue(float value)
{
    RECORD("SetCrossFadeValue(%g)", value);
    GfxDevice::SetCrossFadeValue(value);
}

void RecordingGfxDevice::SetOddNegativeScale(bool negativeScale)
{
    RECORD("SetOddNegativeScale(%s)", BoolText(negativeScale));
    m_OddNegativeScale = negativeScale;
}

void RecordingGfxDevice::SetViewport(const RectInt& rect)
{
    RECORD("SetViewport(%d, %d, %d, %d)", rect.x, rect.y, rect.width, rect.height);
    m_Viewport = rect;
}

void RecordingGfxDevice::SetScissorRect(const RectInt& rect)
{
    RECORD("SetScissorRect(%d, %d, %d, %d)", rect.x, rect.y, rect.width, rect.height);
    m_Scissor = rect;
    // Setting a rectangle also switches the scissor on; there is no separate enable call here.
    m_ScissorEnabled = true;
}

void RecordingGfxDevice::DisableScissor()
{
    RECORD("DisableScissor()");
    // The last rectangle stays in m_Scissor, but it takes another SetScissorRect to make it active
    // again.
    m_ScissorEnabled = false;
}

// --- Textures and programs -----------------------------------------------------------

void RecordingGfxDevice::SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* textures)
{
    // Lists each binding as texture unit, sampler unit and texture id: two bindings may read "{0 0
    // 5} {1 1 6}". A null array gives an empty list whatever the count says, and the count is
    // logged as it was passed.
    std::string list;
    for (int32_t i = 0; textures != nullptr && i < count; ++i)
        list += FormatString("%s{%d %d %d}", i == 0 ? "" : " ", textures[i].textureUnit, textures[i].samplerUnit,
                             textures[i].texture);
    RECORD("SetTextures(%d, %d, %s)", stage, count, list.c_str());
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, TextureDimension dimension, int32_t filterMode,
                                          int32_t wrapMode, int32_t anisoLevel, bool hasMipMaps, int32_t colorSpace,
                                          float mipBias, int32_t shadowCompare)
{
    RECORD("SetTextureParams(%d, %d, %d, %d, %d, %s, %d, %g, %d)", texture, dimension, filterMode, wrapMode,
           anisoLevel, BoolText(hasMipMaps), colorSpace, mipBias, shadowCompare);
}

void RecordingGfxDevice::SetShaderParameters(const ShaderPropertySheet& values)
{
    // Only the address of the sheet is logged; its values are not read here, so two lines with the
    // same address may stand for different contents.
    RECORD("SetShaderParameters(%p)", static_cast<const void*>(&values));
}

void RecordingGfxDevice::SetShaderParametersShared(const ShaderPropertySheet& values)
{
    RECORD("SetShaderParametersShared(%p)", static_cast<const void*>(&values));
    GfxDevice::SetShaderParametersShared(values);
}

GpuProgram* RecordingGfxDevice::CreateGpuProgram(int32_t programType, const char* source, uint32_t sourceLength,
                                                 GpuProgramCreationOutput& output)
{
    // The log gets the length of the source rather than its text. The program itself is made by
    // the base class, and the result is returned unchanged.
    RECORD("CreateGpuProgram(%d, %u)", programType, sourceLength);
    return GfxDevice::CreateGpuProgram(programType, source, sourceLength, output);
}

bool RecordingGfxDevice::IsShaderActive(ShaderType stage) const
{
    // The range tests come first so that a stage outside the table is reported as inactive instead
    // of being used as an index. The table holds what the last SetShadersThreadable stored.
    return stage > kShaderNone && stage < kShaderTypeCount && m_ActiveStages[stage];
}

void RecordingGfxDevice::DestroySubProgram(Tessary::SubProgram* subProgram)
{
    RECORD("DestroySubProgram(%p)", static_cast<const void*>(subProgram));
    // The work is done by a service that may not be installed. Without it, or for a null
    // sub-program, the call is logged and nothing else happens.
    if (subProgram != nullptr && Seam<GpuProgramServices>().destroySubProgram != nullptr)
        Seam<GpuProgramServices>().destroySubProgram(subProgram);
}

void RecordingGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    RECORD("DestroyGpuProgram(%p)", static_cast<const void*>(program));
    GfxDevice::DestroyGpuProgram(program);
}

void RecordingGfxDevice::SetConstantBufferInfo(int32_t bufferID, int32_t size)
{
    RECORD("SetConstantBufferInfo(%d, %d)", bufferID, size);
}

void RecordingGfxDevice::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                              const uint8_t* const* values)
{
    // Each of the three arrays may be null as a whole, and single entries may be null too; both
    // clear what was stored for that stage. A stage counts as active only if it has a program. The
    // loop runs whether or not the device logs, because IsShaderActive depends on it.
    for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        m_ActiveStages[stage] = programs != nullptr && programs[stage] != nullptr;
        // These are the caller's pointers, not copies, so they are good only while the caller
        // keeps the parameters and values alive.
        m_LastParameters[stage] = parameters != nullptr ? parameters[stage] : nullptr;
        m_LastValues[stage] = values != nullptr ? values[stage] : nullptr;
    }
    // The text is built only when logged, so quiet draws allocate nothing.
    if (!m_Logging)
        return;
    std::string list;
    for (int32_t stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        // One address per stage in stage order, with a space before each but the first. A missing
        // program still takes its place as a null pointer, so the position tells the stage.
        list += FormatString(stage == kShaderVertex ? "%p" : " %p",
                             static_cast<const void*>(programs != nullptr ? programs[stage] : nullptr));
    }
    RECORD("SetShadersThreadable(%s)", list.c_str());
}

GfxThreadableDevice* RecordingGfxDevice::FinishThreadedCreation(bool threaded)
{
    RECORD("FinishThreadedCreation(%s)", BoolText(threaded));
    // The same object serves as its own threadable device, with or without threading, so the
    // caller receives no second object to free.
    return this;
}

// --- Buffers and draws -------------------------------------------------------------------

IndexBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    // The buffer is made before the line is logged because the line shows its address, by which
    // later lines about the same buffer can be matched.
    RecordingIndexBuffer* buffer = TAVIX_NEW(RecordingIndexBuffer, kMemGfxDevice)();
    RECORD("CreateIndexBuffer() -> %p", static_cast<const void*>(buffer));
    // Registration puts the buffer on the list that the destructor walks, so a buffer its user
    // never deletes is still freed with the device.
    RegisterBuffer(buffer);
    return buffer;
}

VertexBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    RecordingVertexBuffer* buffer = TAVIX_NEW(RecordingVertexBuffer, kMemGfxDevice)();
    RECORD("CreateVertexBuffer() -> %p", static_cast<const void*>(buffer));
    RegisterBuffer(buffer);
    return buffer;
}

void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                                      uint32_t flags)
{
    RECORD("UpdateBuffer(%p, %d, %d, %zu, %p, %u)", static_cast<const void*>(buffer), usage, mode, size, data, flags);
    auto* bytes = BufferData(buffer);
    if (bytes == nullptr)
        return;
    // These fields belong to the shared buffer class. They are written together with the resize
    // below, so that the recorded size and the vector's size agree.
    buffer->m_Usage = usage;
    buffer->m_Mode = mode;
    buffer->m_BufferSize = size;
    bytes->resize(size);
    // Null data only sets the size, and bytes that were there before keep their values up to it.
    // The size test avoids a copy into the pointer of an empty vector, which may be null.
    if (data != nullptr && size != 0)
        std::memcpy(bytes->data(), data, size);
}

// Gives the caller a pointer straight into the buffer's bytes, or null when the buffer is null or
// the range does not fit. The pointer is good until the buffer is next updated or deleted.
void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    RECORD("BeginBufferWrite(%p, %zu, %zu)", static_cast<const void*>(buffer), offset, size);
    auto* bytes = BufferData(buffer);
    if (bytes == nullptr)
        return nullptr;
    // A size of 0 asks for everything from the offset to the end: offset 40 in a buffer of 100
    // bytes gives 60. An offset beyond the end leaves 0, and the test below refuses it.
    if (size == 0)
        size = bytes->size() > offset ? bytes->size() - offset : 0;
    // The size is compared with what remains after the offset, since offset + size could wrap
    // around. For 100 bytes, offset 40 with size 70 is refused because only 60 remain. The offset
    // is tested first, which keeps the subtraction from wrapping. An empty buffer is refused as
    // well, having no memory to point at.
    if (offset > bytes->size() || size > bytes->size() - offset || bytes->empty())
    {
        ErrorString(FormatString("BeginBufferWrite: %zu bytes at offset %zu lie outside the buffer's %zu bytes.",
                                 size, offset, bytes->size()));
        return nullptr;
    }
    WriteOffset(buffer) = offset;
    return bytes->data() + offset;
}

void RecordingGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    // The caller wrote directly into the vector through the pointer from BeginBufferWrite, so
    // there is nothing to copy back or unmap.
    RECORD("EndBufferWrite(%p, %zu)", static_cast<const void*>(buffer), bytesWritten);
}

void RecordingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    RECORD("DeleteBuffer(%p)", static_cast<const void*>(buffer));
    if (buffer == nullptr)
        return;
    // This has to happen before the delete, while the object still exists. The destructor depends
    // on it too: it deletes the first registered buffer until none is left, and would not end if a
    // deleted one stayed on the list.
    UnregisterBuffer(buffer);
    // The object must be deleted as the type it was created as, so the kind decides the cast. The
    // memory label is the one used when it was created.
    if (buffer->GetKind() == kGfxBufferKindIndex)
        TAVIX_DELETE(static_cast<RecordingIndexBuffer*>(buffer), kMemGfxDevice);
    else
        TAVIX_DELETE(static_cast<RecordingVertexBuffer*>(buffer), kMemGfxDevice);
}

VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const ChannelLayoutKey& layout)
{
    // Left out of the log. The cache gets new declarations from CreateVertexDeclaration below and
    // gives them back to DestroyVertexDeclaration.
    return m_Declarations.GetVertexDeclaration(layout);
}

VertexDeclaration* RecordingGfxDevice::DeclarationCache::CreateVertexDeclaration(const ChannelLayoutKey& layout)
{
    RecordingDeclaration* declaration = TAVIX_NEW(RecordingDeclaration, kMemGfxDevice)();
    // Copied so that the declaration does not depend on the caller's key staying alive.
    declaration->layout = layout;
    return declaration;
}

void RecordingGfxDevice::DeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    TAVIX_DELETE(static_cast<RecordingDeclaration*>(declaration), kMemGfxDevice);
}

// Notes one call that may draw several ranges of the same buffers. Statistics are counted in any
// case; a RecordedDraw per range is added only while logging. No range is rejected for lying
// outside a buffer: its draw is recorded without the bytes that could not be read.
void RecordingGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                     const VertexChannelBindings&)
{
    RECORD("DrawBuffers(%p, %d, %d, %p)", static_cast<const void*>(indexBuffer), streamCount, rangeCount,
           static_cast<const void*>(declaration));
    // The call is logged even when it draws nothing. Returning before BeforeDrawCall keeps an
    // empty draw out of the statistics as well.
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    BeforeDrawCall();
    GfxDrawStats& stats = m_Stats.GetDrawStats();
    // A batch is one call, however many ranges it has: three ranges add 1 batch and three draws.
    ++stats.batches;
    const auto* indexBytes = BufferData(indexBuffer);
    // Only the first stream's bytes are copied into the records. The other streams are still named
    // in the record's stream list.
    const auto* vertexBytes = streams != nullptr && streamCount > 0 ? BufferData(streams[0].buffer) : nullptr;
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // Primitives are counted from the indices if there is an index buffer and from the
        // vertices otherwise. A triangle list of 4 vertices and 6 indices is therefore 2
        // triangles. The vertex count goes into the statistics unchanged.
        const uint32_t count = indexBuffer != nullptr ? range.indexCount : range.vertexCount;
        stats.AddDraw(GetPrimitiveCount(count, GfxPrimitiveType(range.topology)), range.vertexCount);
        if (!m_Logging)
            continue;
        // The bytes are copied because the buffers may be rewritten or deleted before anyone looks
        // at the record.
        RecordedDraw draw;
        draw.topology = GfxPrimitiveType(range.topology);
        draw.vertexCount = range.vertexCount;
        draw.indexCount = indexBuffer != nullptr ? range.indexCount : 0;
        draw.baseVertex = range.baseVertex;
        draw.firstVertex = range.firstVertex;
        draw.firstIndexByte = range.firstIndexByte;
        draw.streams.assign(streams, streams + std::max(streamCount, 0));
        // The cast holds because declarations handed out by this device are made as
        // RecordingDeclaration; one from another device must not be passed in.
        draw.layout = static_cast<RecordingDeclaration*>(declaration)->layout;
        if (vertexBytes != nullptr)
        {
            draw.stride = streams[0].stride;
            // Computed in 64 bits so that large counts cannot wrap past the size test below. First
            // vertex 4, 3 vertices and stride 32 give bytes 128 up to 224. The base vertex plays
            // no part in this range; it is only stored in the record.
            const uint64_t begin = uint64_t(range.firstVertex) * draw.stride;
            const uint64_t end = begin + uint64_t(range.vertexCount) * draw.stride;
            // If the range runs past the buffer the vertices stay empty, while the record keeps
            // the count that was asked for. A reader should therefore check the size of the vector
            // rather than trust the count.
            if (end <= vertexBytes->size())
                draw.vertices.assign(vertexBytes->data() + begin, vertexBytes->data() + end);
        }
        if (indexBytes != nullptr)
        {
            // Indices are 16 bits wide and the start is given in bytes: start 12 with 6 indices
            // covers bytes 12 up to 24.
            const uint64_t end = uint64_t(range.firstIndexByte) + uint64_t(range.indexCount) * 2;
            if (end <= indexBytes->size())
            {
                draw.indices.resize(range.indexCount);
                // Copied as bytes, because the start is a byte offset into untyped storage and
                // need not be aligned for 16-bit access.
                std::memcpy(draw.indices.data(), indexBytes->data() + range.firstIndexByte, range.indexCount * 2);
            }
        }
        m_Draws.push_back(std::move(draw));
    }
}

void RecordingGfxDevice::ScheduleGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                              uint32_t count)
{
    // Only the number of instructions is logged; the jobs themselves are scheduled by the base
    // class, so their work on buffer memory is real even though nothing is drawn.
    RECORD("ScheduleGeometryJobs(%u)", count);
    GfxDevice::ScheduleGeometryJobs(function, jobs, count);
}

void RecordingGfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs,
                                                        uint32_t count, GfxPrimitiveType topology,
                                                        DynamicVBOChunkHandle* chunkOut)
{
    RECORD("ScheduleDynamicVBOGeometryJobs(%u, %d)", count, topology);
    // The chunk is filled in by the base class, after the line has been written, so the line
    // cannot show it.
    GfxDevice::ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunkOut);
}

void RecordingGfxDevice::SyncGeometryJob(GeometryJobFence fence)
{
    RECORD("SyncGeometryJob(%u)", fence);
    GfxDevice::SyncGeometryJob(fence);
}

void RecordingGfxDevice::SyncAllGeometryJobs()
{
    RECORD("SyncAllGeometryJobs()");
    GfxDevice::SyncAllGeometryJobs();
}

void RecordingGfxDevice::AddStaticBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects)
{
    RECORD("AddStaticBatchStats(%u, %u, %u)", primitives, vertices, objects);
    GfxDevice::AddStaticBatchStats(primitives, vertices, objects);
}

void RecordingGfxDevice::BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask,
                                              uint32_t stride, VertexDeclaration* declaration, uint32_t maxVertices,
                                              uint32_t maxIndices, GfxPrimitiveType topology)
{
    RECORD("BeginDynamicBatching(%u, %u, %u, %u, %d)", channelMask, stride, maxVertices, maxIndices, topology);
    GfxDevice::BeginDynamicBatching(bindings, channelMask, stride, declaration, maxVertices, maxIndices, topology);
}

void RecordingGfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh,
                                          uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                          uint32_t indexCount, uint32_t flags)
{
    // The matrix is written out in full, but of the mesh only the ranges and counts appear.
    // MatrixText sits inside the macro's arguments and so runs only while logging.
    RECORD("DynamicBatchMesh(%s, %u, %u, %u, %u)", MatrixText(matrix).c_str(), firstVertex, vertexCount, indexCount,
           flags);
    GfxDevice::DynamicBatchMesh(matrix, mesh, firstVertex, vertexCount, indices, indexCount, flags);
}

void RecordingGfxDevice::EndDynamicBatching(int32_t transformType)
{
    RECORD("EndDynamicBatching(%d)", transformType);
    GfxDevice::EndDynamicBatching(transformType);
}

void RecordingGfxDevice::AddDynamicBatchStats(uint32_t primitives, uint32_t vertices, uint32_t objects)
{
    RECORD("AddDynamicBatchStats(%u, %u, %u)", primitives, vertices, objects);
    GfxDevice::AddDynamicBatchStats(primitives, vertices, objects);
}

void RecordingGfxDevice::IncrementSetPassCalls()
{
    RECORD("IncrementSetPassCalls()");
    GfxDevice::IncrementSetPassCalls();
}

void RecordingGfxDevice::ReleaseSharedMeshData(ThreadSharedObject* sharedData)
{
    // The address is logged before the release because the object may be gone afterwards. The next
    // two methods follow the same order.
    RECORD("ReleaseSharedMeshData(%p)", static_cast<const void*>(sharedData));
    GfxDevice::ReleaseSharedMeshData(sharedData);
}

void RecordingGfxDevice::ReleaseSharedTextureData(ThreadSharedObject* sharedData)
{
    RECORD("ReleaseSharedTextureData(%p)", static_cast<const void*>(sharedData));
    GfxDevice::ReleaseSharedTextureData(sharedData);
}

void RecordingGfxDevice::ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* argument)
{
    RECORD("ReleaseAsyncCommandArg(%p)", static_cast<const void*>(argument));
    GfxDevice::ReleaseAsyncCommandArg(argument);
}

GPUSkinPoseBuffer* RecordingGfxDevice::CreateGPUSkinPoseBuffer()
{
    // Pose buffers are not registered as index and vertex buffers are, so the destructor does not
    // find them. Whoever creates one has to give it back through DeleteGPUSkinPoseBuffer.
    RecordingPoseBuffer* buffer = TAVIX_NEW(RecordingPoseBuffer, kMemGfxDevice)();
    RECORD("CreateGPUSkinPoseBuffer() -> %p", static_cast<const void*>(buffer));
    return buffer;
}

void RecordingGfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    RECORD("DeleteGPUSkinPoseBuffer(%p)", static_cast<const void*>(poseBuffer));
    TAVIX_DELETE(static_cast<RecordingPoseBuffer*>(poseBuffer), kMemGfxDevice);
}

void RecordingGfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f*, int32_t boneCount)
{
    RECORD("UpdateSkinPoseBuffer(%p, %d)", static_cast<const void*>(poseBuffer), boneCount);
    // The bone count is all that is kept, and it replaces the earlier one. Null is logged and
    // otherwise ignored.
    if (poseBuffer != nullptr)
        static_cast<RecordingPoseBuffer*>(poseBuffer)->boneCount = boneCount;
}

void RecordingGfxDevice::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences,
                                   GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination, uint32_t vertexCount,
                                   uint32_t bonesPerVertex, uint32_t channelMask, bool lastThisFrame)
{
    // No skinning takes place: the destination buffer keeps the bytes it had, so a later recorded
    // draw from it shows those and not skinned vertices.
    RECORD("SkinOnGPU(%p, %p, %p, %p, %u, %u, %u, %s)", static_cast<const void*>(source.buffer),
           static_cast<const void*>(influences), static_cast<const void*>(poseBuffer),
           static_cast<const void*>(destination), vertexCount, bonesPerVertex, channelMask, BoolText(lastThisFrame));
}

void RecordingGfxDevice::ExecuteSkinningJobs(JobFunc function, const SkinningJobSlot* slots, int32_t count)
{
    RECORD("ExecuteSkinningJobs(%d)", count);
    // One line per slot follows the line with the count, all written before the base class is
    // given the jobs. A null array adds no slot lines, whatever the count.
    for (int32_t i = 0; i < count && slots != nullptr; ++i)
        RECORD("SkinningJobSlot(%u, %p, %u)", slots[i].handle, static_cast<const void*>(slots[i].output),
               slots[i].outputSize);
    GfxDevice::ExecuteSkinningJobs(function, slots, count);
}

// --- Render targets and surfaces --------------------------------------------------------

void RecordingGfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Logs the colour count as the caller gave it, before it is clamped, so the log can show a
    // larger number than the device then uses.
    RECORD("SetRenderTargets(%d, %p, %p, %d, %d, %u)", setup.colorCount, static_cast<const void*>(setup.color[0].object),
           static_cast<const void*>(setup.depth.object), setup.mipLevel, setup.cubemapFace, setup.flags);
    m_ActiveTargets = setup;
    // Keeps the count within the array: -1 becomes 0, and anything above the maximum becomes the
    // maximum. GetActiveRenderColorSurface relies on this when it compares an index with the count
    // alone.
    m_ActiveTargets.colorCount = std::clamp(setup.colorCount, 0, kMaxSupportedRenderTargets);
    // Counts calls, not real changes: setting the same targets twice adds 2.
    ++m_Stats.GetDrawStats().renderTargetChanges;
}

RenderSurfaceHandle RecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                                 int32_t samples, int32_t depth,
                                                                 TextureDimension dimension, int32_t format,
                                                                 uint32_t createFlags)
{
    // The base class makes the surface first so that the line can show the new handle. Lines
    // logged by hooks that the base calls along the way therefore come before this one. The depth
    // version below is built the same way.
    RenderSurfaceHandle surface =
        GfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dimension, format, createFlags);
    RECORD("CreateRenderColorSurface(%d, %d, %d, %d, %d, %d, %d, %u) -> %p", texture, width, height, samples, depth,
           dimension, format, createFlags, static_cast<const void*>(surface.object));
    return surface;
}

RenderSurfaceHandle RecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                                 int32_t samples, TextureDimension dimension,
                                                                 int32_t depthFormat, uint32_t createFlags)
{
    RenderSurfaceHandle surface =
        GfxDevice::CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat, createFlags);
    RECORD("CreateRenderDepthSurface(%d, %d, %d, %d, %d, %d, %u) -> %p", texture, width, height, samples, dimension,
           depthFormat, createFlags, static_cast<const void*>(surface.object));
    return surface;
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    RECORD("DestroyRenderSurface(%p)", static_cast<const void*>(surface.object));
    // A destroyed surface leaves the active targets.
    if (surface.IsValid() && surface.object->backBuffer == 0)
    {
        // All colour slots are searched, including those beyond the active count, so that none is
        // left pointing at the destroyed surface. The back buffer takes its place, which means
        // drawing continues on a surface that exists.
        for (RenderSurfaceHandle& color : m_ActiveTargets.color)
            if (color == surface)
                color = m_BackBufferColor;
        if (m_ActiveTargets.depth == surface)
            m_ActiveTargets.depth = m_BackBufferDepth;
    }
    // The base call comes last because it receives the handle by reference, and the comparisons
    // above need the handle as it was passed in.
    GfxDevice::DestroyRenderSurface(surface);
}

void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // Surfaces hold no pixels on this device, so a resolve has nothing to copy and the call is
    // only noted. The same goes for the depth resolve and the discard below.
    RECORD("ResolveColorSurface(%p, %p)", static_cast<const void*>(source.object),
           static_cast<const void*>(destination.object));
}

void RecordingGfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    RECORD("ResolveDepthIntoTexture(%p, %p)", static_cast<const void*>(color.object),
           static_cast<const void*>(depth.object));
}

void RecordingGfxDevice::DiscardContents(RenderSurfaceHandle& surface)
{
    RECORD("DiscardContents(%p)", static_cast<const void*>(surface.object));
}

void RecordingGfxDevice::ClearActiveSurfaceMarks()
{
    RECORD("ClearActiveSurfaceMarks()");
}

void RecordingGfxDevice::ClearSurfaceMark(RenderSurfaceBase* surface)
{
    RECORD("ClearSurfaceMark(%p)", static_cast<const void*>(surface));
}

RenderSurfaceHandle RecordingGfxDevice::GetActiveRenderColorSurface(int32_t index) const
{
    // An index at or beyond the count gives an empty handle, even if the slot still holds
    // something. After a setup with 2 colour targets, indices 0 and 1 answer with a surface and
    // index 2 does not.
    if (index < 0 || index >= m_ActiveTargets.colorCount)
        return RenderSurfaceHandle();
    return m_ActiveTargets.color[index];
}

void RecordingGfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RECORD("SetBackBufferColorDepthSurface(%p, %p)", static_cast<const void*>(color), static_cast<const void*>(depth));
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

bool RecordingGfxDevice::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    RECORD("CreateColorRenderSurfacePlatform(%p, %d)", static_cast<const void*>(surface), format);
    // There is no platform object to make, so this step cannot fail. The depth hook below answers
    // the same.
    return true;
}

bool RecordingGfxDevice::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    RECORD("CreateDepthRenderSurfacePlatform(%p, %d)", static_cast<const void*>(surface), depthFormat);
    return true;
}

void RecordingGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // The two create hooks above allocate nothing, so there is nothing to free here.
    RECORD("DestroyRenderSurfacePlatform(%p)", static_cast<const void*>(surface));
}

bool RecordingGfxDevice::CanCreateRenderTexture(int32_t width, int32_t height, int32_t format) const
{
    // Record is not a const method, so this const query cannot log; it passes the base class's
    // answer on.
    return GfxDevice::CanCreateRenderTexture(width, height, format);
}

void RecordingGfxDevice::PrepareRenderSurface(RenderSurfaceBase* surface, int32_t hint, int32_t value)
{
    RECORD("PrepareRenderSurface(%p, %d, %d)", static_cast<const void*>(surface), hint, value);
}

// --- Textures ---------------------------------------------------------------------------

TextureID RecordingGfxDevice::CreateTextureID()
{
    // The id has to exist before the line can show it, so the base call comes first here.
    const TextureID texture = GfxDevice::CreateTextureID();
    RECORD("CreateTextureID() -> %d", texture);
    return texture;
}

void RecordingGfxDevice::FreeTextureID(TextureID texture)
{
    // Leaves the texture's description in place; DeleteTexture is the call that removes it from
    // m_Textures.
    RECORD("FreeTextureID(%d)", texture);
}

void RecordingGfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    RECORD("RegisterNativeTexture(%d, %ld, %d)", texture, long(nativeTexture), dimension);
    GfxDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
}

void RecordingGfxDevice::UnregisterNativeTexture(TextureID texture)
{
    RECORD("UnregisterNativeTexture(%d)", texture);
    GfxDevice::UnregisterNativeTexture(texture);
}

void RecordingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t*,
                                         size_t dataSize, int32_t width, int32_t height, int32_t format,
                                         int32_t mipCount, uint32_t uploadFlags, int32_t textureKind,
                                         int32_t colorSpace)
{
    RECORD("UploadTexture2D(%d, %d, %zu, %d, %d, %d, %d, %u, %d, %d)", texture, dimension, dataSize, width, height,
           format, mipCount, uploadFlags, textureKind, colorSpace);
    // Replaces whatever was known about this id, so a second upload with another size leaves only
    // the newer description. The pixel data is not kept, just its size in bytes. The 1 is the
    // depth of a flat texture.
    m_Textures[texture] = RecordedTexture{dimension, width, height, 1, format, mipCount, dataSize};
}

void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t*, size_t dataSize, int32_t mipLevel,
                                                int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                                int32_t colorSpace)
{
    // A partial update is only logged. The stored description stays that of the last full upload,
    // including its data size.
    RECORD("UploadTextureSubData2D(%d, %zu, %d, %d, %d, %d, %d, %d, %d)", texture, dataSize, mipLevel, x, y, width,
           height, format, colorSpace);
}

void RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t*, size_t dataSize, int32_t faceDataSize,
                                           int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                           int32_t colorSpace)
{
    RECORD("UploadTextureCube(%d, %zu, %d, %d, %d, %d, %u, %d)", texture, dataSize, faceDataSize, size, format,
           mipCount, uploadFlags, colorSpace);
    // The faces are square, so the one size serves as both width and height. The data size is the
    // total that was passed, not the size of one face.
    m_Textures[texture] = RecordedTexture{kTexDimCube, size, size, 1, format, mipCount, dataSize};
}

void RecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t*, size_t dataSize, int32_t width,
                                         int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                         uint32_t uploadFlags)
{
    RECORD("UploadTexture3D(%d, %zu, %d, %d, %d, %d, %d, %u)", texture, dataSize, width, height, depth, format,
           mipCount, uploadFlags);
    m_Textures[texture] = RecordedTexture{kTexDim3D, width, height, depth, format, mipCount, dataSize};
}

void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    RECORD("DeleteTexture(%d)", texture);
    // Erasing an id that is not in the map does nothing, so deleting twice, or deleting a texture
    // that was never uploaded, is harmless here.
    m_Textures.erase(texture);
}

SparseTextureInfo RecordingGfxDevice::CreateSparseTexture(TextureID texture, int32_t width, int32_t height,
                                                          int32_t format, int32_t mipCount, int32_t colorSpace)
{
    RECORD("CreateSparseTexture(%d, %d, %d, %d, %d, %d)", texture, width, height, format, mipCount, colorSpace);
    return GfxDevice::CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
}

void RecordingGfxDevice::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mipLevel,
                                                 const uint8_t*, int32_t dataSize, int32_t dataPitch)
{
    // Logged only; tiles do not show up in the description that FindTexture returns.
    RECORD("UploadSparseTextureTile(%d, %d, %d, %d, %d, %d)", texture, tileX, tileY, mipLevel, dataSize, dataPitch);
}

// --- Frames -------------------------------------------------------------------------------

void RecordingGfxDevice::BeginFrame()
{
    RECORD("BeginFrame()");
    m_InsideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    RECORD("EndFrame()");
    m_InsideFrame = false;
}

void RecordingGfxDevice::PresentFrame()
{
    RECORD("PresentFrame()");
}

void RecordingGfxDevice::PresentFrameWithInfo(const GfxPresentInfo* info)
{
    // The pointer is tested before the display index is read. The macro's do-while form is what
    // allows it to stand between if and else without braces.
    if (info != nullptr)
        RECORD("PresentFrameWithInfo(%d)", info->displayIndex);
    else
        RECORD("PresentFrameWithInfo(null)");
}

void RecordingGfxDevice::SetDynamicVBOFrameIndex(uint32_t frame)
{
    RECORD("SetDynamicVBOFrameIndex(%u)", frame);
    GfxDevice::SetDynamicVBOFrameIndex(frame);
}

bool RecordingGfxDevice::IsValidState()
{
    RECORD("IsValidState()");
    // The device counts as valid until it is marked as lost, and it stays lost until
    // HandleInvalidState recovers it.
    return !m_Lost;
}

bool RecordingGfxDevice::HandleInvalidState()
{
    RECORD("HandleInvalidState()");
    // A device that recovers is valid again from the next IsValidState on. One that does not stays
    // lost and returns false each time, so the caller can see both outcomes of a loss.
    if (m_Recovers)
        m_Lost = false;
    return m_Recovers;
}

// One-line overrides like this call Record directly instead of the macro. Record tests the logging
// flag itself, and arguments this simple cost nothing to pass when logging is off.
void RecordingGfxDevice::InvokeRealDeviceHook() { Record("InvokeRealDeviceHook()"); }
void RecordingGfxDevice::FinishRendering() { Record("FinishRendering()"); }

uint32_t RecordingGfxDevice::InsertCPUFence()
{
    // Fence numbers come from the base class, so this device only adds the log line. The same
    // holds for GetNextCPUFence.
    RECORD("InsertCPUFence()");
    return GfxDevice::InsertCPUFence();
}

uint32_t RecordingGfxDevice::GetNextCPUFence()
{
    RECORD("GetNextCPUFence()");
    return GfxDevice::GetNextCPUFence();
}

// Returns at once: no GPU is running behind this device, so there is nothing to wait for.
void RecordingGfxDevice::WaitOnCPUFence(uint32_t fence) { Record("WaitOnCPUFence(%u)", fence); }
void RecordingGfxDevice::AcquireThreadOwnership() { Record("AcquireThreadOwnership()"); }
void RecordingGfxDevice::ReleaseThreadOwnership() { Record("ReleaseThreadOwnership()"); }

// --- Immediate mode ------------------------------------------------------------------------

void RecordingGfxDevice::ImmediateShape(int32_t shape, const VertexChannelBindings& bindings, float x, float y,
                                        float z, float size)
{
    RECORD("ImmediateShape(%d, %g, %g, %g, %g)", shape, x, y, z, size);
    // The immediate-mode calls in this section are logged one by one, while the geometry itself is
    // gathered by the base class.
    GfxDevice::ImmediateShape(shape, bindings, x, y, z, size);
}

void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    RECORD("ImmediateVertex(%g, %g, %g)", x, y, z);
    GfxDevice::ImmediateVertex(x, y, z);
}

void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    RECORD("ImmediateNormal(%g, %g, %g)", x, y, z);
    GfxDevice::ImmediateNormal(x, y, z);
}

void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    RECORD("ImmediateColor(%g, %g, %g, %g)", r, g, b, a);
    GfxDevice::ImmediateColor(r, g, b, a);
}

void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    RECORD("ImmediateTexCoordAll(%g, %g, %g)", x, y, z);
    GfxDevice::ImmediateTexCoordAll(x, y, z);
}

void RecordingGfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    RECORD("ImmediateTexCoord(%d, %g, %g, %g)", unit, x, y, z);
    GfxDevice::ImmediateTexCoord(unit, x, y, z);
}

void RecordingGfxDevice::ImmediateBegin(GfxPrimitiveType topology, const VertexChannelBindings* bindings)
{
    // Writes a word instead of the address of the bindings, so this line reads the same from run
    // to run.
    RECORD("ImmediateBegin(%d, %s)", topology, bindings != nullptr ? "bindings" : "null");
    GfxDevice::ImmediateBegin(topology, bindings);
}

void RecordingGfxDevice::ImmediateEnd()
{
    RECORD("ImmediateEnd()");
    GfxDevice::ImmediateEnd();
}

// --- Read-back --------------------------------------------------------------------------------

bool RecordingGfxDevice::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height,
                                           uint8_t* rgba32)
{
    RECORD("CaptureScreenshot(%d, %d, %d, %d)", left, bottom, width, height);
    // Refuses empty sizes before the loop, where a negative width cast to size_t would become a
    // huge count. The buffer is left untouched in that case.
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    // Nothing is drawn: every pixel holds the last clear colour.
    auto toByte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Clamps to 0 to 1, scales to 0 to 255 and rounds to the nearest: 0.5 gives 127.5 + 0.5 = 128,
    // 1.0 gives 255, and 2.0 is clamped to 255 as well.
    const uint8_t pixel[4] = {toByte(m_ClearColor.r), toByte(m_ClearColor.g), toByte(m_ClearColor.b),
                              toByte(m_ClearColor.a)};
    // The product is taken in size_t because two large int32_t sizes would overflow. The caller's
    // buffer must hold 4 bytes per pixel, 16384 for 64 x 64. Left and bottom play no part, since
    // all pixels are alike.
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        std::memcpy(rgba32 + i * 4, pixel, 4);
    return true;
}

bool RecordingGfxDevice::ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width,
                                       int32_t height, int32_t destX, int32_t destY)
{
    RECORD("ReadbackImage(%p, %d, %d, %d, %d, %d, %d)", static_cast<const void*>(&image), left, bottom, width, height,
           destX, destY);
    // Tells the caller that no pixels were delivered; the image is not changed. CaptureScreenshot
    // is the read-back that does return data.
    return false;
}

void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x,
                                               int32_t y, int32_t width, int32_t height)
{
    RECORD("GrabIntoRenderTexture(%p, %p, %d, %d, %d, %d)", static_cast<const void*>(color.object),
           static_cast<const void*>(depth.object), x, y, width, height);
}

// RecordingDynamicVBO and the draw methods of this class call this just before a draw counts, so
// the line follows the one that names the draw. Draws that return early for lack of anything to
// draw do not reach it.
void RecordingGfxDevice::BeforeDrawCall() { Record("BeforeDrawCall()"); }
void RecordingGfxDevice::ReservedNoOp() { Record("ReservedNoOp()"); }
void RecordingGfxDevice::SetActiveContext(void* context) { Record("SetActiveContext(%p)", context); }

// --- Statistics and labels ------------------------------------------------------------------

void RecordingGfxDevice::ResetFrameStats()
{
    RECORD("ResetFrameStats()");
    // The statistics themselves are managed by the base class; this group of overrides only makes
    // the order of the calls visible in the log.
    GfxDevice::ResetFrameStats();
}

void RecordingGfxDevice::BeginFrameStats()
{
    RECORD("BeginFrameStats()");
    GfxDevice::BeginFrameStats();
}

void RecordingGfxDevice::EndFrameStats()
{
    RECORD("EndFrameStats()");
    GfxDevice::EndFrameStats();
}

void RecordingGfxDevice::SaveFrameStats()
{
    RECORD("SaveFrameStats()");
    GfxDevice::SaveFrameStats();
}

void RecordingGfxDevice::RestoreFrameStats()
{
    RECORD("RestoreFrameStats()");
    GfxDevice::RestoreFrameStats();
}

void RecordingGfxDevice::PostFrameStats() { Record("PostFrameStats()"); }

void RecordingGfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    RECORD("SetGlobalDepthBias(%g, %g)", bias, slopeBias);
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    // The name goes into the log and is not stored, so it cannot be asked for later. The other
    // naming calls behave alike.
    RECORD("SetTextureName(%d, %s)", texture, TextOrNull(name));
}

void RecordingGfxDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    RECORD("SetRenderSurfaceName(%p, %s)", static_cast<const void*>(surface), TextOrNull(name));
}

void RecordingGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    RECORD("SetBufferName(%p, %s)", static_cast<const void*>(buffer), TextOrNull(name));
}

void RecordingGfxDevice::SetGpuProgramName(GpuProgram* program, const char* name)
{
    RECORD("SetGpuProgramName(%p, %s)", static_cast<const void*>(program), TextOrNull(name));
}

void RecordingGfxDevice::ResetAfterContextLoss() { Record("ResetAfterContextLoss()"); }
void RecordingGfxDevice::FlushCommands() { Record("FlushCommands()"); }

void RecordingGfxDevice::IssueRenderingPluginsEvent(int32_t eventID)
{
    RECORD("IssueRenderingPluginsEvent(%d)", eventID);
    GfxDevice::IssueRenderingPluginsEvent(eventID);
}

void RecordingGfxDevice::IssuePluginEventWithCallback(GfxPluginRenderingEvent callback, int32_t eventID)
{
    // The event id is logged but not the callback. The line is written before the base class is
    // given the event.
    RECORD("IssuePluginEventWithCallback(%d)", eventID);
    GfxDevice::IssuePluginEventWithCallback(callback, eventID);
}

int32_t RecordingGfxDevice::AllocateUniqueID()
{
    // Taken from the base class first, so that the line can show the id.
    const int32_t id = GfxDevice::AllocateUniqueID();
    RECORD("AllocateUniqueID() -> %d", id);
    return id;
}

void RecordingGfxDevice::ReleaseUniqueID(int32_t id) { Record("ReleaseUniqueID(%d)", id); }

// --- Compute ---------------------------------------------------------------------------------

void RecordingGfxDevice::SetComputeBufferData(ComputeBufferID buffer, const void*, size_t size)
{
    // The contents are not kept, which is why GetComputeBufferData has only zeros to return.
    RECORD("SetComputeBufferData(%u, %zu)", buffer, size);
}

void RecordingGfxDevice::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    RECORD("GetComputeBufferData(%u, %zu)", buffer, size);
    // Fills the destination so that the caller reads defined values instead of whatever its memory
    // held. Data set earlier on the same buffer does not come back.
    if (destination != nullptr)
        std::memset(destination, 0, size);
}

void RecordingGfxDevice::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                                uint32_t byteOffset)
{
    RECORD("CopyComputeBufferCount(%u, %u, %u)", source, destination, byteOffset);
}

void RecordingGfxDevice::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    RECORD("SetRandomWriteTargetTexture(%d, %d)", index, texture);
}

void RecordingGfxDevice::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    RECORD("SetRandomWriteTargetBuffer(%d, %u)", index, buffer);
}

void RecordingGfxDevice::ClearRandomWriteTargets() { Record("ClearRandomWriteTargets()"); }

ComputeProgramHandle RecordingGfxDevice::CreateComputeProgram(const uint8_t*, size_t sourceLength)
{
    RECORD("CreateComputeProgram(%zu)", sourceLength);
    // Null means that there is no compute program. The compute calls below only log the handle and
    // do not read through it, so they can be given this null.
    return nullptr;
}

void RecordingGfxDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    RECORD("DestroyComputeProgram(%p)", program);
    // The handle is passed by reference and cleared, so the caller is not left with a value that
    // looks usable. The log line comes first in order to show the old one.
    program = nullptr;
}

void RecordingGfxDevice::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeProgramResources&,
                                                        bool keepExisting)
{
    RECORD("ResolveComputeProgramResources(%p, %s)", program, BoolText(keepExisting));
}

void RecordingGfxDevice::CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes,
                                                      ConstantBufferHandle* outBuffers)
{
    RECORD("CreateComputeConstantBuffers(%u)", count);
    // Unlike plain compute buffers, which are only logged, constant buffers are created and
    // destroyed by the base class, which receives the output array.
    GfxDevice::CreateComputeConstantBuffers(count, sizes, outBuffers);
}

void RecordingGfxDevice::DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* buffers)
{
    RECORD("DestroyComputeConstantBuffers(%u)", count);
    GfxDevice::DestroyComputeConstantBuffers(count, buffers);
}

void RecordingGfxDevice::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    RECORD("CreateComputeBuffer(%u, %zu, %zu, %u)", buffer, count, stride, flags);
}

void RecordingGfxDevice::DestroyComputeBuffer(ComputeBufferID buffer) { Record("DestroyComputeBuffer(%u)", buffer); }

void RecordingGfxDevice::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam&, size_t byteSize,
                                           const void*)
{
    RECORD("SetComputeUniform(%p, %zu)", program, byteSize);
}

void RecordingGfxDevice::UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle*, uint32_t dirtyMask,
                                                      const uint8_t*, const uint32_t*, const uint32_t*, const int32_t*)
{
    // Logs the count and the dirty mask; the data and the arrays that describe it are ignored.
    RECORD("UpdateComputeConstantBuffers(%u, %u)", count, dirtyMask);
}

void RecordingGfxDevice::UpdateComputeResources(const ComputeResourceBindings&)
{
    RECORD("UpdateComputeResources()");
}

void RecordingGfxDevice::PrepareComputeProgram(ComputeProgramHandle program)
{
    RECORD("PrepareComputeProgram(%p)", program);
}

void RecordingGfxDevice::DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    // No program runs, so a dispatch leaves buffers and textures as they were. The three numbers
    // are logged as the caller passed them.
    RECORD("DispatchComputeProgram(%p, %u, %u, %u)", program, x, y, z);
}

void RecordingGfxDevice::DrawNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount)
{
    RECORD("DrawNullGeometry(%d, %d, %d)", topology, vertexCount, instanceCount);
    // Announced like other draws, but it adds neither a RecordedDraw nor anything to the draw
    // statistics, as there are no vertex bytes to keep. The indirect version below does the same,
    // without reading the counts from its buffer.
    BeforeDrawCall();
}

void RecordingGfxDevice::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer,
                                                  uint32_t byteOffset)
{
    RECORD("DrawNullGeometryIndirect(%d, %u, %u)", topology, buffer, byteOffset);
    BeforeDrawCall();
}

// --- Displays, VR, uploads --------------------------------------------------------------------

void RecordingGfxDevice::SetStereoTarget(int32_t eye) { Record("SetStereoTarget(%d)", eye); }
void RecordingGfxDevice::VRDeviceEventA(int32_t value) { Record("VRDeviceEventA(%d)", value); }
void RecordingGfxDevice::VRDeviceEventB(int32_t value) { Record("VRDeviceEventB(%d)", value); }
void RecordingGfxDevice::VRDeviceEventC(int32_t value) { Record("VRDeviceEventC(%d)", value); }

bool RecordingGfxDevice::SetActiveDisplay(uint32_t displayIndex)
{
    RECORD("SetActiveDisplay(%u)", displayIndex);
    // There is a single display, number 0; switching to any other one fails.
    return displayIndex == 0;
}

void RecordingGfxDevice::AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB)
{
    RECORD("AsyncResourceUpload(%d, %d)", timeSliceMS, bufferSizeMB);
    // The base class carries out the upload with the given time slice and buffer size; both are
    // logged as passed.
    GfxDevice::AsyncResourceUpload(timeSliceMS, bufferSizeMB);
}

void RecordingGfxDevice::SyncAsyncResourceUpload(void* request, uint32_t completionCountSeen, int32_t bufferSizeMB)
{
    RECORD("SyncAsyncResourceUpload(%p, %u, %d)", request, completionCountSeen, bufferSizeMB);
    GfxDevice::SyncAsyncResourceUpload(request, completionCountSeen, bufferSizeMB);
}

void RecordingGfxDevice::SetBuiltinParamValues(const BuiltinParamValues& values)
{
    RECORD("SetBuiltinParamValues(%p)", static_cast<const void*>(&values));
    GfxDevice::SetBuiltinParamValues(values);
}

void RecordingGfxDevice::ExecuteAsync(GfxDeviceAsyncCommand::Func function, GfxDeviceAsyncCommand::Arg* argument,
                                      JobFence& fence)
{
    // Logged before the base call because the function may release the argument, after which its
    // address would mean nothing.
    RECORD("ExecuteAsync(%p)", static_cast<const void*>(argument));
    GfxDevice::ExecuteAsync(function, argument, fence);
}

DynamicVBO* RecordingGfxDevice::CreateDynamicVBO()
{
    RECORD("CreateDynamicVBO()");
    // The new object keeps a reference to this device and calls it on each operation, so it must
    // not be used after the device is gone.
    return TAVIX_NEW(RecordingDynamicVBO, kMemGfxDevice)(*this);
}
