#pragma once
// ApiGLES: the OpenGL ES back end's one door to GL (ES 2.0, ES 3.x and the
// desktop core levels). It owns the entry-point table resolved by name at
// start-up, the translation tables from engine values to GL values
// (TranslateGLES), the debug record (DebugGLES) and the GL state caches.
// Every other part of the back end calls GL only through this object; none
// links against a GL function. Code that is not handed the object (buffer
// pools, the texture blitter, format queries) uses g_ApiGLES, the object
// initialised last.
//
// GL level (GraphicsCapsGLES::featureLevel): 1 ES 2.0; 2 ES 3.0; 3 ES 3.1; 4
// ES 3.1 with the extension pack; 6-13 desktop core 3.2, 3.3, 4.0 ... 4.5.
//
// Conventions of every wrapper: engine-level values in (texture dimension,
// format row, buffer target index, capability index ...), translated through
// TranslateGLES; GL object names are 32-bit and kInvalidNameGLES (all bits
// set) means none; GL errors are never polled.
//
// Threads: only the thread that owns the GL context uses the object.

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiEntriesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Threads/CurrentThread.h"

struct GraphicsCaps;
class DebugGLES;

// The name that stands for "no GL object".
constexpr uint32_t kInvalidNameGLES = 0xFFFFFFFFu;

// The entry-point table: one slot per row of ApiEntriesGLES.h, named after its
// function; a slot is null when the driver does not have the function.
struct EntryPointsGLES
{
#define TAVIX_GLES_DECLARE_SLOT(name, result, params) result(GL_APIENTRY* name) params = nullptr;
    TAVIX_GLES_ENTRIES(TAVIX_GLES_DECLARE_SLOT)
#undef TAVIX_GLES_DECLARE_SLOT
};

// The function type of a slot from its member pointer
// (EntrySlotGLES<decltype(&EntryPointsGLES::glEnable)>::Function), for tools
// that put a function of their own in every slot (call recorders, stubs).
template<class MemberPointer>
struct EntrySlotGLES;
template<class F>
struct EntrySlotGLES<F EntryPointsGLES::*>
{
    using Function = F;
};

// The bit depths of the bound draw framebuffer (ApiGLES::GetFramebufferBits);
// values that are not queried stay 0.
struct FramebufferBitsGLES
{
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t alpha = 0;
    int32_t depth = 0;
    int32_t stencil = 0;
    int32_t samples = 0;
    int32_t sampleBuffers = 0;
    int32_t coverageSamples = 0;
    int32_t coverageBuffers = 0;
};

// The shell's answer to "which GL context is current on this thread" (the
// host installs eglGetCurrentContext behind it). Null query: no context.
typedef void* (*CurrentContextQueryGLES)();
void SetCurrentContextQueryGLES(CurrentContextQueryGLES query);
void* GetCurrentContextGLES();

// Fixed sizes of the state caches. The device never uses more texture units,
// attribute locations or indexed binding slots than these (capability
// detection clamps the driver's limits to them).
enum
{
    kMaxTextureUnitsGLES = 32,
    kMaxVertexAttribRecordsGLES = 11,
    kMaxUniformBufferBindingsGLES = 64,
    kMaxTransformFeedbackBindingsGLES = 4,
    kMaxStorageBufferBindingsGLES = 24,
    kMaxAtomicCounterBindingsGLES = 8,
};

// Sampling parameters of ApiGLES::SetSamplerState / CreateSampler.
enum TextureFilterGLES : int32_t
{
    kTexFilterPoint = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};
enum TextureWrapGLES : int32_t
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

// Blit mask kinds (ApiGLES::BlitFramebuffer).
enum BlitMaskGLES : int32_t
{
    kBlitColor = 0,
    kBlitDepth = 1,
    kBlitStencil = 2,
    kBlitColorAndDepth = 3,
};

// Bit 0 of CheckFramebufferStatus's report flag: log an incomplete
// framebuffer in detail.
constexpr uint32_t kFramebufferReportGLES = 1u;

class ApiGLES : public EntryPointsGLES
{
public:
    // Reads and fills the process-wide GetGraphicsCaps().
    ApiGLES();
    // Reads and fills the given record instead (tests).
    explicit ApiGLES(GraphicsCaps& caps);
    ~ApiGLES();
    ApiGLES(const ApiGLES&) = delete;
    ApiGLES& operator=(const ApiGLES&) = delete;

