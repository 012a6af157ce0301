// CPU skinning and blend shapes: the mesh's bone checks and reduced
// influence caches, skin records, blend-shape frames, the skinning of
// records, the renderer's preparation and the per-frame pass on the
// recording device.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SkinRecord.h"
#include "Runtime/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "tests/GameObject/HierarchyTestSupport.h"
#include "tests/Mesh/MeshTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Entries left out stay zero: Influence({1}, {4}) has weights 1, 0, 0, 0 and bones 4, 0, 0, 0. The
// lists are copied without a length check, so neither may be longer than the four entries of its
// array.
BoneInfluence Influence(std::initializer_list<float> weights, std::initializer_list<int32_t> indices)
{
    BoneInfluence influence{};
    std::copy(weights.begin(), weights.end(), influence.weight);
    std::copy(indices.begin(), indices.end(), influence.boneIndex);
    return influence;
}

class SkinningTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LogCapture::Clear();
        SetGfxDevice(&device);
        Seam<SkinnedMeshRendererFunctions>() = SkinnedMeshRendererFunctions{};
        Seam<SkinnedMeshRendererFunctions>().getBindPoses = &GetMeshBindPoses;
        // The skinned list is shared by all renderers. One left over from an earlier test would be
        // picked up by the per-frame passes here and upset their counts.
        ASSERT_TRUE(SkinnedMeshRenderer::GetSkinnedList().empty());
        root = MakeGameObject("root", nullptr, false);
    }
    void TearDown() override
    {
        // Renderers go first, while the meshes, bones and device they refer to still exist. The
        // batch test also leaves its renderers on the skinned list, so the empty-list check in the
        // next SetUp depends on their destruction.
        renderers.clear();
        for (Mesh* mesh : meshes)
            DestroyMesh(mesh);
        for (GameObject* bone : bones)
            DestroyHierarchy(bone);
        DestroyHierarchy(root);
        Seam<SkinnedMeshRendererFunctions>() = SkinnedMeshRendererFunctions{};
        SetGfxDevice(nullptr);
    }

    // A mesh of the positions (normals and tangents when given), one
    // triangle, the skin and identity bind poses. The skin goes in first,
    // so the vertices take the skinned stream layout.
    Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<BoneInfluence>& skin,
                   int32_t bindPoses, const std::vector<Vector3f>& normals = {},
                   const std::vector<Vector4f>& tangents = {})
    {
        Mesh* mesh = NewMesh();
        meshes.push_back(mesh);
        // This is a placeholder: SetVertices only has to see that a skin exists when it picks the
        // stream layout. The real influences replace it below, so even a mesh made with an empty
        // skin gets the skinned layout.
        mesh->GetWritableSharedData().m_Skin.push_back(BoneInfluence{});
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        if (!normals.empty())
            mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        if (!tangents.empty())
            mesh->SetTangents(tangents.data(), uint32_t(tangents.size()));
        // All three corners are vertex 0, so the triangle is valid even for a mesh of one vertex.
        const uint32_t triangle[3] = {0, 0, 0};
        EXPECT_TRUE(mesh->SetTriangles(triangle, 3, 0));
        SharedMeshData& shared = mesh->GetWritableSharedData();
        // The placeholder has to go before the real influences are added, or every influence would
        // be shifted by one vertex.
        shared.m_Skin.clear_dealloc();
        for (const BoneInfluence& influence : skin)
            shared.m_Skin.push_back(influence);
        for (int32_t i = 0; i < bindPoses; ++i)
        {
            shared.m_BindPose.push_back(Matrix4x4f::identity());
            // One distinct hash goes with each bind pose, because the renderer refuses a mesh
            // whose two counts differ.
            mesh->GetBoneNameHashes().push_back(uint32_t(100 + i));
        }
        return mesh;
    }

    Transform* Bone(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        bones.push_back(MakeGameObject("bone", nullptr, false));
        Transform& transform = bones.back()->GetTransform();
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        return &transform;
    }

    // The renderers are held through unique_ptr, so the returned reference stays valid when the
    // vector grows. The batch test relies on this when it keeps 25 of their addresses.
    SkinnedMeshRenderer& MakeRenderer(Mesh* mesh, const std::vector<Transform*>& boneTransforms)
    {
        renderers.push_back(std::make_unique<SkinnedMeshRenderer>());
        SkinnedMeshRenderer& renderer = *renderers.back();
        renderer.SetGameObject(root);
        renderer.SetMesh(mesh);
        SkinnedMeshRenderer::BoneList list;
        for (Transform* bone : boneTransforms)
            list.push_back(PPtr<Transform>(bone));
        renderer.SetBones(list);
        return renderer;
    }

    // The renderer's vertices deformed through its record on this thread.
    static std::vector<float> Deform(SkinnedMeshRenderer& renderer)
    {
        // Preparing, deforming and freeing go in this order. The output belongs to the renderer
        // and not to the record, so it can still be read after the record is freed.
        SkinRecord* record = renderer.PrepareSkin(kSkinPrepareCPUOutput);
        EXPECT_NE(nullptr, record);
        if (record == nullptr)
            return {};
        DeformSkinnedMesh(*record);
        FreeSkinRecord(record);
        const dynamic_array<uint8_t>& out = renderer.GetCPUOutput();
        // The result is the raw vertex block as floats, with the attributes of each vertex side by
        // side: position and normal make 6 floats a vertex, position and tangent 7.
        std::vector<float> floats(out.size() / 4);
        std::memcpy(floats.data(), out.data(), floats.size() * 4);
        return floats;
    }

    LogCapture log;
    RecordingGfxDevice device;
    GameObject* root = nullptr;
    std::vector<Mesh*> meshes;
    std::vector<GameObject*> bones;
    std::vector<std::unique_ptr<SkinnedMeshRenderer>> renderers;
};
}

