// The meta pass on the OpenGL ES device (Mesa): a mesh renderer whose
// material's META pass writes the albedo (0.25, 0.5, 0.75) over the left
// half of its real-time lightmap UVs is rendered at 16 x 16, read back,
// dilated once and reduced to 8 x 8.
#include <vector>

#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "BuildPaths.h"

namespace
{
// Builds a small scene for the meta pass, one quad with a GI test material, and takes it down
// whether or not SetUp got to its end. SetUp stops early without a device or at a failed
// assertion, so the object pointers start as null and TearDown tests each before destroying it.
// The mesh draw seams and the buffer pool are reached through globals, so TearDown has to put them
// back for the tests that follow.
class MetaPassGLESTest : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        if (device == nullptr)
            return;
        InstallGfxDeviceGLES();
        InstallShaderServices();
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
        // A pool that already exists is left to its owner: the fixture makes one only when there
        // is none, and ownPool tells TearDown whether to destroy it.
        ownPool = GetTempBufferPool() == nullptr;
        if (ownPool)
            CreateTempBufferPool();
        shader = PlayerData::MakeBuiltinShaderFromSources(TAVIX_GI_TEST_SHADERS, "GIMetaAlbedo.shader");
        ASSERT_NE(shader, nullptr);
        shader->ParseIfNeeded();
        material = Material::CreateFromShader(shader, 0);

        mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
        mesh->SetVertices(positions, 4);
        // The left half of the real-time lightmap UV square.
        const float uvs[8] = {0, 0, 0.5f, 0, 0.5f, 1, 0, 1};
        // The count is of vertices, so the eight floats are four pairs matched by index with the
        // positions: (1, 0, 0) gets (0.5, 0).
        mesh->SetUV(2, uvs, 4);
        const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0));
        renderer = static_cast<MeshRenderer*>(Object::Produce(ClassID(23), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(renderer, nullptr);
        renderer->SetSharedMesh(mesh);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
    }
    void TearDown() override
    {
        // Users go before what they use: the renderer refers to the mesh and the material, the
        // material to the shader.
        for (Object* object : {static_cast<Object*>(renderer), static_cast<Object*>(mesh),
                               static_cast<Object*>(material), static_cast<Object*>(shader)})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        // Done before the pool lets its buffers go, so that none of them is still the active
        // target then.
        RenderTexture::SetActive(nullptr);
        if (GetTempBufferPool() != nullptr)
            GetTempBufferPool()->ReleaseAll();
        if (ownPool)
            DestroyTempBufferPool();
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        // The meta pass made the default material (its fallback); it is
        // destroyed before the class forgets it.
        if (device != nullptr)
            Object::DestroySingleObject(Material::GetDefaultMaterial());
        Material::CleanupClass();
        DeviceDrawTest::TearDown();
    }

    Shader* shader = nullptr;
    Material* material = nullptr;
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = nullptr;
    bool ownPool = false;
};

TEST_F(MetaPassGLESTest, TheLeftHalfAlbedoIsDilatedOneColumnAndReduced)
{
    if (device == nullptr)
        GTEST_SKIP() << "no OpenGL ES device";
    dynamic_array<GIRendererRecord> records(kMemTempAlloc);
    GIRendererRecord record;
    record.instanceID = renderer->GetInstanceID();
    records.push_back(record);
    // The fill value, 205, is more than 1 away from every expected channel, so a texel that the
    // pass leaves unwritten fails the test.
    std::vector<uint8_t> out(8 * 8 * 4, 0xCD);
    ASSERT_TRUE(RenderGIAlbedo(16, 16, records, out.data(), 1, 1, kGIMetaAlbedo, true, nullptr));
    struct ColumnCase
    {
        int32_t first, last;
        int r, g, b, a;
    };
    // At 16 columns the quad fills 0 to 7 and the dilation adds column 8. Halving makes columns 0
    // to 3 from filled pairs, column 4 from the filled 8 and the empty 9, and columns 5 to 7 from
    // empty pairs. Red is 0.25 * 255 = 63.75, so 64, and its mean with an empty texel is 32; alpha
    // drops from 255 to 127 in the same way. The tolerance of 1 absorbs the rounding.
    for (const ColumnCase& c : {ColumnCase{0, 3, 64, 128, 191, 255}, ColumnCase{4, 4, 32, 64, 95, 127},
                                ColumnCase{5, 7, 0, 0, 0, 0}})
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = c.first; x <= c.last; ++x)
            {
                const uint8_t* t = &out[(size_t(y) * 8 + size_t(x)) * 4];
                EXPECT_NEAR(t[0], c.r, 1) << x << ", " << y;
                EXPECT_NEAR(t[1], c.g, 1) << x << ", " << y;
                EXPECT_NEAR(t[2], c.b, 1) << x << ", " << y;
                EXPECT_NEAR(t[3], c.a, 1) << x << ", " << y;
            }
}
} // namespace
