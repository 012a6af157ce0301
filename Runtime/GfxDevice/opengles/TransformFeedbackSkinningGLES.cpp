/*
 * Skins meshes on the GPU by drawing their vertices as points through a generated vertex shader
 * and capturing the outputs in the destination buffer. A pose update packs the bone matrices as
 * three rows of four floats and gives them to one of three carriers: uniform array, uniform buffer
 * or float texture. A skin request finds or builds the program for its bone count, carrier,
 * influences and channels and queues a job; a flush runs the queue with rasterization off. The
 * pose update has to come first, since a request without a carrier is dropped.
 */
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

// ---- Method limits ----

bool TFMethod::UniformCanHandle(const GraphicsCaps& caps, uint32_t boneCount)
{
    // Ten vectors are left to the rest of the shader.
    const int64_t vectors = int64_t(caps.gles.maxVertexUniformComponents) / 4 - 10;
    // Each bone takes three vectors, and the count has to stay strictly below the quotient. With
    // 1024 components there are 256 - 10 = 246 vectors and 246 / 3 = 82, so 81 bones pass and the
    // largest count padded to eight is 80. With 40 components or fewer nothing is left and every
    // count is refused.
    return vectors > 0 && int64_t(boneCount) < vectors / 3;
}

bool TFMethod::UniformBufferCanHandle(const GraphicsCaps& caps, uint32_t boneCount)
{
    // A bone is three vec4 rows of 16 bytes, hence 48: a 16384-byte block holds 341 bones, so a
    // padded count of 336 fits and 344 does not.
    return caps.gles.hasUniformBufferSkinning && int64_t(caps.gles.maxUniformBlockSize) / 48 >= int64_t(boneCount);
}

bool TFMethod::TextureCanHandle(const GraphicsCaps& caps, uint32_t boneCount)
{
    // The texture has one row per bone, so the driver's size limit is directly the bone limit.
    return int64_t(caps.maxTextureSize) >= int64_t(boneCount);
}

// ---- Uniform array ----

float* UniformTFMethod::GetBuffer(uint32_t floats)
{
    // Resized exactly, downwards too, because Bind derives the number of vectors from it: 8 bones
    // are 96 floats and 24 vectors.
    m_Floats.resize_uninitialized(floats);
    return m_Floats.data();
}

void UniformTFMethod::Bind(GLint location)
{
    // glUniform4fv writes into the program in use, so the job's program has to be current. The
    // floats stay on the CPU until here and are sent again for each draw.
    g_ApiGLES->glUniform4fv(location, GLsizei(m_Floats.size() / 4), m_Floats.data());
}

bool UniformTFMethod::CanHandle(uint32_t boneCount) const { return UniformCanHandle(GetGraphicsCaps(), boneCount); }

// ---- Uniform buffer ----

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer != nullptr)
        m_Buffer->Release();
}

float* UniformBufferTFMethod::GetBuffer(uint32_t floats)
{
    // The previous buffer may still be read by a draw in flight: the manager
    // keeps it until it is not, and hands out another.
    if (m_Buffer != nullptr)
        m_Buffer->Release();
    // The caller fills the CPU copy returned below; this buffer does not hold the pose until
    // Upload runs.
    m_Buffer = BufferManagerGLES::Get().Acquire(floats * uint32_t(sizeof(float)), 8, false);
    m_Floats.resize_uninitialized(floats);
    return m_Floats.data();
}

void UniformBufferTFMethod::Upload()
{
    if (m_Buffer == nullptr)
        return;
    m_Buffer->Upload(0, uint32_t(m_Floats.size() * sizeof(float)), m_Floats.data());
    m_Buffer->MarkWritten();
}

void UniformBufferTFMethod::Bind(GLint)
{
    // Point 0 is where BuildProgram attaches the shader's MtxBlock, so no location is needed.
    g_ApiGLES->BindUniformBuffer(0, m_Buffer != nullptr ? m_Buffer->GetBuffer() : 0);
}

