// Cameras rendering quads through the forward loop on the OpenGL ES device
// (Mesa) into a 64 x 32 render texture, read back in gamma space (the
// target is RGBA8): viewport halves, transparent blending order, and
// batched against unbatched frames.
#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/Support/ObjectCleanup.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// A unit quad in its xy plane (corners at +-0.5), drawn with its world
// matrix; batches draw every instance with its own matrix.
class QuadRenderer : public BaseRenderer
{
public:
    // Keeps plain pointers to the device, the buffers and the declaration and owns none of them,
    // so they must outlive the quad. The batches flag is what CanBatch later reports.
    QuadRenderer(GfxDevice& device, VertexBuffer* vertices, IndexBuffer* indices, VertexDeclaration* declaration,
                 Material* material, bool batches)
        : BaseRenderer(0), m_Device(&device), m_Vertices(vertices), m_Indices(indices), m_Declaration(declaration),
          m_Material(material), m_Batches(batches)
    {
    }
    // Sets no world matrix itself, so the caller must have set it on the device first. The
    // material index is ignored because there is just one material.
    void Render(int32_t, const VertexChannelBindings& bindings) override { Draw(bindings); }
    bool CanBatch() const override { return m_Batches; }
    void RenderMultiple(const BatchDrawDescriptor& batch, const VertexChannelBindings& bindings) override
    {
        // Counts calls and not instances: six quads handed over in one batch add 1, which lets a
        // test tell batched drawing from single draws.
        ++multiDraws;
        for (int32_t i = 0; i < batch.count; ++i)
        {
            // The matrix has to be set before each draw, since Draw passes none; without this the
            // instances would all land on the same spot.
            m_Device->SetWorldMatrixAndType(batch.instances[i].worldMatrix, int32_t(batch.instances[i].transformType));
            Draw(bindings);
        }
    }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return m_Material; }
    // Nothing to refresh here, as AddVisible writes the matrix and bounds straight into the
    // visible entry.
    void UpdateTransformInfo() override {}

    int32_t multiDraws = 0;

private:
    void Draw(const VertexChannelBindings& bindings)
    {
        VertexStreamSource stream;
        stream.buffer = m_Vertices;
        // Three 4-byte floats and four colour bytes make 16, the size of the Vertex struct that
        // SetUp uploads.
        stream.stride = 16;
        DrawBuffersRange range;
        // Two triangles of three indices each, over the four shared corners.
        range.indexCount = 6;
        range.vertexCount = 4;
        m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, bindings);
    }

    GfxDevice* m_Device;
    VertexBuffer* m_Vertices;
    IndexBuffer* m_Indices;
    VertexDeclaration* m_Declaration;
    PPtr<Material> m_Material;
    bool m_Batches;
};