// ---- The mesh's skin services ----

TEST_F(SkinningTest, BoneIndicesAreCheckedOnceAndANegativeIndexKeepsFailing)
{
    // The highest index used is 4, so five bones are enough and four are not.
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}}, {Influence({1}, {4}), Influence({1}, {2})}, 5);
    EXPECT_TRUE(mesh->CheckBoneIndices(5));
    EXPECT_EQ(4, mesh->GetMaxBoneIndexCache());
    EXPECT_FALSE(mesh->CheckBoneIndices(4));

    // The influence names bone 5 but the renderer has a single bone. Preparing must stop here,
    // since skinning would read past the end of the bone matrices.
    Mesh* reaching = MakeMesh({{0, 0, 0}}, {Influence({1}, {5})}, 5);
    SkinnedMeshRenderer& renderer = MakeRenderer(reaching, {Bone({0, 0, 0})});
    EXPECT_EQ(nullptr, renderer.PrepareSkin(kSkinPrepareCPUOutput));
    EXPECT_TRUE(LogCapture::Contains("Bone influences do not match bones."));

    // The negative index fails the mesh although its weight is 0. The cache records this as -2,
    // which is distinct from the -1 that stands for a skin not yet scanned.
    Mesh* negative = MakeMesh({{0, 0, 0}}, {Influence({1, 0}, {0, -1})}, 2);
    EXPECT_FALSE(negative->CheckBoneIndices(2));
    EXPECT_EQ(-2, negative->GetMaxBoneIndexCache());
    // Mended behind the cache's back: the cache still fails it, unscanned.
    negative->GetWritableSharedData().m_Skin[0] = Influence({1}, {0});
    EXPECT_FALSE(negative->CheckBoneIndices(2));
    // Whoever edits the skin directly has to clear the cache as well; only then does the next
    // check scan the influences again.
    negative->ClearSkinCache();
    EXPECT_TRUE(negative->CheckBoneIndices(2));
}