void UniformBufferTFMethod::AfterDraw()
{
    if (m_Buffer != nullptr)
        m_Buffer->MarkUsed();
}

bool UniformBufferTFMethod::CanHandle(uint32_t boneCount) const
{
    return UniformBufferCanHandle(GetGraphicsCaps(), boneCount);
}

// ---- Float texture ----

TextureTFMethod::~TextureTFMethod()
{
    for (GLuint& texture : m_Textures)
        if (texture != 0)
            g_ApiGLES->DeleteTexture(texture);
}

float* TextureTFMethod::GetBuffer(uint32_t floats)
{
    // Twelve floats make one bone, which is one row of three RGBA texels: 96 floats give 8 rows.
    m_Rows = int32_t(floats / 12);
    // The array only grows and may be longer than the pose, so Upload takes its byte count from
    // m_Rows and not from the array's size.
    if (m_Floats.size() < floats)
        m_Floats.resize_uninitialized(floats);
    return m_Floats.data();
}

void TextureTFMethod::Upload()
{
    ApiGLES& api = *g_ApiGLES;
    // Upload, Bind and AfterDraw work on the slot m_Current, and AfterDraw alone moves it on, so a
    // draw that follows the upload binds the texture just filled.
    GLuint& texture = m_Textures[m_Current];
    // The shader addresses rows as fractions of its bone count, so the
    // texture must be exactly that many rows high (a taller one left from a
    // larger pose would put every bone on the wrong row).
    if (texture == 0 || m_Heights[m_Current] != m_Rows)
    {
        if (texture != 0)
            api.DeleteTexture(texture);
        texture = api.CreateTexture(kTexDim2D, kFormatRGBA32FGLES, 1, 3, m_Rows, 1);
        // A failed creation leaves name 0 and height 0, so the next Upload into this slot tries
        // again.
        m_Heights[m_Current] = texture != 0 ? m_Rows : 0;
        if (texture == 0)
            return;
        // Float textures filter only with an extension: read texels as
        // they are.
        api.ActiveTexture(0);
        api.BindTexture(texture, kTexDim2D);
        api.SetSamplerState(kTexDim2D, kTexFilterPoint, kTexWrapClamp, 1, false, 1, 0.0f, 2);
    }
    // Eight bones send 8 * 12 * 4 = 384 bytes.
    api.UploadTextureSubImage(texture, kTexDim2D, kFormatRGBA32FGLES, 0, 0, 0, 0, 3, m_Rows, 1,
                              int32_t(size_t(m_Rows) * 12 * sizeof(float)), m_Floats.data());
}

void TextureTFMethod::Bind(GLint)
{
    ApiGLES& api = *g_ApiGLES;
    api.ActiveTexture(0);
    api.BindTexture(m_Textures[m_Current], kTexDim2D);
    // A sampler object on the unit would override the texture's point
    // sampling.
    if (api.GetCaps().gles.hasSamplerObjects)
        api.BindSampler(0, 0);
}

void TextureTFMethod::AfterDraw()
{
    g_ApiGLES->BindTexture(0, kTexDim2D);
    m_Current = (m_Current + 1) % kTextureCount;
}

bool TextureTFMethod::CanHandle(uint32_t boneCount) const { return TextureCanHandle(GetGraphicsCaps(), boneCount); }

// ---- Pose buffer ----

namespace
{
// The live pose buffers, for a context loss.
std::vector<TransformFeedbackSkinPoseBuffer*, StlAllocator<TransformFeedbackSkinPoseBuffer*, kMemGfxDevice>>&
LivePoseBuffers()
{
    // A function-local static exists by the time the first pose buffer registers itself, whatever
    // order static objects are built in.
    static std::vector<TransformFeedbackSkinPoseBuffer*,
                       StlAllocator<TransformFeedbackSkinPoseBuffer*, kMemGfxDevice>>
        s_Live;
    return s_Live;
}
}  // namespace

