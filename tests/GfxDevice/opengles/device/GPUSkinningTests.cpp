// GPU skinning through transform feedback on Mesa: the device's pose
// buffers and SkinOnGPU against the CPU skinning kernels for 1, 2 and 4
// bones per vertex through each way of carrying the bones (the device's
// limits forced), the method choice, queued requests and their flush, and
// the programs made again after a context loss.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"
#include "tests/Support/LogCapture.h"

namespace
{
using namespace TransformFeedbackSkinning;

constexpr uint32_t kAllChannels = kSkinPosition | kSkinNormal | kSkinTangent;
// Ten floats of 4 bytes: 3 for the position, 3 for the normal at byte 12 and 4 for the tangent at
// byte 24.
constexpr int32_t kStride = 40;  // position, normal, tangent
constexpr int32_t kVertexCount = 300;
constexpr int32_t kBoneCount = 9;

// A rotation about a random axis, a scale near 1 and a translation.
Matrix4x4f RandomBone(std::mt19937& random)
{
    // The generator is passed by reference and moves on with each draw, so successive bones differ
    // while a seed always gives the same set.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    float axis[3] = {unit(random), unit(random), unit(random)};
    // The small addend keeps the division defined even for an axis of zero length. The axis ends
    // up slightly shorter than 1, which does no harm, as both skinning paths get the same matrix.
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) + 1e-3f;
    for (float& a : axis)
        a /= length;
    const float angle = unit(random) * 3.0f;
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    // The rotation by the angle about the axis, written as r[row][col].
    const float r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                           {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                           {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    // Between 0.8 and 1.2 and the same on all axes, so a skinned normal keeps its direction and
    // needs only its length restored.
    const float scale = 1.0f + 0.2f * unit(random);
    Matrix4x4f m;
    m.SetIdentity();
    // Elements are stored column by column, so row 1, column 2 is m_Data[9]. The translation below
    // fills the fourth column, elements 12 to 14.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 3; ++col)
            m.m_Data[row + col * 4] = r[row][col] * scale;
    for (int32_t row = 0; row < 3; ++row)
        m.m_Data[row + 12] = unit(random) * 2.0f;
    return m;
}

// One mesh and its bones, fed unchanged to both the GPU and the CPU path so that their results can
// be compared.
struct SkinFixtureData
{
    std::vector<Matrix4x4f> bones;
    std::vector<float> vertices;     // kStride bytes a vertex
    // A record is a 4-byte bone index for one bone; otherwise all weights come first and then all
    // indices, 16 bytes for two bones and 32 for four.
    std::vector<uint8_t> influences; // the kind's records
};

SkinFixtureData MakeData(int32_t bonesPerVertex, uint32_t seed)
{
    // A fixed seed makes every run skin the same data, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Weights stay at or above 0.05, so their sum is never zero when it is divided by below.
    std::uniform_real_distribution<float> positive(0.05f, 1.0f);
    std::uniform_int_distribution<int32_t> boneIndex(0, kBoneCount - 1);
    SkinFixtureData data;
    for (int32_t b = 0; b < kBoneCount; ++b)
        data.bones.push_back(RandomBone(random));
    for (int32_t v = 0; v < kVertexCount; ++v)
    {
        // Adding 2 keeps z between 1 and 3, so the normal cannot have zero length. The tangent's z
        // is raised in the same way.
        float n[3] = {unit(random), unit(random), unit(random) + 2.0f};
        const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Position, unit normal and tangent in kStride order. The tangent's fourth component
        // alternates between 1 and -1, so both signs have to come through the skinning unchanged.
        const float vertex[10] = {unit(random) * 3.0f, unit(random) * 3.0f, unit(random) * 3.0f, n[0] / nl,
                                  n[1] / nl, n[2] / nl, unit(random), unit(random), unit(random) + 2.0f,
                                  v % 2 == 0 ? 1.0f : -1.0f};
        data.vertices.insert(data.vertices.end(), vertex, vertex + 10);
        if (bonesPerVertex == 1)
        {
            const int32_t index = boneIndex(random);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&index);
            data.influences.insert(data.influences.end(), bytes, bytes + 4);
            // A single-bone vertex follows its bone completely, so its record has no weights.
            continue;
        }
        float weights[4];
        int32_t indices[4];
        float sum = 0.0f;
        // The first comma separates two expressions, so a weight is drawn and then an index for
        // each influence. Two influences may name the same bone.
        for (int32_t k = 0; k < bonesPerVertex; ++k)
            sum += weights[k] = positive(random), indices[k] = boneIndex(random);
        // Makes the weights add up to 1: 0.2 and 0.6 become 0.25 and 0.75.
        for (int32_t k = 0; k < bonesPerVertex; ++k)
            weights[k] /= sum;
        const uint8_t* w = reinterpret_cast<const uint8_t*>(weights);
        const uint8_t* i = reinterpret_cast<const uint8_t*>(indices);
        data.influences.insert(data.influences.end(), w, w + 4 * bonesPerVertex);
        data.influences.insert(data.influences.end(), i, i + 4 * bonesPerVertex);
    }
    return data;
}

void Normalize3(float* v)
{
    // Works on the first three components, so a tangent's sign in the fourth stays as it is. The
    // vector must not have zero length.
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int32_t i = 0; i < 3; ++i)
        v[i] /= length;
}