    // Makes this the current object, loads the entry points for the level,
    // detects the capabilities into the record (a desktop level may be
    // lowered: level receives the final one), fills the translation tables,
    // finds the render-texture formats the driver renders into (by trial)
    // and switches debug output on when the capabilities say so. False (with
    // a logged error) when the driver answers no version text: there is no
    // usable GL context.
    bool Init(int32_t& level);

    // Fills the entry table for the level: every core name, then the
    // suffixed fallbacks. A function the driver lacks leaves a null slot.
    void LoadEntryPoints(int32_t level);

    // Whether the context reports the extension (always false under the
    // command-line option "-no-extensions").
    bool QueryExtension(const char* name) const;
    // Level 1: the driver's extension string; other levels: " " + name for
    // each indexed extension. Empty when the driver has none.
    std::string GetExtensionString() const;
    // The driver's text for 0 vendor, 1 renderer, 2 version, 3 extensions;
    // null for another index or when the driver answers null.
    const char* GetDriverString(int32_t index) const;
    // 0 glFlush, 1 glFinish, any other kind nothing.
    void Submit(int32_t kind);
    // glGetIntegerv of one value; 0 when the context does not know the name.
    int32_t GetInteger(GLenum name) const;

    // Object labels for frame debuggers: nothing unless the driver can label
    // (core/KHR debug or "GL_EXT_debug_label"). A negative length means
    // zero-terminated text on either interface.
    void ObjectLabel(ObjectLabelKindGLES kind, GLuint name, GLsizei length, const char* text);
    void GetObjectLabel(ObjectLabelKindGLES kind, GLuint name, GLsizei bufferSize, GLsizei* length, char* text);

    TranslateGLES& GetTranslate() { return *m_Translate; }
    const TranslateGLES& GetTranslate() const { return *m_Translate; }
    DebugGLES& GetDebug() { return *m_Debug; }
    GraphicsCaps& GetCaps() { return *m_Caps; }
    const GraphicsCaps& GetCaps() const { return *m_Caps; }

    // The GL context current when the object was constructed, initialised or
    // last reset, and the thread that did it.
    void* GetContext() const { return m_Context; }
    ThreadId GetThread() const { return m_Thread; }

    // Caching is off after construction; InitState turns it on. While it is
    // off every wrapper reaches GL; while it is on, a wrapper whose cached
    // word already holds the requested value issues nothing.
    bool IsCaching() const { return m_Caching; }

    // ===== State reset, caches and draws (ApiGLESState.cpp) ==================

    // Puts GL and every cache into a known state for the current context and
    // turns caching on. defaultFramebuffer: the context's own framebuffer
    // (bound for drawing); defaultVertexArray: the context's vertex array
    // object, created here (and written back) when the name is no longer one.
    void InitState(GLuint defaultFramebuffer, GLuint& defaultVertexArray);

    // Capability switches (capability indices of TranslateGLES).
    void Enable(CapabilityGLES capability);
    void Disable(CapabilityGLES capability);
    bool IsEnabled(CapabilityGLES capability) const;

    // The program in use; drawsPatches: it has tessellation stages, so its
    // draws are GL_PATCHES.
    void UseProgram(GLuint program, bool drawsPatches = false);
    GLuint GetProgram() const { return m_Program; }
    bool ProgramDrawsPatches() const { return m_ProgramDrawsPatches; }

    // Texture units. BindTexture works on the active unit and skips only on
    // the texture name. ForceActiveTexture makes the unit active (skipped
    // only when caching says it is) and binds the texture whatever the cache
    // says.
    void ActiveTexture(int32_t unit);
    void ForceActiveTexture(int32_t unit, GLuint texture, TextureDimension dimension);
    void BindTexture(GLuint texture, TextureDimension dimension);
    void BindSampler(int32_t unit, GLuint sampler);
    int32_t GetActiveTextureUnit() const { return m_ActiveTexture; }
    // Kept for the unit (kInvalidNameGLES for a unit outside the caches).
    GLuint GetBoundTexture(int32_t unit) const;
    TextureDimension GetBoundTextureDimension(int32_t unit) const;
    GLuint GetBoundSampler(int32_t unit) const;