TransformFeedbackSkinPoseBuffer::TransformFeedbackSkinPoseBuffer() { LivePoseBuffers().push_back(this); }

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer()
{
    auto& live = LivePoseBuffers();
    // Once off the list, the object can no longer be reached by ReleasePrograms, which calls
    // DropMethod on each listed pose.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    DropMethod();
}

// Frees the carrier together with its GL objects. The bone count stays, but Skin drops requests
// for this pose until the next Update makes a new carrier.
void TransformFeedbackSkinPoseBuffer::DropMethod()
{
    if (m_Method != nullptr)
        TAVIX_DELETE(m_Method, kMemGfxDevice);
    m_Method = nullptr;
}

void TransformFeedbackSkinPoseBuffer::Update(const Matrix4x4f* boneMatrices, int32_t boneCount)
{
    // Zero bones are accepted without matrices; Skin then refuses the pose because its count is 0.
    if (boneCount < 0 || (boneCount > 0 && boneMatrices == nullptr))
    {
        ErrorString("GPU skinning: a pose update needs its bone matrices.");
        return;
    }
    // 1.
    const uint32_t n = (uint32_t(boneCount) + 7u) & ~7u;
    // The count was rounded up to a multiple of eight: 5 gives 8, 8 stays 8, 9 gives 16. It is
    // compiled into the shader and part of the variant key, so poses of similar size share a
    // program. A carrier that can hold the new count is kept even where a fresh choice would
    // differ: a pose that grew into a texture stays in it after shrinking.
    if (n != m_BoneCount && m_Method != nullptr && !m_Method->CanHandle(n))
    {
        TAVIX_DELETE(m_Method, kMemGfxDevice);
        m_Method = nullptr;
    }
    m_BoneCount = n;
    // 2.
    if (m_Method == nullptr)
    {
        // Tried in order of preference: the uniform array, then the uniform buffer, then the
        // texture for what neither of them can hold.
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (TFMethod::UniformCanHandle(caps, n))
            m_Method = TAVIX_NEW(UniformTFMethod, kMemGfxDevice)();
        else if (TFMethod::UniformBufferCanHandle(caps, n))
            m_Method = TAVIX_NEW(UniformBufferTFMethod, kMemGfxDevice)();
        else
            m_Method = TAVIX_NEW(TextureTFMethod, kMemGfxDevice)();
    }
    // 3.
    float* rows = m_Method->GetBuffer(n * 12);
    // GetBuffer may return memory with old or undefined contents, so all n * 12 floats are
    // written: the real bones here, the padding after them.
    const uint32_t written = std::min(n, uint32_t(boneCount));
    for (uint32_t bone = 0; bone < written; ++bone)
    {
        const float* m = boneMatrices[bone].m_Data;
        float* out = rows + size_t(bone) * 12;
        // The source is column-major with element (r, c) at r + c * 4, and the output goes row by
        // row: the translation at m[12], m[13], m[14] lands in out[3], out[7], out[11]. The last
        // row is left out, and the shader puts 0, 0, 0, 1 in its place.
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 4; ++c)
                out[r * 4 + c] = m[r + c * 4];
    }
    // The padding bones read as zero matrices rather than stale memory.
    std::fill(rows + size_t(written) * 12, rows + size_t(n) * 12, 0.0f);
    m_Method->Upload();
}

// ---- Programs and jobs ----