// Draws, even with rasterisation discarded, need a complete framebuffer:
// the device draws into a render texture, as a player draws into its
// display's.
class GPUSkinningTest : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        // Copied once the device is initialised, so it holds the real limits that ForceMethod
        // starts from and TearDown puts back.
        saved = GetGraphicsCaps().gles;
        // Skipping returns from SetUp, but TearDown still runs and has to cope with a test that
        // made nothing.
        if (!GetGraphicsCaps().hasTransformFeedback)
            GTEST_SKIP() << "no transform feedback at this GL level";
        RenderInto(4, 4, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        // Starts each test with no skinning programs, which the exact program counts in the tests
        // depend on.
        ReleasePrograms();
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            // Buffers and poses are deleted while the device is there, as the base TearDown
            // destroys it.
            for (GfxBuffer* buffer : buffers)
                device->DeleteBuffer(buffer);
            for (GPUSkinPoseBuffer* pose : poses)
                device->DeleteGPUSkinPoseBuffer(pose);
            // The capabilities are global, so forced limits left in place would carry on past this
            // test.
            GetGraphicsCaps().gles = saved;
        }
        // The base TearDown walks the same list and would delete the buffers a second time if they
        // were still in it.
        buffers.clear();
        DeviceDrawTest::TearDown();
    }

    // The device's limits that choose the method.
    void ForceMethod(TFMethodKind kind)
    {
        GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
        // Starting from the saved limits undoes whatever an earlier call forced, so methods can be
        // forced in any order.
        gles = saved;
        // The methods are tried in the order uniform array, uniform buffer, texture. With no
        // uniform components the array has no room for any bone, and the choice falls through to
        // the uniform buffer.
        if (kind != kTFMethodUniform)
            gles.maxVertexUniformComponents = 0;
        // The texture is reached only when the uniform buffer is ruled out as well.
        if (kind == kTFMethodTexture)
            gles.hasUniformBufferSkinning = false;
    }

    // Source, influences and destination are all made as vertex buffers, because transform
    // feedback reads and writes vertex data. Null data gives a buffer of that size with nothing
    // copied in.
    GfxBuffer* Buffer(int32_t usage, size_t bytes, const void* data)
    {
        GfxBuffer* buffer = device->CreateVertexBuffer();
        device->UpdateBuffer(buffer, usage, 0, bytes, data, 0);
        buffers.push_back(buffer);
        return buffer;
    }
    GPUSkinPoseBuffer* Pose()
    {
        GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
        poses.push_back(pose);
        return pose;
    }

    // What the destination holds, as floats.
    std::vector<float> Read(GfxBuffer* buffer, size_t floats)
    {
        // Zeros are returned when there is no data buffer or it cannot be mapped, so the
        // comparison with the expected vertices fails rather than reading a null pointer.
        std::vector<float> out(floats, 0.0f);
        DataBufferGLES* data = GetDrawBufferGLES(buffer)->GetDataBuffer();
        if (data == nullptr)
            return out;
        const void* mapped = data->Map(0, uint32_t(floats * 4), GL_MAP_READ_BIT);
        if (mapped != nullptr)
            std::memcpy(out.data(), mapped, floats * 4);
        data->Unmap();
        return out;
    }

    // Skins the data on the GPU (one flushed request) and returns the
    // packed output.
    std::vector<float> SkinOnGPU(const SkinFixtureData& data, int32_t bonesPerVertex, uint32_t mask,
                                 GPUSkinPoseBuffer* pose)
    {
        GfxBuffer* source = Buffer(0, data.vertices.size() * 4, data.vertices.data());
        GfxBuffer* influences = Buffer(0, data.influences.size(), data.influences.data());
        // The destination holds just the channels of the mask, without gaps: 300 x 10 floats for
        // all three, 300 x 3 for positions alone.
        const size_t outFloats = size_t(kVertexCount) * OutputFloats(mask);
        GfxBuffer* destination = Buffer(3, outFloats * 4, nullptr);
        // The bones have to be in the pose before the request that uses them. This call also
        // settles the pose's method, so limits must be forced earlier.
        device->UpdateSkinPoseBuffer(pose, data.bones.data(), kBoneCount);
        VertexStreamSource stream;
        stream.buffer = source;
        stream.stride = kStride;
        // The last argument flushes, so the request has run by the time Read maps the destination.
        device->SkinOnGPU(stream, influences, pose, destination, kVertexCount, uint32_t(bonesPerVertex), mask, true);
        return Read(destination, outFloats);
    }
    static size_t OutputFloats(uint32_t mask)
    {
        // The position is always written; the normal adds 3 floats and the tangent 4. Position and
        // normal together make 6.
        return 3 + ((mask & kSkinNormal) != 0 ? 3 : 0) + ((mask & kSkinTangent) != 0 ? 4 : 0);
    }

    GraphicsCapsGLES saved = {};
    std::vector<GPUSkinPoseBuffer*> poses;
};

