// Writes the seeds of fuzz_texture_read into <corpus>/fuzz_texture_read/:
// small textures of several formats, mip chains, a cube map and a volume,
// each as the engine writes it, behind the selector byte of each read
// (plain, byte-swapped input taken as it is, versioned) and of restricted
// non-power-of-two support; and those of fuzz_sprite_read into
// <corpus>/fuzz_sprite_read/: sprites with meshes, trimming, borders and
// each packing rotation, behind the selector byte of each read, of the live
// texture and of a held mesh; and those of fuzz_camera_read into
// <corpus>/fuzz_camera_read/: a camera, graphics settings and a GUI texture
// away from their defaults, behind the selector byte of each read; and those of
// fuzz_sprite_renderer into <corpus>/fuzz_sprite_renderer/: a tinted,
// flipped renderer behind the selector byte of each read and sprite and the
// pass's channel mask.
//   texture_fuzz_seeds fuzz/corpus

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GraphicsSettings/GraphicsSettings.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "tools/DataBuilder/DataBuilderEngine.h"

namespace
{
// Serializes the object through its virtual transfer into a block-based writer, then joins the
// blocks into one contiguous vector.
std::vector<uint8_t> Write(Object& object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    object.VirtualRedirectTransfer(transfer);
    // Finishes the stream before its length is asked for; the vector is sized from that length.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // Steps by whole blocks and clips the last copy to what is left. With one and a half blocks of
    // data, the first pass copies kCacheSize bytes and the second only half of that. An empty
    // stream copies nothing.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

// Lays out the selector, an optional second byte, then the object's bytes. Second is an int32_t so
// that -1 can mean "no byte" while 0 to 255 all stay usable. It returns false if the file can't be
// opened, a write is short or the close fails, and the folder must already exist.
bool WriteSeed(const std::string& path, uint8_t selector, const std::vector<uint8_t>& bytes, int32_t second = -1)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const uint8_t secondByte = uint8_t(second);
    // The && chain keeps the bytes in order and stops at the first short write.
    const bool written = std::fwrite(&selector, 1, 1, file) == 1 &&
                         (second < 0 || std::fwrite(&secondByte, 1, 1, file) == 1) &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Creates an object through the engine's factory under T's own class ID, which is what makes the
// cast valid. The caller must free it with Object::DestroySingleObject.
template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject,
                                           kCreateObjectDefault));
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: texture_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    InitializeDataBuilderEngine();
    struct Seed
    {
        const char* name;
        int32_t width, height, format;
        bool mips;
    };
    // Sizes are chosen for their edges. ETC works in 4x4 blocks, so 6x6 is stored as 2x2 blocks,
    // 32 bytes. The 8x8 DXT1 chain goes down to 1x1, and its levels below 4x4 still take a whole
    // block each.
    const Seed plain[] = {{"rgba32_mips", 8, 8, kTexFormatRGBA32, true},    {"alpha8_npot", 6, 3, kTexFormatAlpha8, false},
                          {"rgb565_mips", 4, 2, kTexFormatRGB565, true},    {"argbfloat", 2, 2, kTexFormatARGBFloat, false},
                          {"etc_6x6", 6, 6, kTexFormatETC_RGB4, false},     {"dxt1_mips", 8, 8, kTexFormatDXT1, true}};
    const std::string folder = std::string(argv[1]) + "/fuzz_texture_read/";
    // Each failed write adds one and the run goes on, so one bad path doesn't keep the other seeds
    // from being written.
    int failures = 0;
    for (const Seed& seed : plain)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->InitTexture(seed.width, seed.height, seed.format, seed.mips ? kTextureCreateMipMap : 0, 1, -1, 0);
        const std::vector<uint8_t> bytes = Write(*texture);
        // The three files hold the same texture bytes and differ only in the selector: 0x10
        // restricts non-power-of-two support and 0x04 asks for the swapped read.
        failures += !WriteSeed(folder + seed.name, 0x00, bytes);
        failures += !WriteSeed(folder + seed.name + "_restricted", 0x10, bytes);
        failures += !WriteSeed(folder + seed.name + "_swapped", 0x04, bytes);
        Object::DestroySingleObject(texture);
    }
    Cubemap* cube = Make<Cubemap>();
    // Six images, one for each face, where the 2D textures above pass 1.
    cube->InitTexture(4, 4, kTexFormatRGBA32, kTextureCreateMipMap, 6, -1, 0);
    failures += !WriteSeed(folder + "cube_mips", 0x01, Write(*cube));
    Object::DestroySingleObject(cube);
    Texture3D* volume = Make<Texture3D>();
    volume->InitTexture(4, 2, 2, kTexFormatRGBA32, true);
    failures += !WriteSeed(folder + "volume_mips", 0x02, Write(*volume));
    Object::DestroySingleObject(volume);

    const std::string sprites = std::string(argv[1]) + "/fuzz_sprite_read/";
    // Runs from 0 to 4 inclusive, with five selectors for each rotation, so 25 sprite files in
    // all.
    for (uint32_t rotation = 0; rotation <= 4; ++rotation)
    {
        Sprite* sprite = Make<Sprite>();
        sprite->SetName("seed");
        sprite->SetRect(Rectf(0, 0, 40, 20));
        sprite->SetOffset(Vector2f(2.0f, -1.0f));
        sprite->SetBorder(Vector4f(3, 4, 5, 6));
        SpriteRenderData& data = sprite->GetRenderData();
        // The trimmed area is 30x16 inside the 40x20 rectangle. With the offset (4, 2), that
        // leaves 6 units free on the right and 2 on the far vertical side.
        data.textureRect = Rectf(10, 20, 30, 16);
        data.textureRectOffset = Vector2f(4, 2);
        data.uvTransform = Vector4f(1.0f, 30.0f, 2.0f, 28.0f);
        data.SetPackingRotation(rotation);
        // A reference into the sprite's own render data, so the vertices and indices added below
        // are part of what Write stores.
        SharedSpriteRenderData& mesh = *data.GetSharedData();
        // The corners span 30 by 16 around the origin, the same size as textureRect, so the two
        // should change together.
        const float corners[4][2] = {{-15, -8}, {15, -8}, {15, 8}, {-15, 8}};
        for (const auto& corner : corners)
        {
            // The braces zero the members that aren't set here, so the seed's bytes don't depend
            // on what was in memory.
            SpriteVertex vertex{};
            vertex.pos = Vector3f(corner[0], corner[1], 0.0f);
            mesh.vertices.push_back(vertex);
        }
        // Two triangles that share the diagonal from corner 0 to corner 2 and wind the same way.
        // Every index must stay below the four vertices added above.
        mesh.indices = {0, 1, 2, 2, 3, 0};
        const std::vector<uint8_t> bytes = Write(*sprite);
        const std::string name = "rotation" + std::to_string(rotation);
        // Bit 2 asks for the live texture and bit 3 for the held mesh, so 0x0C sets both. The low
        // two bits choose the read: 0 plain, 1 swapped, 2 versioned. The unresolved seed sets no
        // bits, so it goes without the live texture.
        failures += !WriteSeed(sprites + name, 0x04, bytes);
        failures += !WriteSeed(sprites + name + "_held", 0x0C, bytes);
        failures += !WriteSeed(sprites + name + "_swapped", 0x05, bytes);
        failures += !WriteSeed(sprites + name + "_versioned", 0x06, bytes);
        failures += !WriteSeed(sprites + name + "_unresolved", 0x00, bytes);
        Object::DestroySingleObject(sprite);
    }
    const std::string cameras = std::string(argv[1]) + "/fuzz_camera_read/";
    Camera* camera = Make<Camera>();
    camera->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.5f, 0.5f));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(3.0f);
    // The mask 0x0F keeps layers 0 to 3 and drops the rest.
    camera->SetCullingMask(0x0Fu);
    camera->SetRenderingPath(kRenderPathDeferred);
    const std::vector<uint8_t> cameraBytes = Write(*camera);
    // The three kinds of object in this folder share one target, so the selector also names the
    // class: 0x00 for the camera, 0x04 for the settings and 0x08 for the GUI texture, plus the
    // read in the low two bits. A versioned GUI texture is therefore 0x08 + 2 = 0x0A.
    failures += !WriteSeed(cameras + "camera", 0x00, cameraBytes);
    failures += !WriteSeed(cameras + "camera_swapped", 0x01, cameraBytes);
    failures += !WriteSeed(cameras + "camera_versioned", 0x02, cameraBytes);
    Object::DestroySingleObject(camera);
    GraphicsSettings* settings = Make<GraphicsSettings>();
    settings->GetBuiltinShaderSettingsForWriting(GraphicsSettings::kDeferredReflections).m_Mode = 0;
    settings->GetAlwaysIncludedShaders().push_back(PPtr<Shader>::FromInstanceID(2));
    settings->GetPreloadedShaders().push_back(ShaderVariantCollectionReference{4});
    settings->SetUseScreenSpaceShadows(true);
    const std::vector<uint8_t> settingsBytes = Write(*settings);
    failures += !WriteSeed(cameras + "settings", 0x04, settingsBytes);
    failures += !WriteSeed(cameras + "settings_swapped", 0x05, settingsBytes);
    failures += !WriteSeed(cameras + "settings_versioned", 0x06, settingsBytes);
    Object::DestroySingleObject(settings);
    GUITexture* guiTexture = Make<GUITexture>();
    guiTexture->SetPixelInset(Rectf(-4.0f, 3.0f, 20.0f, 10.0f));
    guiTexture->SetBorders(2, 3, 4, 5);
    guiTexture->SetColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
    const std::vector<uint8_t> guiTextureBytes = Write(*guiTexture);
    failures += !WriteSeed(cameras + "gui_texture", 0x08, guiTextureBytes);
    failures += !WriteSeed(cameras + "gui_texture_swapped", 0x09, guiTextureBytes);
    failures += !WriteSeed(cameras + "gui_texture_versioned", 0x0A, guiTextureBytes);
    Object::DestroySingleObject(guiTexture);

    // Selector: read (bits 0-1), live quad sprite (bit 2), live sprite
    // without indices (bit 3); then the pass's channel mask.
    const std::string spriteRenderers = std::string(argv[1]) + "/fuzz_sprite_renderer/";
    // No sprite is assigned, so the stored reference keeps its initial value. The selector decides
    // whether a live sprite is used with it.
    SpriteRenderer* spriteRenderer = Make<SpriteRenderer>();
    spriteRenderer->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 0.75f));
    spriteRenderer->SetFlipX(true);
    const std::vector<uint8_t> rendererBytes = Write(*spriteRenderer);
    // The last argument is the channel mask, written between the selector and the object's bytes.
    // 0x09 sets bits 0 and 3, 0x0B adds bit 1, and 0x8B adds bit 7 as well.
    failures += !WriteSeed(spriteRenderers + "quad", 0x04, rendererBytes, 0x09);
    failures += !WriteSeed(spriteRenderers + "quad_tangents", 0x04, rendererBytes, 0x8B);
    failures += !WriteSeed(spriteRenderers + "quad_swapped", 0x05, rendererBytes, 0x09);
    failures += !WriteSeed(spriteRenderers + "quad_versioned", 0x06, rendererBytes, 0x0B);
    failures += !WriteSeed(spriteRenderers + "unindexed", 0x08, rendererBytes, 0x09);
    // With bits 2 and 3 both clear, neither live sprite is selected, which leaves the reference as
    // it was stored.
    failures += !WriteSeed(spriteRenderers + "stored_reference", 0x00, rendererBytes, 0x09);
    Object::DestroySingleObject(spriteRenderer);

    // Has to come last, after the objects made above have been destroyed, since destroying them
    // needs the engine running.
    CleanupDataBuilderEngine();
    return failures == 0 ? 0 : 1;
}