class ForwardRenderGLESTest : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        // Without a device the fields below stay null or empty, which is why TearDown tests the
        // pointers it destroys.
        if (device == nullptr)
            return;
        // The device's GLSL programs, made by the shader layer.
        InstallGfxDeviceGLES();
        InstallShaderServices();
        shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                          "Internal-Colored.shader");
        ASSERT_NE(nullptr, shader);
        // The device clears part of a target with the clear shader's quad.
        clearShader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                               "Internal-Clear.shader");
        ASSERT_NE(nullptr, clearShader);
        shader->ParseIfNeeded();
        clearShader->ParseIfNeeded();
        // Registered through a static setter, so the setting would outlast the fixture; TearDown
        // resets it before destroying this shader.
        Shader::SetClearShader(clearShader);
        // Position and a white vertex colour (the shader multiplies it by
        // the material's colour): 16 bytes a vertex.
        struct Vertex
        {
            float x, y, z;
            // Sits at byte 12, right after the position. The colour channel in the layout below
            // and the stride in QuadRenderer::Draw depend on this order and size.
            uint8_t rgba[4];
        };
        const Vertex corners[4] = {{-0.5f, -0.5f, 0.0f, {255, 255, 255, 255}},
                                   {0.5f, -0.5f, 0.0f, {255, 255, 255, 255}},
                                   {0.5f, 0.5f, 0.0f, {255, 255, 255, 255}},
                                   {-0.5f, 0.5f, 0.0f, {255, 255, 255, 255}}};
        quadVertices = device->CreateVertexBuffer();
        buffers.push_back(quadVertices);
        device->UpdateBuffer(quadVertices, kGfxBufferUsageStatic, 0, sizeof(corners), corners, 0);
        // The corners run round the quad from the lower left, so 0, 1, 2 is the lower right half
        // and 0, 2, 3 the upper left one, sharing a diagonal.
        quadIndices = Indices({0, 1, 2, 0, 2, 3});
        ChannelLayoutKey layout = {};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
        declaration = device->GetVertexDeclaration(layout);

        texture = static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject,
                                                              kCreateObjectDefault));
        // The size has to be known before Create makes the surfaces.
        texture->SetWidth(64);
        texture->SetHeight(32);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        ASSERT_TRUE(texture->Create());
        // Pixel takes targetWidth as the row length, so these two must stay equal to the texture's
        // size.
        targetWidth = 64;
        targetHeight = 32;
    }
    void TearDown() override
    {
        // Users go before what they use: quads and cameras first, then materials and the texture,
        // and the shaders after them.
        quads.clear();
        for (GameObject* go : cameras)
            DestroyHierarchy(go);
        for (Material* material : materials)
            Object::DestroySingleObject(material);
        if (texture != nullptr)
        {
            // A test can leave the texture as the active target, so it is unset before the texture
            // is destroyed.
            RenderTexture::SetActive(nullptr);
            Object::DestroySingleObject(texture);
        }
        if (shader != nullptr)
            Object::DestroySingleObject(shader);
        Shader::SetClearShader(nullptr);
        if (clearShader != nullptr)
            Object::DestroySingleObject(clearShader);
        Material::CleanupClass();
        DeviceDrawTest::TearDown();
    }

    // An orthographic camera (size 1) at the origin looking down +z into
    // the texture, over the normalised rectangle, clearing to the colour.
    Camera* MakeCamera(const Rectf& rect, const ColorRGBAf& background)
    {
        // The null ends the variable list of component names.
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        cameras.push_back(go);
        Camera* camera = go->QueryComponent<Camera>();
        camera->SetTargetTexture(texture);
        camera->SetNormalizedViewportRect(rect);
        camera->SetOrthographic(true);
        // This is half the view's height in world units: 2 units over 32 pixels, so one unit is 16
        // pixels. A viewport over the full 64 pixels then shows x from -2 to 2.
        camera->SetOrthographicSize(1.0f);
        // The tests place quads at depths 2, 5 and 8, which must stay between the two planes.
        camera->SetNear(0.1f);
        camera->SetFar(100.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(background);
        return camera;
    }
    // Internal-Colored in the colour, both faces drawn; transparent ones
    // write no depth.
    Material* MakeMaterial(const ColorRGBAf& color, int32_t queue = -1)
    {
        Material* material = Material::CreateFromShader(shader, 0);
        material->SetColor(InternShaderPropertyName("_Color"), color);
        material->SetFloat(InternShaderPropertyName("_Cull"), 0.0f);
        // Queue 3000 takes this branch; the default of -1 does not, so opaque materials keep the
        // shader's own depth writing.
        if (queue > 2500)
            material->SetFloat(InternShaderPropertyName("_ZWrite"), 0.0f);
        material->SetCustomRenderQueue(queue);
        materials.push_back(material);
        return material;
    }
    // The reference stays valid while more quads are added, because the vector holds pointers and
    // not the quads themselves. Clearing quads ends it.
    QuadRenderer& MakeQuad(Material* material, bool batches = true)
    {
        quads.push_back(std::make_unique<QuadRenderer>(*device, quadVertices, quadIndices, declaration, material,
                                                       batches));
        return *quads.back();
    }
    // The quad at the centre with the side length.
    static void AddVisible(CullingOutput& output, QuadRenderer& quad, const Vector3f& centre, float side)
    {
        // The new entry holds no usable values until the assignment below gives its fields their
        // defaults.
        VisibleRenderer& visible = output.visibleRenderers.push_back_uninitialized();
        visible = VisibleRenderer{};
        visible.transformInfo.worldMatrix.SetScale(Vector3f(side, side, 1.0f));
        visible.transformInfo.worldMatrix.SetPosition(centre);
        // The second vector is half the size: side 0.4 reaches 0.2 either way in x and y. The
        // small depth keeps the flat quad's box from having zero thickness.
        visible.transformInfo.worldAABB = AABB(centre, Vector3f(side * 0.5f, side * 0.5f, 0.01f));
        // Only the address is stored, so the quad must live until the output has been rendered.
        visible.renderer = &quad;
    }
    static void PrepareOutput(CullingOutput& output)
    {
        // The tests list the visible renderers by hand, so the output is marked as culled without
        // a culling pass.
        output.culled = true;
        output.renderingPath = kRenderPathForward;
    }
    // The pixel (x, y), y from the bottom.
    std::vector<uint8_t> Pixel(const std::vector<uint8_t>& pixels, int32_t x, int32_t y) const
    {
        // Four bytes a pixel, row after row: with a width of 64, pixel (16, 16) starts at (16 x 64
        // + 16) x 4 = 4160. Nothing checks the range, so x and y must lie inside the target.
        const size_t at = (size_t(y) * size_t(targetWidth) + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }
    static void ExpectNear(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, int32_t tolerance,
                           const char* what)
    {
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(int32_t(expected[c]), int32_t(actual[c]), tolerance) << what << " channel " << c;
    }

    Shader* shader = nullptr;
    Shader* clearShader = nullptr;
    RenderTexture* texture = nullptr;
    VertexBuffer* quadVertices = nullptr;
    IndexBuffer* quadIndices = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::vector<GameObject*> cameras;
    std::vector<Material*> materials;
    // Owned here, while visible entries point at these quads without owning them.
    std::vector<std::unique_ptr<QuadRenderer>> quads;
};
}