// The CPU kernels' result in the GPU's packed layout, normals and tangents
// normalised as the GPU writes them (the CPU path leaves their length to
// the blend).
std::vector<float> SkinOnCPU(const SkinFixtureData& data, int32_t bonesPerVertex, uint32_t mask)
{
    std::vector<float> skinned(data.vertices.size());
    // Input and output stride, then the byte offsets of the normal and the tangent. The output
    // keeps the input's layout, so vertex v starts at float v x 10 in both.
    const SkinVertexLayout layout = {kStride, kStride, 12, 24};
    // The kernel always skins normals and tangents; channels outside the mask are left out only
    // when packing below.
    GetSkinVerticesKernel(bonesPerVertex, true, true)(data.bones.data(), data.vertices.data(),
                                                      data.vertices.data() + data.vertices.size(),
                                                      data.influences.data(), skinned.data(), layout);
    std::vector<float> packed;
    for (int32_t v = 0; v < kVertexCount; ++v)
    {
        float* vertex = skinned.data() + size_t(v) * 10;
        packed.insert(packed.end(), vertex, vertex + 3);
        if ((mask & kSkinNormal) != 0)
        {
            Normalize3(vertex + 3);
            packed.insert(packed.end(), vertex + 3, vertex + 6);
        }
        if ((mask & kSkinTangent) != 0)
        {
            // Only x, y and z are normalised, but four floats are copied, the sign included.
            Normalize3(vertex + 6);
            packed.insert(packed.end(), vertex + 6, vertex + 10);
        }
    }
    return packed;
}

float MaxFloatDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Infinity fails every tolerance, so a result of the wrong size cannot pass on the part that
    // matches.
    float worst = a.size() == b.size() ? 0.0f : INFINITY;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

TEST_F(GPUSkinningTest, MatchesTheCPUSkinningForEveryBoneCountAndMethod)
{
    // All nine pairs of bone count and method with every channel, then two smaller masks that
    // change the size of the packed output.
    const struct
    {
        int32_t bonesPerVertex;
        TFMethodKind method;
        uint32_t mask;
    } cases[] = {
        {1, kTFMethodUniform, kAllChannels},       {2, kTFMethodUniform, kAllChannels},
        {4, kTFMethodUniform, kAllChannels},       {1, kTFMethodUniformBuffer, kAllChannels},
        {2, kTFMethodUniformBuffer, kAllChannels}, {4, kTFMethodUniformBuffer, kAllChannels},
        {1, kTFMethodTexture, kAllChannels},       {2, kTFMethodTexture, kAllChannels},
        {4, kTFMethodTexture, kAllChannels},       {4, kTFMethodUniform, kSkinPosition},
        {2, kTFMethodTexture, kSkinPosition | kSkinNormal},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bonesPerVertex << " bones, method " << c.method << ", mask " << c.mask);
        ForceMethod(c.method);
        const SkinFixtureData data = MakeData(c.bonesPerVertex, 7u + uint32_t(c.bonesPerVertex));
        // Each case gets a new pose, because a pose that already has a method may keep it despite
        // the changed limits.
        GPUSkinPoseBuffer* pose = Pose();
        ASSERT_NE(pose, nullptr);
        const std::vector<float> gpu = SkinOnGPU(data, c.bonesPerVertex, c.mask, pose);
        // Without this check a limit that was not respected would go unnoticed, since any method
        // gives the same vertices.
        ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethod()->GetKind(), c.method);
        EXPECT_LE(MaxFloatDifference(gpu, SkinOnCPU(data, c.bonesPerVertex, c.mask)), 1e-5f);
    }
}