    // Generic buffer bindings. On drivers other than "Mali" every generic
    // binding goes to one upload target (GL_COPY_WRITE_BUFFER with copy
    // buffers, else GL_ARRAY_BUFFER), so uploads never disturb the element
    // binding of the bound vertex array. Returns the GL target used.
    GLenum BindBuffer(GLuint buffer, BufferTargetGLES target);
    void UnbindBuffer(BufferTargetGLES target);
    // The GL target index BindBuffer actually uses for a requested one.
    BufferTargetGLES GetUploadTarget(BufferTargetGLES target) const;
    void BindElementArrayBuffer(GLuint buffer);
    void BindDrawIndirectBuffer(GLuint buffer);
    // The cached generic binding of a target index (kInvalidNameGLES: not
    // cached).
    GLuint GetBufferBinding(BufferTargetGLES target) const;

    // Indexed bindings (glBindBufferBase), cached per slot.
    void BindUniformBuffer(int32_t slot, GLuint buffer);
    void BindTransformFeedbackBuffer(int32_t slot, GLuint buffer);
    void BindStorageBuffer(int32_t slot, GLuint buffer);
    void BindAtomicCounterBuffer(int32_t slot, GLuint buffer);

    // Vertex array objects. The caches below describe the bound one, which is
    // always the context's default vertex array.
    GLuint CreateVertexArray();
    void DeleteVertexArray(GLuint& vertexArray);  // handle becomes 0
    void BindVertexArray(GLuint vertexArray);
    bool IsVertexArray(GLuint vertexArray) const;
    GLuint GetDefaultVertexArray() const { return m_DefaultVertexArray; }

    // One attribute array: kind (VertexAttribKindGLES: float, normalised or
    // integer; other kinds set no pointer), component count and format
    // (VertexFormatGLES), stride and byte offset into the buffer (a client
    // address with buffer 0).
    void SetVertexAttrib(uint32_t location, GLuint buffer, int32_t kind, int32_t componentCount, int32_t format,
                         uint32_t stride, uintptr_t offset);
    void DisableVertexAttrib(uint32_t location);
    uint32_t GetEnabledVertexAttribs() const { return m_EnabledVertexAttribs; }

    void SetPatchVertices(int32_t count);
    // Skipped when the same state object and reference were set last; a null
    // state sets nothing.
    void SetStencilState(const DeviceStencilStateGLES* state, int32_t reference);
    // Polygon mode; only where the driver has it (desktop levels).
    void SetWireframe(bool on);
    // 0 off, 1 front, 2 back (CullMode); other values set nothing.
    void SetCullMode(int32_t mode);

    // Draws (GfxPrimitiveType topologies; a program that draws patches makes
    // every draw GL_PATCHES). Indices are 16-bit; firstIndexByteOffset is
    // their byte offset in the element buffer. A base vertex is passed only
    // where the driver has base-vertex draws: callers rebase indices
    // otherwise.
    void DrawArrays(GfxPrimitiveType topology, int32_t firstVertex, int32_t vertexCount, int32_t instanceCount);
    void DrawElements(GfxPrimitiveType topology, uintptr_t firstIndexByteOffset, int32_t indexCount,
                      int32_t baseVertex, int32_t instanceCount);
    // Transform-feedback capture of a vertex range from vertex 0.
    void DrawCapture(GfxPrimitiveType topology, int32_t vertexCount);
    void DrawArraysIndirect(GfxPrimitiveType topology, uintptr_t bufferOffset);
    // GL clear bits (GL_COLOR_BUFFER_BIT ...) and their values.
    void Clear(GLbitfield bits, const ColorRGBAf& color, float depth, int32_t stencil);

    // ===== Shaders and programs (ApiGLESShader.cpp) ==========================
    // Stage indices: 0 vertex, 1 tessellation control, 2 tessellation
    // evaluation, 3 geometry, 4 fragment, 5 compute. Handles are taken by
    // reference where the object may be deleted: it then reads
    // kInvalidNameGLES.

    // Creates a shader of the stage from zero-terminated source and compiles
    // it; the status is read by CheckShader.
    GLuint CreateShader(int32_t stage, const char* source);
    // True when compiled; otherwise prints the driver's log, deletes the
    // shader and returns false.
    bool CheckShader(GLuint& shader);
    void DeleteShader(GLuint& shader);
    // A program with the non-zero shaders attached, not linked.
    GLuint CreateProgram(GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry, GLuint fragment);
    GLuint CreateEmptyProgram();
    // Created, attached and linked (the status is read by CheckProgram).
    GLuint CreateComputeProgram(GLuint compute);
    void LinkProgram(GLuint program);
    // True when linked; otherwise logs the link error, deletes the program
    // (leaving no cache entry naming it) and returns false.
    bool CheckProgram(GLuint& program);
    void DeleteProgram(GLuint& program);