TEST_F(SkinningTest, ReducedInfluencesAreBuiltOnFirstRequest)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}},
                          {Influence({0.3f, 0.1f, 0.6f, 0}, {7, 3, 1, 0}), Influence({0, 0, 1, 0}, {2, 5, 6, 0})}, 8);
    // Four influences are what the mesh stores, so this request returns the skin array itself and
    // builds nothing.
    EXPECT_EQ(mesh->GetSkin().data(), mesh->GetBoneInfluences(4));
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneInfluences(2));
    ASSERT_NE(nullptr, two);
    // The reduction keeps the first two influences as stored, not the two heaviest. Weights 0.3
    // and 0.1 are scaled to sum to 1, giving 0.3 / 0.4 = 0.75 and 0.1 / 0.4 = 0.25, and bone 1
    // with its 0.6 is dropped.
    EXPECT_FLOAT_EQ(0.75f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.25f, two[0].weight[1]);
    EXPECT_EQ(7, two[0].boneIndex[0]);
    EXPECT_EQ(3, two[0].boneIndex[1]);
    // Both weights 0: the first bone whole, not 0 / 0.
    EXPECT_EQ(1.0f, two[1].weight[0]);
    EXPECT_EQ(0.0f, two[1].weight[1]);
    const int32_t* one = static_cast<const int32_t*>(mesh->GetBoneInfluences(1));
    ASSERT_NE(nullptr, one);
    // A single influence is just the first bone index, with no weight: bone 7 although bone 1
    // weighs more, and bone 2 although its weight is 0.
    EXPECT_EQ(7, one[0]);
    EXPECT_EQ(2, one[1]);
    EXPECT_EQ(two, mesh->GetBoneInfluences(2));  // built once
    EXPECT_EQ(nullptr, mesh->GetBoneInfluences(3));

    // The GPU copy, made once at 32 bytes a vertex; gone with the caches.
    GfxBuffer* buffer = mesh->GetSkinBuffer(4);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(64u, buffer->GetBufferSize());
    EXPECT_EQ(buffer, mesh->GetSkinBuffer(4));
    // Two weights and two indices take 16 bytes, so the two vertices need 32.
    EXPECT_EQ(16u * 2, mesh->GetSkinBuffer(2)->GetBufferSize());
    mesh->ClearSkinCache();
    EXPECT_EQ(-1, mesh->GetMaxBoneIndexCache());
    // A mesh without a skin answers null even for four influences, so callers have to check before
    // they read.
    EXPECT_EQ(nullptr, MakeMesh({{0, 0, 0}}, {}, 0)->GetBoneInfluences(4));
}

TEST_F(SkinningTest, BoneHashesAndBindPosesOfDifferentCountsBindNothing)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}}, {Influence({1}, {0})}, 2);
    mesh->GetBoneNameHashes().push_back(999);  // 3 hashes, 2 bind poses
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh, {});
    // The counts are compared before anything is bound, so the failure leaves neither an animator
    // nor skeleton indices behind.
    EXPECT_FALSE(renderer.CreateSkinCache());
    EXPECT_TRUE(LogCapture::Contains("Bones do not match bindpose."));
    EXPECT_EQ(nullptr, renderer.GetBoundAnimator());
    EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
}

// ---- Records and blend shapes ----

TEST_F(SkinningTest, ARecordWithoutBonesOrShapesStillHasRoomForOneMatrix)
{
    SkinRecord* record = AllocateSkinRecord(0, 0);
    ASSERT_NE(nullptr, record);
    ASSERT_NE(nullptr, record->boneMatrices);
    EXPECT_EQ(nullptr, record->blendShapeWeights);
    EXPECT_EQ(1, record->freeAfterRun);
    // The spare matrix is not counted, so boneCount must not be taken as the size of the block.
    EXPECT_EQ(0, record->boneCount);
    record->boneMatrices[0] = Matrix4x4f::identity();  // inside the block (ASan)
    FreeSkinRecord(record);

    SkinRecord* both = AllocateSkinRecord(3, 2);
    ASSERT_NE(nullptr, both);
    // Matrices and weights share one allocation, with the weights directly after the last matrix.
    // Freeing the record therefore releases both.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(both->boneMatrices) + 3 * sizeof(Matrix4x4f),
              reinterpret_cast<uint8_t*>(both->blendShapeWeights));
    both->blendShapeWeights[1] = 1.0f;
    FreeSkinRecord(both);
    FreeSkinRecord(nullptr);
}