TEST_F(GPUSkinningTest, PoseBuffersRoundTheirBonesAndChooseTheMethodByTheLimits)
{
    // 9 bones are stored as 16: the uniform array takes them while 16 <
    // (components / 4 - 10) / 3, then the uniform buffer while its block
    // holds 16 x 48 bytes, then the texture.
    const struct
    {
        int32_t components;
        bool uniformBuffers;
        int32_t blockSize;
        TFMethodKind expected;
    } cases[] = {
        {244, true, 1 << 16, kTFMethodUniform},
        {240, true, 768, kTFMethodUniformBuffer},
        {240, true, 767, kTFMethodTexture},
        {240, false, 1 << 16, kTFMethodTexture},
    };
    const SkinFixtureData data = MakeData(4, 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.components << " components, block " << c.blockSize);
        GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
        gles.maxVertexUniformComponents = c.components;
        gles.hasUniformBufferSkinning = c.uniformBuffers;
        gles.maxUniformBlockSize = c.blockSize;
        TransformFeedbackSkinPoseBuffer* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(Pose());
        device->UpdateSkinPoseBuffer(pose, data.bones.data(), kBoneCount);
        EXPECT_EQ(pose->GetBoneCount(), 16);
        ASSERT_NE(pose->GetMethod(), nullptr);
        EXPECT_EQ(pose->GetMethod()->GetKind(), c.expected);
    }

    // A pose that outgrows its method gets another; one that shrinks keeps
    // it (and still skins right: the texture is as high as the bones).
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // Clears the limits left by the last case; only the component count is then set, so the
    // uniform buffer is available for the larger pose.
    gles = saved;
    gles.maxVertexUniformComponents = 244;
    TransformFeedbackSkinPoseBuffer* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(Pose());
    device->UpdateSkinPoseBuffer(pose, data.bones.data(), kBoneCount);
    EXPECT_EQ(pose->GetMethod()->GetKind(), kTFMethodUniform);
    // 40 bones are stored as 40 and no longer fit the 17 of the uniform array, so the pose has to
    // move to the uniform buffer.
    std::vector<Matrix4x4f> many(40, data.bones[0]);
    device->UpdateSkinPoseBuffer(pose, many.data(), 40);
    EXPECT_EQ(pose->GetBoneCount(), 40);
    EXPECT_EQ(pose->GetMethod()->GetKind(), kTFMethodUniformBuffer);
    // The uniform buffer would not be chosen now, yet the pose keeps it: with the same number of
    // bones the choice is not made again.
    gles.hasUniformBufferSkinning = false;
    device->UpdateSkinPoseBuffer(pose, many.data(), 40);
    EXPECT_EQ(pose->GetMethod()->GetKind(), kTFMethodUniformBuffer);  // unchanged count: kept

    ForceMethod(kTFMethodTexture);
    TransformFeedbackSkinPoseBuffer* texture = static_cast<TransformFeedbackSkinPoseBuffer*>(Pose());
    device->UpdateSkinPoseBuffer(texture, many.data(), 40);
    ASSERT_EQ(texture->GetMethod()->GetKind(), kTFMethodTexture);
    // SkinOnGPU updates the pose with 9 bones, so it shrinks from 40 to 16 while its texture
    // method stays.
    const std::vector<float> gpu = SkinOnGPU(data, 4, kAllChannels, texture);
    EXPECT_EQ(texture->GetBoneCount(), 16);
    EXPECT_LE(MaxFloatDifference(gpu, SkinOnCPU(data, 4, kAllChannels)), 1e-5f);
}

TEST_F(GPUSkinningTest, RequestsWithoutTheFlushFlagWaitForOneWithIt)
{
    const SkinFixtureData data = MakeData(1, 11);
    GfxBuffer* source = Buffer(0, data.vertices.size() * 4, data.vertices.data());
    GfxBuffer* influences = Buffer(0, data.influences.size(), data.influences.data());
    const size_t floats = size_t(kVertexCount) * 10;
    // A value filled in beforehand shows whether a destination has been written: any change before
    // the flush breaks the exact comparison below.
    const std::vector<float> sentinel(floats, 123.0f);
    GfxBuffer* first = Buffer(3, floats * 4, sentinel.data());
    GfxBuffer* second = Buffer(3, floats * 4, sentinel.data());
    GPUSkinPoseBuffer* pose = Pose();
    device->UpdateSkinPoseBuffer(pose, data.bones.data(), kBoneCount);
    VertexStreamSource stream;
    stream.buffer = source;
    stream.stride = kStride;

    // Without the flag the request is only queued, so the first destination must still hold the
    // filled-in value.
    device->SkinOnGPU(stream, influences, pose, first, kVertexCount, 1, kAllChannels, false);
    EXPECT_EQ(GetQueuedJobCount(), 1u);
    EXPECT_EQ(Read(first, floats), sentinel);
    // This flush runs the waiting request as well as its own, which empties the queue and fills
    // both destinations.
    device->SkinOnGPU(stream, influences, pose, second, kVertexCount, 1, kAllChannels, true);
    EXPECT_EQ(GetQueuedJobCount(), 0u);
    EXPECT_EQ(GetProgramCount(), 1u);  // one variant for both
    const std::vector<float> expected = SkinOnCPU(data, 1, kAllChannels);
    EXPECT_LE(MaxFloatDifference(Read(first, floats), expected), 1e-5f);
    EXPECT_LE(MaxFloatDifference(Read(second, floats), expected), 1e-5f);

    // A request the device cannot run is dropped with an error, queuing
    // nothing.
    LogCapture log;
    // One request lacks its influence buffer, the other asks for 3 bones. Each must log the
    // message once and leave the queue empty.
    device->SkinOnGPU(stream, nullptr, pose, first, kVertexCount, 1, kAllChannels, false);
    device->SkinOnGPU(stream, influences, pose, first, kVertexCount, 3, kAllChannels, false);
    EXPECT_EQ(GetQueuedJobCount(), 0u);
    EXPECT_EQ(log.CountMessages("GPU skinning: a request without its pose, source, influence or destination buffer, "
                                "or with other than 1, 2 or 4 bones per vertex, is dropped."),
              2);
}