    // ===== Framebuffers and renderbuffers (ApiGLESFramebuffer.cpp) ===========
    // Index 0 draw, 1 read. With a single GL_FRAMEBUFFER target both indices
    // name one binding.

    GLuint CreateFramebuffer();
    GLuint GetFramebufferBinding(int32_t index) const;
    // Skips a binding the cache already holds, caching on or not.
    void BindFramebuffer(int32_t index, GLuint framebuffer);
    // Bindings holding the framebuffer move to the fallback (0 when the
    // fallback is the framebuffer itself) before it is deleted.
    void DeleteFramebuffer(GLuint& framebuffer, GLuint fallback);
    // True when complete. With kFramebufferReportGLES in report, an
    // incomplete framebuffer is logged with its attachments.
    bool CheckFramebufferStatus(GLuint framebuffer, uint32_t report);
    // The draw buffers of the framebuffer (bound for drawing by the call).
    void DrawBuffers(GLuint framebuffer, int32_t count, const GLenum* buffers);
    // Copies a rectangle between framebuffers (readBuffer: 0 none, 1 leave
    // unchanged, 2 back buffer, 3-10 colour attachments 0-7). A scaled blit
    // from a multisampled source on a driver without scaled resolves goes
    // through the intermediate framebuffer (resolve, then scale). Every
    // binding it touches is restored.
    void BlitFramebuffer(GLuint source, int32_t readBuffer, GLuint destination, GLuint intermediate, int32_t srcX,
                         int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t dstX, int32_t dstY,
                         int32_t dstWidth, int32_t dstHeight, BlitMaskGLES mask);
    // The whole rectangle from (0, 0) at the same size; nothing when the
    // driver cannot blit.
    void Blit(GLuint source, int32_t readBuffer, GLuint destination, int32_t width, int32_t height, BlitMaskGLES mask);
    // 0 (with a logged error) for format row 0.
    GLuint CreateRenderbuffer(int32_t samples, FormatGLES format, int32_t width, int32_t height);
    void DeleteRenderbuffer(GLuint& renderbuffer);
    // The bit depths of the bound draw framebuffer.
    FramebufferBitsGLES GetFramebufferBits() const;

    // ===== Textures and samplers (ApiGLESTexture.cpp) ========================
    // Dimensions: kTexDim2D, kTexDim3D, kTexDimCube. Operations that bind a
    // texture to work on it bind back what the active unit held.

    GLuint GenTexture();
    // GenTexture + CreateTextureStorage; 0 (with a logged error) for row 0.
    GLuint CreateTexture(TextureDimension dimension, FormatGLES format, int32_t mipCount, int32_t width,
                         int32_t height, int32_t depth);
    // Allocates the texture's levels (immutable storage where the row asks
    // for it) and returns how many: block-compressed rows stop at their
    // minimum block edge. 0 (with a logged error) for row 0.
    int32_t CreateTextureStorage(GLuint texture, TextureDimension dimension, FormatGLES format, int32_t mipCount,
                                 int32_t width, int32_t height, int32_t depth);
    // A whole level of the texture bound on the active unit (face 0-5 of a
    // cube, or -1).
    void UploadTextureLevel(TextureDimension dimension, int32_t face, FormatGLES format, int32_t level, int32_t width,
                            int32_t height, int32_t depth, int32_t imageSize, const void* data);
    void UploadTextureSubImage(GLuint texture, TextureDimension dimension, FormatGLES format, int32_t level,
                               int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, int32_t depth,
                               int32_t imageSize, const void* data);
    void GenerateMipmap(GLuint texture, TextureDimension dimension);
    // Parameters of the texture bound on the active unit. compareMode: 0
    // compare on, 1 off, other values leave it; sRGBDecode: 0 decode, 1
    // skip, other values leave it.
    void SetSamplerState(TextureDimension dimension, TextureFilterGLES filter, TextureWrapGLES wrap,
                         int32_t anisotropy, bool hasMipLevels, int32_t compareMode, float lodBias,
                         int32_t sRGBDecode);
    void SetTextureSwizzle(TextureDimension dimension, SwizzleKindGLES swizzle);
    // Sparse storage for the texture bound by the caller; false (logged) when
    // the size is not a multiple of the driver's tile size.
    bool CreateSparseTexture(TextureDimension dimension, FormatGLES format, int32_t levels, int32_t width,
                             int32_t height, int32_t& tileWidth, int32_t& tileHeight, int32_t& sparseLevels);
    void CommitTexturePages(TextureDimension dimension, int32_t level, int32_t x, int32_t y, int32_t z,
                            int32_t width, int32_t height, int32_t depth, bool commit);
    // Units holding the texture get texture 0 first; the active unit is kept.
    void DeleteTexture(GLuint& texture);
    GLuint CreateSampler(TextureFilterGLES filter, TextureWrapGLES wrap, int32_t anisotropy);
    // Units holding the sampler have it unbound, as GL does.
    void DeleteSampler(GLuint& sampler);

