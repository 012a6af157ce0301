// List, strip and quad submeshes drawn through DrawMeshRaw on the OpenGL ES
// device read back the same pixels as the same shape as a triangle list.

#include <gtest/gtest.h>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"

namespace
{
const ColorRGBAf kBackground(0, 0, 0, 1);

Matrix4x4f Identity()
{
    return Matrix4x4f::identity();
}

class MeshDrawGLESTest : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
    }
    void TearDown() override
    {
        if (m_Mesh != nullptr)
            Object::DestroySingleObject(m_Mesh);  // its buffers go while the device exists
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        DeviceDrawTest::TearDown();
    }
    Mesh* m_Mesh = nullptr;
};

TEST_F(MeshDrawGLESTest, StripAndQuadSubMeshesDrawAsTheirTriangleLists)
{
    // Two quads side by side, the right one lower at its right edge.
    const Vector3f positions[6] = {{-1, -1, 0}, {0, -1, 0}, {1, -0.5f, 0}, {-1, 0.5f, 0}, {0, 1, 0}, {1, 1, 0}};
    const float uvs[12] = {};
    const uint16_t list[12] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    const uint16_t strip[6] = {3, 0, 4, 1, 5, 2};
    const uint16_t quads[8] = {0, 1, 4, 3, 1, 2, 5, 4};
    m_Mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    m_Mesh->Reset();
    m_Mesh->SetVertices(positions, 6);
    m_Mesh->SetUVs(0, uvs, 2, 6);
    m_Mesh->SetSubMeshCount(3, false);
    ASSERT_TRUE(m_Mesh->SetIndices(list, 12, 0, kSubMeshTriangles, Mesh::kIndices16Bit));
    ASSERT_TRUE(m_Mesh->SetIndices(strip, 6, 1, kSubMeshTriangleStrip, Mesh::kIndices16Bit));
    ASSERT_TRUE(m_Mesh->SetIndices(quads, 8, 2, kSubMeshQuads, Mesh::kIndices16Bit));
    m_Mesh->AwakeFromLoad(0);

    RenderInto(8, 8, kBackground);
    device->SetViewMatrix(Identity());
    device->SetProjectionMatrix(Identity());
    device->SetWorldMatrix(Identity());
    UseProgram(kTexturedProgramText);
    GfxTextureBinding binding;
    binding.texture = Texture2D(kTexFormatRGBA32, 1, 1, {255, 255, 255, 255});
    device->SetTextures(kShaderFragment, 1, &binding);
    std::vector<uint8_t> drawn[3];
    for (int32_t subMesh = 0; subMesh < 3; ++subMesh)
    {
        device->Clear(1, kBackground, 1.0f, 0);
        DrawMeshRaw(*programs.back()->output.channelAssigns, *m_Mesh, subMesh);
        drawn[subMesh] = ReadBack();
    }
    // The list covers the left quad and leaves the corner below the right
    // quad's lower edge.
    EXPECT_EQ(drawn[0][(1 * 8 + 1) * 4], 255);
    EXPECT_EQ(drawn[0][(0 * 8 + 7) * 4], 0);
    EXPECT_EQ(MaxDifference(drawn[1], drawn[0]), 0) << "strip";
    EXPECT_EQ(MaxDifference(drawn[2], drawn[0]), 0) << "quads";
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}
}
