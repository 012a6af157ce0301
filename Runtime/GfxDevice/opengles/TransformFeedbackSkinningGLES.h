#pragma once
// GPU skinning on OpenGL ES 3 and desktop GL through transform feedback: a
// generated vertex shader blends one, two or four bone matrices per vertex
// and transform feedback captures the skinned position, normal and tangent
// into the destination vertex buffer, with rasterisation discarded.
//
// A pose buffer carries its bone matrices (three four-float rows a bone:
// rows 0-2 of the bone's matrix, the fourth taken as (0, 0, 0, 1)) to the
// shader by one of three methods, chosen by bone count and device limits:
// a uniform array while it fits the vertex uniform components, else a
// uniform buffer where uniform-buffer skinning is allowed and the block
// holds the bones, else a float texture (three texels wide, a row a bone).
//
// Programs are built on first use per variant (bone count, bones per
// vertex, channels, method) and kept in a process-wide cache until
// TransformFeedbackSkinning::ReleasePrograms. Skin requests are queued and
// run, grouped by program, by the request that carries the flush flag.
//
// Threads: the GL-context thread only; the cache and the queue have no
// locks.
#include <cstdint>
#include <string>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class DataBufferGLES;
class GfxBuffer;
class Matrix4x4f;
struct GraphicsCaps;

enum TFMethodKind : int32_t
{
    kTFMethodUniform = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
};

// How a pose buffer's bone rows reach the shader.
class TFMethod
{
public:
    explicit TFMethod(TFMethodKind kind) : m_Kind(kind) {}
    virtual ~TFMethod() {}
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    TFMethodKind GetKind() const { return m_Kind; }
    // Room for `floats` floats of bone rows, written before Upload.
    virtual float* GetBuffer(uint32_t floats) = 0;
    virtual void Upload() = 0;
    // Makes the rows visible to the program at the uniform location or
    // uniform block index.
    virtual void Bind(GLint location) = 0;
    virtual void AfterDraw() = 0;
    virtual bool CanHandle(uint32_t boneCount) const = 0;

    // Whether each method can carry the bone count on a device of these
    // capabilities.
    static bool UniformCanHandle(const GraphicsCaps& caps, uint32_t boneCount);
    static bool UniformBufferCanHandle(const GraphicsCaps& caps, uint32_t boneCount);
    static bool TextureCanHandle(const GraphicsCaps& caps, uint32_t boneCount);

private:
    TFMethodKind m_Kind;
};

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kTFMethodUniform) {}
    float* GetBuffer(uint32_t floats) override;
    void Upload() override {}
    void Bind(GLint location) override;
    void AfterDraw() override {}
    bool CanHandle(uint32_t boneCount) const override;

private:
    dynamic_array<float> m_Floats{kMemGfxDevice};
};

class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kTFMethodUniformBuffer) {}
    ~UniformBufferTFMethod() override;
    float* GetBuffer(uint32_t floats) override;
    void Upload() override;
    void Bind(GLint location) override;
    void AfterDraw() override;
    bool CanHandle(uint32_t boneCount) const override;

private:
    // The rows are staged here and uploaded whole: a pooled buffer may be
    // larger than the rows, and not every driver maps buffer ranges.
    dynamic_array<float> m_Floats{kMemGfxDevice};
    DataBufferGLES* m_Buffer = nullptr;
};

class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod() : TFMethod(kTFMethodTexture) {}
    ~TextureTFMethod() override;
    float* GetBuffer(uint32_t floats) override;
    void Upload() override;
    void Bind(GLint location) override;
    void AfterDraw() override;
    bool CanHandle(uint32_t boneCount) const override;

    enum { kTextureCount = 3 };
    // The texture the next draw reads (tests).
    GLuint GetCurrentTexture() const { return m_Textures[m_Current]; }

private:
    dynamic_array<float> m_Floats{kMemGfxDevice};
    GLuint m_Textures[kTextureCount] = {0, 0, 0};
    int32_t m_Heights[kTextureCount] = {0, 0, 0};
    int32_t m_Current = 0;
    int32_t m_Rows = 0;
};

class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    TransformFeedbackSkinPoseBuffer();
    // The stored bone count: the last update's, raised to a multiple of 8.
    int32_t GetBoneCount() const override { return int32_t(m_BoneCount); }
    ~TransformFeedbackSkinPoseBuffer() override;

    // Chooses the method for the bone count (keeping the current one while
    // it can carry it) and fills it with the matrices' bone rows.
    void Update(const Matrix4x4f* boneMatrices, int32_t boneCount);

    TFMethod* GetMethod() const { return m_Method; }
    // Drops the method and its GL objects (the context they belong to is
    // gone): the next update makes another.
    void DropMethod();

private:
    uint32_t m_BoneCount = 0;
    TFMethod* m_Method = nullptr;
};

namespace TransformFeedbackSkinning
{
// Channel mask bits the skinning reads (the engine's vertex channel bits).
enum : uint32_t
{
    kSkinPosition = 1u << 0,
    kSkinNormal = 1u << 1,
    kSkinTangent = 1u << 7,
};

// Queues the skinning of vertexCount vertices of the source stream
// (position, then normal and tangent as the mask says, floats) with the
// bone-influence buffer's records (1 bone: an index; 2 or 4: weights then
// indices) into the destination. With flush, every queued request runs.
// A request whose program cannot be built, or whose buffers are missing,
// is dropped with a logged error.
void Skin(const VertexStreamSource& source, GfxBuffer* influences, TransformFeedbackSkinPoseBuffer* poseBuffer,
          GfxBuffer* destination, uint32_t vertexCount, uint32_t bonesPerVertex, uint32_t channelMask, bool flush);

// Deletes the shared fragment shader and every cached program. After a
// context loss the objects went with the old context: deleteObjects false
// only forgets their names, and every pose buffer drops its bone storage
// (made again by its next update).
void ReleasePrograms(bool deleteObjects = true);

// Drops the queued requests of a pose buffer that is being deleted.
void ForgetPoseBuffer(const TransformFeedbackSkinPoseBuffer* poseBuffer);
// The same for a destination buffer.
void ForgetDestination(const GfxBuffer* destination);

// The cache and queue (tests).
size_t GetProgramCount();
size_t GetQueuedJobCount();
// The variant key of a request.
uint64_t MakeVariantKey(uint32_t boneCount, TFMethodKind method, uint32_t bonesPerVertex, uint32_t channelMask);
// The generated vertex shader text of a variant.
void GenerateVertexShader(uint32_t boneCount, TFMethodKind method, uint32_t bonesPerVertex, uint32_t channelMask,
                          std::string& text);
}  // namespace TransformFeedbackSkinning