TEST_F(SkinningTest, BlendShapeFramesBlendByTheirFullWeights)
{
    // The last two fields are the expected shares of each frame. Between two frames the weight is
    // interpolated: 60 with full weights 50 and 100 gives (60 - 50) / 50 = 0.2 of frame 1 and 0.8
    // of frame 0. Below the first frame it fades in from nothing, so 20 gives 20 / 50 = 0.4. Above
    // the last frame it stays at 1, as 120 and 150 show.
    struct Case
    {
        std::vector<float> fullWeights;
        float weight;
        float frame0, frame1;
    };
    const Case cases[] = {
        {{100}, 40, 0.4f, 0},       {{100}, 150, 1, 0},       {{50, 100}, 60, 0.8f, 0.2f},
        {{50, 100}, 75, 0.5f, 0.5f}, {{50, 100}, 20, 0.4f, 0}, {{50, 100}, 0.0001f, 0, 0},
        {{50, 100}, 120, 0, 1},      {{50, 100}, 100, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fullWeights.size() << " frames, weight " << c.weight);
        BlendShapeData data;
        // Frame 0 moves x by 1, frame 1 moves y by 1; a delta naming vertex
        // 7 of a 2-vertex block is skipped.
        data.vertices.push_back(BlendShapeVertex{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1});
        data.vertices.push_back(BlendShapeVertex{{0, 1, 0}, {0, 0, 0}, {0, 0, 0}, 1});
        data.vertices.push_back(BlendShapeVertex{{5, 5, 5}, {0, 0, 0}, {0, 0, 0}, 7});
        data.shapes.push_back(MeshBlendShape{0, 1, false, false});
        // Frame 1 covers two deltas starting at the second one, so the stray delta for vertex 7
        // belongs to it and is met only when frame 1 has a share.
        data.shapes.push_back(MeshBlendShape{1, 2, false, false});
        MeshBlendShapeChannel channel;
        channel.frameIndex = 0;
        // With one full weight the channel ends after frame 0, and frame 1 stays in the data
        // unused.
        channel.frameCount = int32_t(c.fullWeights.size());
        data.channels.push_back(channel);
        for (float full : c.fullWeights)
            data.fullWeights.push_back(full);

        const float source[6] = {0, 0, 0, 10, 20, 30};
        float block[6];
        // The record points to a modifiable float and the case is const, so the weight needs a
        // local copy that lives as long as the record is used.
        float weight = c.weight;
        SkinRecord record{};
        record.sourceVertices = reinterpret_cast<const uint8_t*>(source);
        record.sourceStride = 12;
        record.vertexCount = 2;
        record.blendShapeWeights = &weight;
        record.blendShapeCount = 1;
        record.blendShapeData = &data;
        // The block starts uninitialized, so the call has to copy the source vertices as well as
        // add the deltas. Vertex 0 has no delta and checks the copy; vertex 1 starts at (10, 20,
        // 30) and takes the movement.
        ApplyBlendShapes(record, reinterpret_cast<uint8_t*>(block));
        EXPECT_FLOAT_EQ(10 + c.frame0, block[3]);
        EXPECT_FLOAT_EQ(20 + c.frame1, block[4]);
        EXPECT_EQ(0.0f, block[0]);
    }
}