TEST_F(GPUSkinningTest, ProgramsAndBoneStorageAreMadeAgainAfterAContextLoss)
{
    // One pose per method: their buffers and textures belonged to the lost
    // context too.
    const SkinFixtureData data = MakeData(2, 5);
    // Computed once and used before and after the loss: the input does not change, so neither may
    // the result.
    const std::vector<float> expected = SkinOnCPU(data, 2, kAllChannels);
    const TFMethodKind methods[] = {kTFMethodUniform, kTFMethodUniformBuffer, kTFMethodTexture};
    // Kept across the loss, because the test is whether the same pose objects work again.
    TransformFeedbackSkinPoseBuffer* posed[3] = {};
    for (int32_t m = 0; m < 3; ++m)
    {
        ForceMethod(methods[m]);
        posed[m] = static_cast<TransformFeedbackSkinPoseBuffer*>(Pose());
        EXPECT_LE(MaxFloatDifference(SkinOnGPU(data, 2, kAllChannels, posed[m]), expected), 1e-5f);
    }
    // One program for each method, as bone count and channels are the same in all three.
    EXPECT_EQ(GetProgramCount(), 3u);

    {
        LogCapture log;
        // The shell now reports the context as lost, and HandleInvalidState has to recover from
        // it.
        SetTestShellContextCheckGLES(true, true);
        ASSERT_TRUE(device->HandleInvalidState());
    }
    // The pose objects survive, but their programs and methods are gone. A method left in place
    // would refer to buffers or textures of the old context.
    EXPECT_EQ(GetProgramCount(), 0u);
    for (TransformFeedbackSkinPoseBuffer* pose : posed)
        EXPECT_EQ(pose->GetMethod(), nullptr);
    // The display is the target again, and the old render texture went with
    // the context: a new one, as the texture layer would make.
    device->DestroyRenderSurface(target);
    device->DeleteTexture(targetTexture);
    RenderInto(4, 4, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    for (int32_t m = 0; m < 3; ++m)
    {
        SCOPED_TRACE(testing::Message() << "method " << methods[m]);
        // The poses choose their method anew at the next update, so the limits have to be forced
        // again for each to get its former one.
        ForceMethod(methods[m]);
        EXPECT_LE(MaxFloatDifference(SkinOnGPU(data, 2, kAllChannels, posed[m]), expected), 1e-5f);
        EXPECT_EQ(posed[m]->GetMethod()->GetKind(), methods[m]);
    }
    EXPECT_EQ(GetProgramCount(), 3u);
    // Ends the reported loss, so the shell does not go on announcing it after this test.
    SetTestShellContextCheckGLES(true, false);
}
}  // namespace

// A plain test with its own device, because the fixture's SetUp skips at the very level this one
// needs.
TEST(GPUSkinningLevel1Test, NoPoseBufferWithoutTransformFeedback)
{
    if (GetDeviceTestLevel() != 1)
        GTEST_SKIP() << "transform feedback exists at this level";
    GfxDeviceGLES* device = CreateTestDeviceGLES(1);
    ASSERT_NE(device, nullptr);
    // Null is the answer where transform feedback does not exist, so callers have to check the
    // pose buffer before using it.
    EXPECT_EQ(device->CreateGPUSkinPoseBuffer(), nullptr);
    DestroyTestDeviceGLES(device);
}