TEST_F(ForwardRenderGLESTest, TwoCamerasOnViewportHalvesClearAndDrawTheirHalves)
{
    Camera* left = MakeCamera(Rectf(0.0f, 0.0f, 0.5f, 1.0f), ColorRGBAf(0, 0, 1, 1));
    Camera* right = MakeCamera(Rectf(0.5f, 0.0f, 0.5f, 1.0f), ColorRGBAf(0, 1, 0, 1));
    QuadRenderer& red = MakeQuad(MakeMaterial(ColorRGBAf(1, 0, 0, 1)));
    QuadRenderer& white = MakeQuad(MakeMaterial(ColorRGBAf(1, 1, 1, 1)));
    // Each camera sees the world's [-1, 1] square over its 32 x 32 pixels; a
    // quad of side 1 at the centre covers pixels 8 to 23.
    CullingOutput leftOutput, rightOutput;
    PrepareOutput(leftOutput);
    PrepareOutput(rightOutput);
    AddVisible(leftOutput, red, Vector3f(0, 0, 5), 1.0f);
    AddVisible(rightOutput, white, Vector3f(0, 0, 5), 1.0f);
    left->Render(leftOutput, 2);
    // Both cameras share one texture, so the second clear must keep to its own half; if it covered
    // the whole target, the left samples would turn green.
    right->Render(rightOutput, 2);

    const std::vector<uint8_t> pixels = ReadBack();
    ExpectNear({0, 0, 255, 255}, Pixel(pixels, 2, 2), 1, "left corner");
    ExpectNear({255, 0, 0, 255}, Pixel(pixels, 16, 16), 1, "left centre");
    ExpectNear({0, 0, 255, 255}, Pixel(pixels, 30, 30), 1, "left edge");
    // The right half starts at pixel 32, so 34, 48 and 62 are its local columns 2, 16 and 30:
    // outside, inside and outside the quad.
    ExpectNear({0, 255, 0, 255}, Pixel(pixels, 34, 2), 1, "right corner");
    ExpectNear({255, 255, 255, 255}, Pixel(pixels, 48, 16), 1, "right centre");
    ExpectNear({0, 255, 0, 255}, Pixel(pixels, 62, 30), 1, "right edge");
}