TEST_F(SkinningTest, RendererBlendShapeCountEndsAtTheLastWeightAboveTheThreshold)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}}, {}, 0);
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    for (int32_t i = 0; i < 3; ++i)
    {
        shapes.vertices.push_back(BlendShapeVertex{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0});
        shapes.shapes.push_back(MeshBlendShape{uint32_t(i), 1, false, false});
        MeshBlendShapeChannel channel;
        channel.frameIndex = i;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100.0f);
    }
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh, {});
    // Only trailing zeros can be cut off, because a weight's position selects its channel. The
    // last weight that matters is at index 1, so the count is 2 and the leading 0 stays.
    const float weights[3] = {0, 0.3f, 0};
    renderer.SetBlendShapeWeights(weights, 3);
    SkinRecord* record = renderer.PrepareSkin(kSkinPrepareCPUOutput);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(2, record->blendShapeCount);
    EXPECT_EQ(0, record->boneCount);
    DeformSkinnedMesh(*record);
    FreeSkinRecord(record);
    float x;
    std::memcpy(&x, renderer.GetCPUOutput().data(), 4);
    EXPECT_FLOAT_EQ(0.003f, x);  // 0.3 of 100: 0.003 of the delta

    // Only the first channel counted: nothing left to deform.
    renderer.SetBlendShapeWeightCount(1);
    // The one weight left is 0 and there are no bones, so no record is made and the caller has to
    // expect null.
    EXPECT_EQ(nullptr, renderer.PrepareSkin(kSkinPrepareCPUOutput));
}

// ---- Skinning ----

TEST_F(SkinningTest, OneRotatedBoneTurnsPositionsAndNormals)
{
    Mesh* mesh = MakeMesh({{1, 0, 0}}, {Influence({1}, {0})}, 1, {{1, 0, 0}});
    // The angle is a quarter turn about z, which takes (1, 0, 0) to (0, 1, 0) for the position in
    // floats 0 to 2 and for the normal in floats 3 to 5.
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh, {Bone({0, 0, 0}, AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f))});
    renderer.SetSkinQuality(1);
    const std::vector<float> out = Deform(renderer);
    ASSERT_EQ(6u, out.size());
    EXPECT_NEAR(0.0f, out[0], 1e-6f);
    EXPECT_NEAR(1.0f, out[1], 1e-6f);
    EXPECT_NEAR(0.0f, out[3], 1e-6f);
    EXPECT_NEAR(1.0f, out[4], 1e-6f);
}

TEST_F(SkinningTest, TwoInfluencesBlendTheirBonesMatrices)
{
    Mesh* mesh = MakeMesh({{1, 2, 3}}, {Influence({0.75f, 0.25f}, {0, 1})}, 2, {{0, 1, 0}});
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh, {Bone({0, 0, 0}), Bone({4, 0, 0})});
    // Both paths must agree, since the third and fourth weights are 0. The blended offset in x is
    // 0.75 * 0 + 0.25 * 4 = 1, which moves x from 1 to 2 and leaves y and z alone.
    for (int32_t quality : {2, 4})
    {
        renderer.SetSkinQuality(quality);
        const std::vector<float> out = Deform(renderer);
        ASSERT_EQ(6u, out.size()) << quality;
        EXPECT_FLOAT_EQ(2.0f, out[0]) << quality;
        EXPECT_FLOAT_EQ(2.0f, out[1]) << quality;
        EXPECT_FLOAT_EQ(3.0f, out[2]) << quality;
        EXPECT_FLOAT_EQ(1.0f, out[4]) << "the normal is unchanged";
    }
}

