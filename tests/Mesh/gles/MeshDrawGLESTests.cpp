// List, strip and quad submeshes drawn through DrawMeshRaw on the OpenGL ES
// device read back the same pixels as the same shape as a triangle list;
// meshes uploaded before a lost context draw their own geometry after it.

#include <gtest/gtest.h>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/GfxDevice/opengles/support/TestShellGLES.h"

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
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        DeviceDrawTest::TearDown();
    }

    // A quad over the columns x0..x1 of clip space, awakened (uploaded).
    Mesh* Quad(float x0, float x1, bool readable = true)
    {
        const Vector3f positions[4] = {{x0, -1, 0}, {x1, -1, 0}, {x1, 1, 0}, {x0, 1, 0}};
        const float uvs[8] = {};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetVertices(positions, 4);
        mesh->SetUVs(0, uvs, 2, 4);
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kSubMeshTriangles, Mesh::kIndices16Bit));
        mesh->SetIsReadable(readable);
        mesh->AwakeFromLoad(0);
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // The mesh drawn white over black into an 8x8 target, read back; the
    // target, program and texture are released again (a lost context must
    // find none of the test's own GL objects).
    std::vector<uint8_t> DrawAlone(Mesh& mesh)
    {
        RenderInto(8, 8, kBackground);
        device->SetViewMatrix(Identity());
        device->SetProjectionMatrix(Identity());
        device->SetWorldMatrix(Identity());
        UseProgram(kTexturedProgramText);
        GfxTextureBinding binding;
        binding.texture = Texture2D(kTexFormatRGBA32, 1, 1, {255, 255, 255, 255});
        device->SetTextures(kShaderFragment, 1, &binding);
        DrawMeshRaw(*programs.back()->output.channelAssigns, mesh, 0);
        const std::vector<uint8_t> pixels = ReadBack();
        GpuProgram* none[kShaderTypeCount] = {};
        const GpuProgramParameters* noParameters[kShaderTypeCount] = {};
        const uint8_t* noValues[kShaderTypeCount] = {};
        device->SetShadersThreadable(none, noParameters, noValues);
        for (TestProgramGLES* program : programs)
            delete program;
        programs.clear();
        for (TextureID texture : textures)
            device->DeleteTexture(texture);
        textures.clear();
        device->DestroyRenderSurface(target);
        device->DeleteTexture(targetTexture);
        target = RenderSurfaceHandle();
        return pixels;
    }

    Mesh* m_Mesh = nullptr;
    std::vector<Mesh*> m_Meshes;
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

// After the context is lost and made anew, a mesh made before draws its own
// quad although a mesh made after took the same buffer names; one whose
// geometry was dropped after loading (and has no file) draws nothing rather
// than another mesh's vertices.
TEST_F(MeshDrawGLESTest, MeshesUploadedBeforeALostContextDrawTheirOwnGeometryAfterIt)
{
    Mesh* left = Quad(-1.0f, 0.0f);
    Mesh* dropped = Quad(-1.0f, 0.0f, false);
    const std::vector<uint8_t> before = DrawAlone(*left);
    ASSERT_EQ(before[(4 * 8 + 1) * 4], 255);
    ASSERT_EQ(before[(4 * 8 + 6) * 4], 0);
    ASSERT_EQ(MaxDifference(DrawAlone(*dropped), before), 0);

    ASSERT_TRUE(ReplaceTestShellContextGLES());
    ASSERT_TRUE(device->HandleInvalidState());
    Mesh* right = Quad(0.0f, 1.0f);  // the new context's first buffer names

    EXPECT_EQ(MaxDifference(DrawAlone(*left), before), 0) << "the mesh drew another mesh's vertices";
    const std::vector<uint8_t> rightPixels = DrawAlone(*right);
    EXPECT_EQ(rightPixels[(4 * 8 + 6) * 4], 255);
    EXPECT_EQ(rightPixels[(4 * 8 + 1) * 4], 0);
    const std::vector<uint8_t> nothing = DrawAlone(*dropped);
    for (size_t i = 0; i < nothing.size(); i += 4)
        ASSERT_EQ(nothing[i], 0) << "pixel " << i / 4;
    EXPECT_EQ(Api().glGetError(), GLenum(GL_NO_ERROR));
}
