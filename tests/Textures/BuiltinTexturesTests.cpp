// The built-in textures on the recording device: what is made, the pixels
// of the generated ones, the defaults per dimension and the device's
// built-in records.

#include "TextureTestSupport.h"

#include <cmath>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Textures/BuiltinTextures.h"

namespace
{
// Makes the built-in textures on a recording device and checks them from three sides: the device's
// parameter records, the default IDs per dimension, and the pixels kept on the CPU. A test changes
// the graphics capabilities first and calls CreateBuiltinTextures afterwards, because formats and
// fallbacks are chosen during creation. Textures without a getter used here are found by name
// among the live objects. The textures are shared by the whole process, so the fixture destroys
// them after each test and the next one starts afresh.
class BuiltinTexturesTest : public TextureDeviceTest
{
protected:
    // A derived destructor runs before its base's, so the textures go while the base fixture is
    // still whole.
    ~BuiltinTexturesTest() override { DestroyBuiltinTextures(); }

    // Compares as std::string, by content, and returns the first match. A name that no live
    // texture bears gives null, and the callers use the result at once, so they must create the
    // textures first.
    static Texture2D* Find2D(const char* name)
    {
        std::vector<Object*> textures;
        Object::FindAllDerivedObjects(kClassTexture2D, textures, false);
        for (Object* object : textures)
            if (static_cast<Texture2D*>(object)->GetName() == std::string(name))
                return static_cast<Texture2D*>(object);
        return nullptr;
    }
    // Points into the texture's own CPU copy: it needs a texture that kept its data and is valid
    // only as long as that data.
    static const uint8_t* Pixels(const Texture2D& texture) { return texture.GetTextureData()->GetData().data(); }
};

TEST_F(BuiltinTexturesTest, CreatedOnceWithTheirDefaultsAndDeviceRecords)
{
    CreateBuiltinTextures();
    const size_t uploads = Logged("Upload").size();
    EXPECT_EQ(16u, uploads);
    // The log is not cleared in between, so an unchanged upload count proves that the second call
    // made nothing.
    CreateBuiltinTextures();
    EXPECT_EQ(uploads, Logged("Upload").size());

    Texture2D* white = GetBuiltinWhiteTexture();
    ASSERT_NE(nullptr, white);
    EXPECT_EQ(61, white->GetHideFlags());
    EXPECT_EQ(1, white->GetStoredColorSpace());
    const BuiltinParamValues& values = device.GetBuiltinParamValues();
    EXPECT_EQ(white->GetTextureID(), values.GetTextureParam(kShaderTexWhite).textureID);
    EXPECT_EQ(GetBlackTextureID(), values.GetTextureParam(kShaderTexDynamicNormal).textureID);
    EXPECT_EQ(GetBuiltinBlackCubeTextureID(), values.GetTextureParam(kShaderTexSpecCube0).textureID);
    EXPECT_EQ(4, values.GetTextureParam(kShaderTexSpecCube0).dimension);
    EXPECT_EQ(3, values.GetTextureParam(kShaderTexDitherMaskLOD).dimension);
    // A slot without a built-in texture reads as ID 0.
    EXPECT_EQ(0, values.GetTextureParam(kShaderTexSpecCube1).textureID);

    const TextureID default2D = Find2D("TavixDefault2D")->GetTextureID();
    EXPECT_EQ(default2D, GetDefaultTextureIDOfDimension(2));
    EXPECT_EQ(default2D, GetDefaultTextureIDOfDimension(5));
    // Dimension 5 borrows the 2D texture when asked for an ID, but its environment record keeps
    // its own dimension and no texture.
    EXPECT_EQ(0, GetDefaultTexEnv(5)->textureID);
    EXPECT_EQ(5, GetDefaultTexEnv(5)->dimension);
    EXPECT_EQ(default2D, GetDefaultTexEnv(2)->textureID);
    EXPECT_NE(0, GetDefaultTextureIDOfDimension(3));
    EXPECT_NE(0, GetDefaultTextureIDOfDimension(4));
    EXPECT_EQ(0, GetDefaultTextureIDOfDimension(6));
    // Shaders reach the defaults through the texture services.
    EXPECT_EQ(default2D, GetDefaultTextureID(2));
}

TEST_F(BuiltinTexturesTest, WithoutVolumesOrSixteenBitLookupsTheDefaultsAndTablesFallBack)
{
    // Both capabilities must be off before creation; changing them later would not alter textures
    // already made.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.has3DTexture = false;
    caps.supportsTextureFormat[kTexFormatR16] = false;
    CreateBuiltinTextures();
    EXPECT_EQ(0, GetDefaultTextureIDOfDimension(3));
    const BuiltinTextureRecord& dither = device.GetBuiltinParamValues().GetTextureParam(kShaderTexDitherMaskLOD);
    // Without volume textures the dither slot stays wholly unset, dimension included, instead of
    // naming a texture of another kind.
    EXPECT_EQ(0, dither.textureID);
    EXPECT_EQ(0, dither.dimension);
    EXPECT_EQ(kTexFormatAlpha8, GetBuiltinAttenuationTexture()->GetTextureFormat());
    EXPECT_EQ(kTexFormatAlpha8, Find2D("TavixNHxRoughness")->GetTextureFormat());
    // 8-bit attenuation: 1 at the light, 1 / (1 + 25 x) faded to 0.
    const uint8_t* attenuation = Pixels(*GetBuiltinAttenuationTexture());
    EXPECT_EQ(255, attenuation[0]);
    // Texel 256 of 1024 stands for x = 0.25: 255 / 7.25 is about 35.2, which rounds to 35.
    EXPECT_EQ(uint8_t(std::floor(255.0f / (1.0f + 25.0f * 0.25f) + 0.5f)), attenuation[256]);
    EXPECT_EQ(0, attenuation[1023]);
}

TEST_F(BuiltinTexturesTest, GeneratedPixelsFollowTheirFormulas)
{
    CreateBuiltinTextures();
    // Halo: full at the centre texel, none in the corner.
    const uint8_t* halo = Pixels(*GetBuiltinHaloTexture());
    // One byte a texel and 64 to a row, so index 2080 is row 32, column 32.
    EXPECT_EQ(255, halo[32 * 64 + 32]);
    EXPECT_EQ(0, halo[0]);

    // Dither layers: layer 8 sets the eight entries 9 and the entry 7.
    const uint8_t* dither = Pixels(*Find2D("TavixDitherMask2D"));
    // Layers lie one after another, 16 bytes each, so layer 8 starts at byte 128. Only bytes of
    // exactly 255 are counted as set.
    auto setPixels = [dither](int layer) {
        int count = 0;
        for (int j = 0; j < 16; ++j)
            count += dither[layer * 16 + j] == 255 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(0, setPixels(0));
    EXPECT_EQ(9, setPixels(8));
    EXPECT_EQ(16, setPixels(15));

    // Random rotation: the first pixel comes from the first xorshift step
    // after the seed (x 0, y 1, z 1812433254, w 1900727103).
    uint32_t t = 0 ^ (0u << 11);
    // With x = 0, t is 0 too, and w reduces to the seed's last word xored with itself shifted
    // right by 19.
    const uint32_t w = 1900727103u ^ (1900727103u >> 19) ^ t ^ (t >> 8);
    // The low 23 bits divided by 2^23 give a fraction from 0 up to but not including 1, which is
    // then scaled to a full turn in radians.
    const float angle = float(w & 0x7FFFFF) * (1.0f / 8388608.0f) * 6.2831855f;
    const uint8_t* rotation = Pixels(*Find2D("TavixRandomRotation"));
    // Maps the range -1 to 1 onto 0 to 255; the last 0.5 turns the cast's truncation into
    // rounding. A cosine of 0 gives 128.
    EXPECT_EQ(uint8_t((std::cos(angle) * 0.5f + 0.5f) * 255.0f + 0.5f), rotation[0]);
    EXPECT_EQ(uint8_t((std::sin(angle) * 0.5f + 0.5f) * 255.0f + 0.5f), rotation[2]);
    EXPECT_EQ(rotation[0], rotation[3]);

    const uint8_t* ramp = Pixels(*Find2D("TavixGrayscaleRamp"));
    // Row 1, column 200, second byte of a four-byte texel: the grey value equals the column, in
    // the second row as well.
    EXPECT_EQ(200, ramp[(256 + 200) * 4 + 1]);
    EXPECT_EQ(1, Find2D("TavixGrayscaleRamp")->GetSettings().m_WrapMode);
    EXPECT_EQ(0, Find2D("TavixDitherMask2D")->GetSettings().m_FilterMode);
}
}