TEST_F(SkinningTest, TangentsWithoutNormalsLeaveOnlyThePositionsSkinned)
{
    Mesh* mesh = MakeMesh({{1, 0, 0}}, {Influence({1}, {0})}, 1, {}, {{1, 0, 0, -1}});
    SkinnedMeshRenderer& renderer = MakeRenderer(mesh, {Bone({0, 5, 0})});
    renderer.SetSkinQuality(1);
    const std::vector<float> out = Deform(renderer);
    // Three floats of position and four of tangent. The tangent comes through as it was stored,
    // including the -1 in its last component.
    ASSERT_EQ(7u, out.size());  // position, tangent
    EXPECT_FLOAT_EQ(5.0f, out[1]);
    EXPECT_FLOAT_EQ(1.0f, out[3]);
    EXPECT_FLOAT_EQ(0.0f, out[4]);
    EXPECT_FLOAT_EQ(-1.0f, out[6]);
}

// ---- The per-frame pass ----

TEST_F(SkinningTest, APassOverNoRenderersDoesNothing)
{
    // The count is taken before the pass and compared after it, so a pass over an empty list may
    // not leave a heap block behind, not even scratch memory.
    const uint64_t heapBlocks = GetMemoryManager().GetHeapAllocationCount();
    device.ClearLog();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(kSkinUpdateRender);
    EXPECT_TRUE(device.GetLog().empty());
    EXPECT_EQ(heapBlocks, GetMemoryManager().GetHeapAllocationCount());
}

TEST_F(SkinningTest, APassOverMoreRenderersThanStackSlotsSkinsThemAllInOneBatch)
{
    Mesh* mesh = MakeMesh({{1, 0, 0}, {0, 1, 0}}, {Influence({1}, {0}), Influence({1}, {0})}, 1, {{0, 0, 1}, {0, 0, 1}});
    std::vector<SkinnedMeshRenderer*> listed;
    for (int32_t i = 0; i < 25; ++i)
    {
        // All renderers share one mesh and differ only in their bone's x offset, so an output
        // written to the wrong renderer shows up as a wrong x.
        SkinnedMeshRenderer& renderer = MakeRenderer(mesh, {Bone({float(i), 0, 0})});
        renderer.SetSkinQuality(1);
        renderer.AddToSkinnedList();
        listed.push_back(&renderer);
    }
    device.ClearLog();
    std::vector<SkinnedMeshRenderer*> processed;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(kSkinUpdateRender, &processed);
    // The vectors are compared element by element, so the pass must also report the renderers in
    // the order they were added.
    EXPECT_EQ(listed, processed);
    int32_t batches = 0, slots = 0;
    for (const std::string& line : device.GetLog())
    {
        // The batch line has to match whole, including its count of 25, while the slot lines are
        // matched by their prefix because the rest of each line may differ.
        batches += line == "ExecuteSkinningJobs(25)";
        slots += line.rfind("SkinningJobSlot(", 0) == 0;
    }
    EXPECT_EQ(1, batches);
    EXPECT_EQ(25, slots);
    for (int32_t i = 0; i < 25; ++i)
    {
        GfxBuffer* output = listed[size_t(i)]->GetOutputBuffer();
        ASSERT_NE(nullptr, output);
        // Two vertices of position and normal, 24 bytes each.
        ASSERT_EQ(48u, output->GetBufferSize());
        // The pointer is used only for reading: the recording device hands back the buffer's
        // memory, where the pass has left its result.
        const float* vertices = static_cast<const float*>(device.BeginBufferWrite(output, 0, 0));
        // Floats 0 and 6 are the x of the two vertices, which start at 1 and 0 and move by i. For
        // renderer 3 they are 4 and 3. Float 11 is the z of the second normal, which a translation
        // must not change.
        EXPECT_FLOAT_EQ(1.0f + float(i), vertices[0]) << i;
        EXPECT_FLOAT_EQ(float(i), vertices[6]) << i;
        EXPECT_FLOAT_EQ(1.0f, vertices[11]) << i;
        EXPECT_NE(0u, listed[size_t(i)]->GetSkinJobHandle());
    }
    // The cloth kind takes none of them.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(kSkinUpdateCloth, &processed);
    // The vector still held the 25 renderers of the first pass, so finding it empty shows that a
    // pass replaces the list and does not append to it.
    EXPECT_TRUE(processed.empty());
}