TEST_F(ForwardRenderGLESTest, TransparentQuadsBlendBackToFront)
{
    Camera* camera = MakeCamera(Rectf(0.0f, 0.0f, 1.0f, 1.0f), ColorRGBAf(0, 0, 0, 1));
    // Both materials use the same queue, so the queue cannot decide the order and distance has to.
    QuadRenderer& nearGreen = MakeQuad(MakeMaterial(ColorRGBAf(0, 1, 0, 0.5f), 3000));
    QuadRenderer& farRed = MakeQuad(MakeMaterial(ColorRGBAf(1, 0, 0, 0.5f), 3000));
    CullingOutput output;
    PrepareOutput(output);
    // Listed near first: the order must come from the sort.
    AddVisible(output, nearGreen, Vector3f(0, 0, 2), 1.0f);
    AddVisible(output, farRed, Vector3f(0, 0, 8), 1.0f);
    // Drawn in the listed order, red would blend over green and give about (128, 64, 0), so the
    // colour alone reveals a wrong sort.
    camera->Render(output, 2);
    // Red over black, then green over that: (0.25, 0.5, 0); alpha blends
    // the same way: 0.5 x 0.5 + 0.75 x 0.5.
    ExpectNear({64, 128, 0, 159}, Pixel(ReadBack(), 32, 16), 2, "blend");
}

TEST_F(ForwardRenderGLESTest, BatchedAndUnbatchedFramesMatchPixelForPixel)
{
    Camera* camera = MakeCamera(Rectf(0.0f, 0.0f, 1.0f, 1.0f), ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    Material* material = MakeMaterial(ColorRGBAf(1, 0.5f, 0, 1));
    std::vector<std::vector<uint8_t>> frames;
    // Index 0 collects the batched pass and index 1 the unbatched one.
    int32_t multiDraws[2] = {};
    for (bool batches : {true, false})
    {
        // This destroys the previous pass's quads along with their counters, so the counts are
        // added up before the next pass begins.
        quads.clear();
        CullingOutput output;
        PrepareOutput(output);
        // The centres run from x = -1.6 to 1.4 in steps of 0.6. With side 0.4 that leaves gaps of
        // 0.2, so no quads overlap and the drawing order cannot change the picture.
        for (int32_t i = 0; i < 6; ++i)
            AddVisible(output, MakeQuad(material, batches), Vector3f(-1.6f + 0.6f * float(i), 0.3f * float(i % 2), 5),
                       0.4f);
        camera->Render(output, 2);
        frames.push_back(ReadBack());
        // One quad receives the call for a whole batch; summing over them all avoids depending on
        // which one it is.
        for (const std::unique_ptr<QuadRenderer>& quad : quads)
            multiDraws[batches ? 0 : 1] += quad->multiDraws;
    }
    EXPECT_EQ(1, multiDraws[0]);
    EXPECT_EQ(0, multiDraws[1]);
    EXPECT_EQ(0, MaxDifference(frames[0], frames[1]));
    // The first quad spans x from -1.8 to -1.4, which is about pixels 3 to 9, and its centre lies
    // at half height, so (6, 16) is well inside.
    ExpectNear({255, 128, 0, 255}, Pixel(frames[0], 6, 16), 1, "first quad");
    // The background times 255 gives 51, 102 and 153. The last quad ends at x = 1.6, well left of
    // column 63.
    ExpectNear({51, 102, 153, 255}, Pixel(frames[0], 63, 0), 1, "background");
}