    // ===== Buffers (ApiGLESBuffer.cpp) =======================================
    // Targets are indices, routed by BindBuffer's upload-target rule. After
    // BufferData and BufferSubData the target is unbound again where the
    // driver needs it.

    // The new buffer stays bound.
    GLuint CreateBuffer(BufferTargetGLES target, GLsizeiptr size, const void* data, GLenum usage);
    void BufferData(GLuint buffer, BufferTargetGLES target, GLsizeiptr size, const void* data, GLenum usage);
    void BufferSubData(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr size, const void* data);
    void* MapBufferRange(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr length,
                         GLbitfield access);
    void UnmapBuffer(GLuint buffer, BufferTargetGLES target);
    void FlushMappedBufferRange(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr length);
    void CopyBufferSubData(GLuint source, GLuint destination, GLintptr sourceOffset, GLintptr destinationOffset,
                           GLsizeiptr size);
    // Zeroes the whole buffer (nothing without clear-buffer support).
    void ClearBuffer(GLuint buffer, BufferTargetGLES target);
    // Zeroes a range: clear-buffer support, else mapping, else nothing.
    void ClearBufferSubData(GLuint buffer, BufferTargetGLES target, GLintptr offset, GLsizeiptr size);
    // Every binding that holds the buffer is reset to 0 first.
    void DeleteBuffer(GLuint& buffer);

private:
    // Fill-if-empty: looks the name up only while the slot is null and stores
    // only a non-null answer. extension: the extension that provides the
    // name (null for none); the driver's loader is asked only when the
    // context reports it.
    template<class Slot>
    void LoadFallback(Slot& slot, const char* name, const char* extension);
    void* LookupEntry(const char* name, const char* extension) const;

    // Resets every cache to the constructor's values.
    void ClearCaches();
    // The wrappers' GL side, once their inline filter has let a call through.
    void IssueEnable(CapabilityGLES capability);
    void IssueDisable(CapabilityGLES capability);
    void IssueUseProgram(GLuint program, bool drawsPatches);
    void IssueActiveTexture(int32_t unit);
    void IssueBindTexture(GLuint texture, TextureDimension dimension);
    void IssueBindSampler(int32_t unit, GLuint sampler);
    void IssueBindElementArrayBuffer(GLuint buffer);
    void IssueVertexAttrib(uint32_t location, GLuint buffer, int32_t kind, int32_t componentCount, int32_t format,
                           uint32_t stride, uintptr_t offset);
    void BindBufferTarget(BufferTargetGLES target, GLuint buffer);
    void UnbindBufferEverywhere(GLuint buffer);
    void BindIndexedBuffer(GLenum target, GLuint* cache, int32_t cacheSize, BufferTargetGLES generic, int32_t slot,
                           GLuint buffer);
    GLenum GetDrawTopology(GfxPrimitiveType topology) const;
    int32_t GetTextureUnitCount() const;
    bool IsOpenGLESLevel() const;

    GraphicsCaps* m_Caps;
    TranslateGLES* m_Translate = nullptr;
    DebugGLES* m_Debug = nullptr;

    // --- State caches ---------------------------------------------------------
    // kInvalidNameGLES (all bits set) in a cached word means "not cached": the
    // next call always reaches GL. Caches hold the GL state of m_Context.
    struct VertexAttribRecordGLES
    {
        uint64_t offset;
        uint32_t stride;
        uint32_t buffer;
        uint32_t key;  // GetVertexAttribKeyGLES
        uint32_t padding;
    };
    struct TextureUnitGLES
    {
        GLuint texture;
        TextureDimension dimension;
        GLuint sampler;
    };