namespace
{
struct SkinProgramEntry
{
    GLuint program = 0;
    GLuint vertexShader = 0;
    // The location of the bones array or sampler, or the block index when the pose is in a uniform
    // buffer; that carrier's Bind ignores it.
    GLint location = -1;
};

struct SkinJob
{
    // A copy of entry.program that serves as the sort key of the queue.
    GLuint program;
    GLuint sourceBuffer;
    uint32_t sourceStride;
    SkinProgramEntry entry;
    // Destination and pose are kept as raw pointers and looked up when the job runs, while the
    // source and influence buffers are kept as the GL names they had when the job was queued.
    // ForgetDestination and ForgetPoseBuffer take out jobs whose object goes away first.
    GfxBuffer* destination;
    TransformFeedbackSkinPoseBuffer* poseBuffer;
    GLuint influenceBuffer;
    uint32_t vertexCount;
    uint32_t bonesPerVertex;
    uint32_t channelMask;
};

typedef std::map<uint64_t, SkinProgramEntry, std::less<uint64_t>,
                 StlAllocator<std::pair<const uint64_t, SkinProgramEntry>, kMemGfxDevice>>
    ProgramMap;

ProgramMap* s_Programs = nullptr;
GLuint s_FragmentShader = 0;
// Kept sorted by program (a stable insert keeps arrival order among equal
// programs); its storage is reused from frame to frame.
std::vector<SkinJob, StlAllocator<SkinJob, kMemGfxDevice>>* s_Jobs = nullptr;

void InitializeSkinning(void*)
{
    // Skin calls this on each request as well; the null checks make repeats harmless to existing
    // programs and jobs.
    if (s_Programs == nullptr)
        s_Programs = TAVIX_NEW(ProgramMap, kMemGfxDevice)();
    if (s_Jobs == nullptr)
        s_Jobs = TAVIX_NEW(std::remove_pointer_t<decltype(s_Jobs)>, kMemGfxDevice)();
}

void CleanupSkinning(void*)
{
    // The device released the GL objects with its context; only the
    // records are left.
    if (s_Programs != nullptr)
        TAVIX_DELETE(s_Programs, kMemGfxDevice);
    if (s_Jobs != nullptr)
        TAVIX_DELETE(s_Jobs, kMemGfxDevice);
    s_Programs = nullptr;
    s_Jobs = nullptr;
    s_FragmentShader = 0;
}

RuntimeInitializeAndCleanup s_SkinningInit(InitializeSkinning, CleanupSkinning, 100);

const char* const kFragmentShaderText = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\n"
                                        "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

bool HasNormals(uint32_t mask) { return (mask & TransformFeedbackSkinning::kSkinNormal) != 0; }
bool HasTangents(uint32_t mask) { return (mask & TransformFeedbackSkinning::kSkinTangent) != 0; }

bool BuildProgram(uint32_t boneCount, TFMethodKind method, uint32_t bonesPerVertex, uint32_t channelMask,
                  SkinProgramEntry& entry)
{
    ApiGLES& api = *g_ApiGLES;
    // 1.
    if (s_FragmentShader == 0 || s_FragmentShader == kInvalidNameGLES)
    {
        // One shader serves all variants. An OpenGL ES program does not link without a fragment
        // stage, but its colour never shows, because the jobs run with rasterization off.
        s_FragmentShader = api.CreateShader(4, kFragmentShaderText);
        if (!api.CheckShader(s_FragmentShader))
        {
            PrintConsoleMessage("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            // Back to 0, so that the next build compiles it again instead of linking with a broken
            // shader.
            s_FragmentShader = 0;
            return false;
        }
    }
    // 2.
    std::string text;
    TransformFeedbackSkinning::GenerateVertexShader(boneCount, method, bonesPerVertex, channelMask, text);
    GLuint vertex = api.CreateShader(0, text.c_str());
    if (!api.CheckShader(vertex))
    {
        PrintConsoleMessage("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return false;
    }
    // 3.
    GLuint program = api.CreateProgram(vertex, 0, 0, 0, s_FragmentShader);
    // GL reads the varying names when it links, so they are set before LinkProgram. Their order is
    // the layout of a destination vertex: position at byte 0, normal at 12, tangent at 24, or at
    // 12 when there are no normals.
    const char* varyings[3];
    GLsizei varyingCount = 0;
    if ((channelMask & TransformFeedbackSkinning::kSkinPosition) != 0)
        varyings[varyingCount++] = "out_pos";
    if (HasNormals(channelMask))
        varyings[varyingCount++] = "out_normal";
    if (HasTangents(channelMask))
        varyings[varyingCount++] = "out_tangent";
    api.glTransformFeedbackVaryings(program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    api.LinkProgram(program);
    if (!api.CheckProgram(program))
    {
        PrintConsoleMessage("ERROR: Unable to link Transform Feedback shader!\n");
        api.DeleteShader(vertex);
        return false;
    }
    // 4.
    GLint location = -1;
    if (method == kTFMethodUniformBuffer)
    {
        // The index belongs to this linked program; the block is tied to binding point 0, the one
        // UniformBufferTFMethod::Bind fills.
        const GLuint block = api.glGetUniformBlockIndex(program, "MtxBlock");
        if (block != GL_INVALID_INDEX)
            api.glUniformBlockBinding(program, block, 0);
        location = GLint(block);
    }
    else
    {
        location = api.glGetUniformLocation(program, "bones");
        if (method == kTFMethodTexture)
        {
            // glUniform1i acts on the current program, so this one is made current first, through
            // the state block. The value stays with the program object, so the sampler is pointed
            // at texture unit 0 once and not at each draw.
            g_DeviceStateGLES->SetProgram(program, false, 0);
            api.glUniform1i(location, 0);
        }
    }
    // The entry is written only after everything succeeded. It keeps the vertex shader as well, so
    // that ReleasePrograms can delete both.
    entry.program = program;
    entry.vertexShader = vertex;
    entry.location = location;
    return true;
}

void RunJob(const SkinJob& job)
{
    ApiGLES& api = *g_ApiGLES;
    DrawBufferCommonGLES* destination = GetDrawBufferGLES(job.destination);
    // Position takes 12 bytes, normal 12 and tangent 16: 24 with normals, 28 with tangents only,
    // 40 with both. This has to agree with the varyings BuildProgram captures.
    const uint32_t outputStride = 12u + (HasNormals(job.channelMask) ? 12u : 0u) + (HasTangents(job.channelMask) ? 16u : 0u);
    // Room for the output has to exist before the capture writes it, and the request never falls
    // below the buffer's own size: 100 vertices of 40 bytes ask for 4000 when the buffer has 3000,
    // but a 6000-byte buffer asks for 6000.
    const size_t bytes = std::max<size_t>(job.destination->GetBufferSize(), size_t(outputStride) * job.vertexCount);
    destination->EnsureStorage(bytes);
    api.BindTransformFeedbackBuffer(0, destination->GetGLName());
    // The program has to be current before the pose is bound, because the uniform array is written
    // into the current program. The carrier is read from the pose only now, so it must still be of
    // the kind the program was generated for.
    g_DeviceStateGLES->SetProgram(job.program, false, 0);
    job.poseBuffer->GetMethod()->Bind(job.entry.location);

    VertexChannelBindings bindings;
    ChannelLayoutKey declaration = {};
    bindings.Bind(kShaderChannelVertex, 0);
    // The values are stream, byte offset, format and component count. Stream 0 is the source mesh,
    // read as packed floats: position, then normal if asked for, then tangent.
    declaration.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    if (HasNormals(job.channelMask))
    {
        bindings.Bind(kShaderChannelNormal, 2);
        declaration.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    }
    if (HasTangents(job.channelMask))
    {
        bindings.Bind(kShaderChannelTangent, 4);
        declaration.channels[kShaderChannelTangent] =
            ChannelInfo{0, uint8_t(HasNormals(job.channelMask) ? 24 : 12), kChannelFormatFloat, 4};
    }
    // Bone indices and weights ride in the texture-coordinate 1 and 2
    // channels of the second stream.
    bindings.Bind(kShaderChannelTexCoord1, 5);
    uint32_t influenceStride = 4;
    if (job.bonesPerVertex == 4)
    {
        // Four float weights fill bytes 0 to 15 and four 32-bit indices bytes 16 to 31.
        influenceStride = 32;
        declaration.channels[kShaderChannelTexCoord1] = ChannelInfo{1, 16, kChannelFormatUInt32, 4};
        declaration.channels[kShaderChannelTexCoord2] = ChannelInfo{1, 0, kChannelFormatFloat, 4};
        bindings.Bind(kShaderChannelTexCoord2, 6);
    }
    else if (job.bonesPerVertex == 2)
    {
        // Two weights fill bytes 0 to 7 and two indices bytes 8 to 15.
        influenceStride = 16;
        declaration.channels[kShaderChannelTexCoord1] = ChannelInfo{1, 8, kChannelFormatUInt32, 2};
        declaration.channels[kShaderChannelTexCoord2] = ChannelInfo{1, 0, kChannelFormatFloat, 2};
        bindings.Bind(kShaderChannelTexCoord2, 6);
    }
    else
    {
        // A single influence has no weight, just one 4-byte index, which is the stride set above;
        // the shader then uses the bone's matrix as it is.
        declaration.channels[kShaderChannelTexCoord1] = ChannelInfo{1, 0, kChannelFormatUInt32, 1};
    }
    // The order of the two streams matches the stream numbers 0 and 1 in the declaration.
    const VertexStreamGLES streams[2] = {{job.sourceBuffer, job.sourceStride}, {job.influenceBuffer, influenceStride}};
    SetVertexInputGLES(api, nullptr, bindings, declaration, streams, 0, 2, 0);
    // One point per vertex, so source vertex i becomes destination vertex i and any count works,
    // where triangles would lose a remainder.
    api.DrawCapture(kPrimitivePoints, int32_t(job.vertexCount));
    // Has to follow the draw: the uniform buffer is marked as used by it, and the texture carrier
    // unbinds its texture and moves to the next slot.
    job.poseBuffer->GetMethod()->AfterDraw();
    if (DataBufferGLES* data = destination->GetDataBuffer())
        data->MarkWritten();
}

void Flush()
{
    ApiGLES& api = *g_ApiGLES;
    // The queue exists here because Skin, the only caller, creates it first. An empty queue leaves
    // the GL state untouched.
    if (s_Jobs->empty())
        return;
    // 1.
    api.Enable(kCapRasterizerDiscard);
    // 2.
    for (const SkinJob& job : *s_Jobs)
        RunJob(job);
    // 3.
    api.Disable(kCapRasterizerDiscard);
    // Cleared only on drivers that have uniform buffer bindings. The capture buffer is unbound as
    // well, so the last destination is not still a capture target when it is read as vertex data.
    if (api.GetCaps().gles.maxUniformBufferBindings > 0)
        api.BindUniformBuffer(0, 0);
    api.BindTransformFeedbackBuffer(0, 0);
    s_Jobs->clear();
}
}  // namespace

namespace TransformFeedbackSkinning
{
uint64_t MakeVariantKey(uint32_t boneCount, TFMethodKind method, uint32_t bonesPerVertex, uint32_t channelMask)
{
    // Bits 16 to 18 hold the bones per vertex (1, 2 or 4), bits 19 to 24 the method and bits 25
    // upwards the bone count; the mask has to stay below bit 16. Overlapping fields would let two
    // variants share one program: 4 << 16 sets bit 18, just under the method.
    return (uint64_t(bonesPerVertex) << 16) + uint64_t(channelMask) + (uint64_t(boneCount) << 25) +
           (uint64_t(method) << 19);
}

void GenerateVertexShader(uint32_t boneCount, TFMethodKind method, uint32_t bonesPerVertex, uint32_t channelMask,
                          std::string& text)
{
    const bool normals = HasNormals(channelMask);
    const bool tangents = HasTangents(channelMask);
    text.clear();
    // 1.
    text += "#version 300 es\n\nconst int max_bone_count = ";
    text += std::to_string(boneCount);
    // The two constants address texture rows at their centres: with 8 bones, bone 2 is read at 2 /
    // 8 + 1 / 16 = 0.3125, the middle of the third row.
    text += ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
            "const highp float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    // 2.
    if (normals)
        text += "layout(location=2) in vec3 in_normal;\n";
    if (tangents)
        text += "layout(location=3) in vec4 in_tangent;\n";
    // 3.
    if (bonesPerVertex == 2)
        text += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        text += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    else
        text += "layout(location=4) in int in_boneIndices;\n";
    // 4.
    text += "out vec3 out_pos;\n";
    if (normals)
        text += "out vec3 out_normal;\n";
    if (tangents)
        text += "out vec4 out_tangent;\n";
    text += "\n";
    // 5. and 6.
    if (method == kTFMethodUniformBuffer)
        text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"
                "#define GET_MATRIX(idx) mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
                "Matrices.bones[int(idx)*3 + 2]";
    else if (method == kTFMethodTexture)
        // highp: a sampler's default precision is lowp, and drivers that
        // honour it return the bones at half precision.
        text += "uniform highp sampler2D bones;\n"
                "#define GET_MATRIX(idx) mat4("
                "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        text += "uniform vec4 bones[max_bone_count*3];\n"
                "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    // Completes the GET_MATRIX macro, whose mat4 call each branch above left open, with the fourth
    // row. mat4 takes columns, so each column holds a row of the bone matrix, and that is why the
    // shader multiplies with the vector on the left.
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    // 7.
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first influence is applied without a test, the others only for a weight above zero,
        // which saves their matrix reads. Weights are used as given, so they have to add up to 1:
        // 0.75 and 0.25 blend two bones, while a lone 0.5 would halve the position.
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
                "\tif(in_boneWeights[1] > 0.0)\n"
                "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
            text += "\tif(in_boneWeights[2] > 0.0)\n"
                    "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n "
                    "\tif(in_boneWeights[3] > 0.0)\n"
                    "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    else
    {
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    // 8.
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // With w at 0 the translation drops out. The product's w is 0 too, so normalizing the vec4
    // gives the same xyz as normalizing the vec3.
    if (normals)
        text += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    // The tangent's direction is treated like a normal; its w is copied through unchanged.
    if (tangents)
        text += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
                "in_tangent.w);\n";
    text += "}\n";
}

void Skin(const VertexStreamSource& source, GfxBuffer* influences, TransformFeedbackSkinPoseBuffer* poseBuffer,
          GfxBuffer* destination, uint32_t vertexCount, uint32_t bonesPerVertex, uint32_t channelMask, bool flush)
{
    InitializeSkinning(nullptr);
    const DrawBufferCommonGLES* sourceBuffer = GetDrawBufferGLES(source.buffer);
    const DrawBufferCommonGLES* influenceBuffer = GetDrawBufferGLES(influences);
    // The bone count has to be above 0 because the shader divides by it and sizes its bone array
    // with it.
    const bool valid = poseBuffer != nullptr && poseBuffer->GetMethod() != nullptr && poseBuffer->GetBoneCount() > 0 &&
                       sourceBuffer != nullptr &&
                       sourceBuffer->GetGLName() != 0 && influenceBuffer != nullptr &&
                       influenceBuffer->GetGLName() != 0 && GetDrawBufferGLES(destination) != nullptr &&
                       (bonesPerVertex == 1 || bonesPerVertex == 2 || bonesPerVertex == 4);
    // A bad request is logged and one without vertices is passed over silently; in both cases a
    // requested flush still runs the jobs queued earlier.
    if (!valid)
        ErrorString("GPU skinning: a request without its pose, source, influence or destination buffer, or with "
                    "other than 1, 2 or 4 bones per vertex, is dropped.");
    else if (vertexCount > 0)
    {
        // Only the channels the shader knows; position always.
        const uint32_t mask = (channelMask & (kSkinNormal | kSkinTangent)) | kSkinPosition;
        // The carrier chosen by the last pose update decides which shader is needed.
        const TFMethodKind method = poseBuffer->GetMethod()->GetKind();
        const uint32_t boneCount = uint32_t(poseBuffer->GetBoneCount());
        // 1.
        const uint64_t key = MakeVariantKey(boneCount, method, bonesPerVertex, mask);
        ProgramMap::iterator found = s_Programs->find(key);
        // 2.
        if (found == s_Programs->end())
        {
            SkinProgramEntry entry;
            // A failed build stores nothing: this request is dropped, and the next one with the
            // same key builds again.
            if (BuildProgram(boneCount, method, bonesPerVertex, mask, entry))
                found = s_Programs->emplace(key, entry).first;
        }
        // 3.
        if (found != s_Programs->end())
        {
            const SkinJob job = {found->second.program, sourceBuffer->GetGLName(), source.stride, found->second,
                                 destination, poseBuffer, influenceBuffer->GetGLName(), vertexCount, bonesPerVertex,
                                 mask};
            // Keeping equal programs together saves program switches. With 3, 5, 5, 9 queued, a
            // job for 5 goes in before the 9. Jobs of different programs may thus run out of
            // request order, so a job must not rely on the output of another in the same flush.
            auto at = std::upper_bound(s_Jobs->begin(), s_Jobs->end(), job.program,
                                       [](GLuint program, const SkinJob& other) { return program < other.program; });
            s_Jobs->insert(at, job);
        }
    }
    // 4.
    if (flush)
        Flush();
}

void ReleasePrograms(bool deleteObjects)
{
    // The jobs go first, because they hold program names that are about to be deleted or
    // forgotten.
    if (s_Jobs != nullptr)
        s_Jobs->clear();
    // Deleting needs the context that made the objects; otherwise the names are just dropped
    // below.
    if (deleteObjects && g_ApiGLES != nullptr)
    {
        if (s_FragmentShader != 0)
            g_ApiGLES->DeleteShader(s_FragmentShader);
        if (s_Programs != nullptr)
            for (auto& [key, entry] : *s_Programs)
            {
                g_ApiGLES->DeleteProgram(entry.program);
                g_ApiGLES->DeleteShader(entry.vertexShader);
            }
    }
    // A zero name makes the next build compile the fragment shader again, and the emptied map does
    // the same for the programs.
    s_FragmentShader = 0;
    if (s_Programs != nullptr)
        s_Programs->clear();
    // The bones' buffers and textures named objects of the lost context:
    // deleted before the new context makes anything (a name it never
    // handed out deletes nothing), as the device does with its buffers.
    if (!deleteObjects)
        for (TransformFeedbackSkinPoseBuffer* pose : LivePoseBuffers())
            pose->DropMethod();
}

void ForgetPoseBuffer(const TransformFeedbackSkinPoseBuffer* poseBuffer)
{
    // Has to run before a pose buffer with queued jobs is destroyed, since RunJob follows the
    // pointer. The remaining jobs keep their order, so the queue stays sorted.
    if (s_Jobs != nullptr)
        s_Jobs->erase(std::remove_if(s_Jobs->begin(), s_Jobs->end(),
                                     [poseBuffer](const SkinJob& job) { return job.poseBuffer == poseBuffer; }),
                      s_Jobs->end());
}

void ForgetDestination(const GfxBuffer* destination)
{
    // The destination is resolved only when the job runs, so jobs for a buffer that is going away
    // are taken out here and their skinning is not done.
    if (s_Jobs != nullptr)
        s_Jobs->erase(std::remove_if(s_Jobs->begin(), s_Jobs->end(),
                                     [destination](const SkinJob& job) { return job.destination == destination; }),
                      s_Jobs->end());
}

size_t GetProgramCount() { return s_Programs != nullptr ? s_Programs->size() : 0; }
size_t GetQueuedJobCount() { return s_Jobs != nullptr ? s_Jobs->size() : 0; }
}  // namespace TransformFeedbackSkinning