    uint64_t m_EnabledCapabilities = 0;  // bit per CapabilityGLES
    GLuint m_Program = 0;
    bool m_ProgramDrawsPatches = false;
    GLuint m_Framebuffers[2] = {};       // 0 draw, 1 read
    GLuint m_Buffers[kBufferTargetCountGLES] = {};
    GLuint m_UniformBuffers[kMaxUniformBufferBindingsGLES] = {};
    GLuint m_TransformFeedbackBuffers[kMaxTransformFeedbackBindingsGLES] = {};
    GLuint m_StorageBuffers[kMaxStorageBufferBindingsGLES] = {};
    GLuint m_AtomicCounterBuffers[kMaxAtomicCounterBindingsGLES] = {};
    GLuint m_VertexArray = 0;
    GLuint m_DefaultVertexArray = 0;
    uint32_t m_EnabledVertexAttribs = 0;
    VertexAttribRecordGLES m_VertexAttribs[kMaxVertexAttribRecordsGLES] = {};
    const DeviceStencilStateGLES* m_StencilState = nullptr;
    int32_t m_StencilReference = 0;
    int32_t m_CullMode = 0;
    int32_t m_Wireframe = 0;             // 0 off, 1 on, -1 not cached
    int32_t m_PatchVertices = 0;
    int32_t m_ActiveTexture = 0;
    TextureUnitGLES m_TextureUnits[kMaxTextureUnitsGLES] = {};

    void* m_Context = nullptr;
    ThreadId m_Thread;
    bool m_Caching = false;
};

// --- Inline filters of the hottest wrappers ---------------------------------------
// A redundant call costs the comparison of its cached word (an attribute
// record: its words) and no call at all.

inline void ApiGLES::Enable(CapabilityGLES capability)
{
    if (m_Caching && uint32_t(capability) < uint32_t(kCapabilityCountGLES) &&
        ((m_EnabledCapabilities >> capability) & 1u) != 0)
        return;
    IssueEnable(capability);
}

inline void ApiGLES::Disable(CapabilityGLES capability)
{
    if (m_Caching && uint32_t(capability) < uint32_t(kCapabilityCountGLES) &&
        ((m_EnabledCapabilities >> capability) & 1u) == 0)
        return;
    IssueDisable(capability);
}

inline void ApiGLES::UseProgram(GLuint program, bool drawsPatches)
{
    if (m_Caching && m_Program == program)
        return;
    IssueUseProgram(program, drawsPatches);
}

inline void ApiGLES::ActiveTexture(int32_t unit)
{
    if (m_Caching && m_ActiveTexture == unit)
        return;
    IssueActiveTexture(unit);
}

inline void ApiGLES::BindTexture(GLuint texture, TextureDimension dimension)
{
    if (m_Caching && uint32_t(m_ActiveTexture) < uint32_t(kMaxTextureUnitsGLES) &&
        m_TextureUnits[m_ActiveTexture].texture == texture)
        return;
    IssueBindTexture(texture, dimension);
}

inline void ApiGLES::BindSampler(int32_t unit, GLuint sampler)
{
    if (m_Caching && uint32_t(unit) < uint32_t(kMaxTextureUnitsGLES) && m_TextureUnits[unit].sampler == sampler)
        return;
    IssueBindSampler(unit, sampler);
}

inline void ApiGLES::BindElementArrayBuffer(GLuint buffer)
{
    if (m_Caching && m_Buffers[kBufferTargetElementArray] == buffer)
        return;
    IssueBindElementArrayBuffer(buffer);
}

inline void ApiGLES::SetVertexAttrib(uint32_t location, GLuint buffer, int32_t kind, int32_t componentCount,
                                     int32_t format, uint32_t stride, uintptr_t offset)
{
    if (m_Caching && location < kMaxVertexAttribRecordsGLES && ((m_EnabledVertexAttribs >> location) & 1u) != 0)
    {
        const VertexAttribRecordGLES& stored = m_VertexAttribs[location];
        if (stored.offset == offset && stored.stride == stride && stored.buffer == buffer &&
            stored.key == GetVertexAttribKeyGLES(kind, componentCount, format))
            return;
    }
    IssueVertexAttrib(location, buffer, kind, componentCount, format, stride, offset);
}

// The ApiGLES initialised last (null before the first Init).
extern ApiGLES* g_ApiGLES;

// Whether the current OpenGL ES context reports the extension (false before
// one exists), for the shell and plug-ins.
bool TavixHasGLESExtension(const char* name);
