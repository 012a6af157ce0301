/*
 * Generates a fixed set of small textures in code and publishes their IDs to the graphics device.
 * Creation chooses the format of the lookup tables, fills pixels through a per-pixel function or a
 * byte copy, and records each object's instance ID in one shared state block. Later calls turn
 * those IDs back into live objects, so no texture pointer is kept between calls. The per-dimension
 * defaults are taken from that state once their textures exist, and the device records are written
 * last. Destruction resets the whole state block, after which creation can run again.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
// Hidden and never saved.
constexpr int32_t kBuiltinHideFlags = 61;
constexpr int32_t kColorSpaceLinear = 0;
constexpr int32_t kColorSpaceSRGB = 1;
constexpr int32_t kDimensionCount = 6;

// Each value indexes BuiltinState::instanceIDs, and kBuiltinTextureCount sizes that array, so it
// has to stay last.
enum BuiltinTexture
{
    kNormalMap,
    kWhite,
    kBlack,
    kRandomRotation,
    kRed,
    kGrey,
    kGrayscaleRamp,
    kHalo,
    kAttenuation,
    kBlackCube,
    kDefault2D,
    kDefault3D,
    kDefaultCube,
    kDitherMask2D,
    kDitherMask3D,
    kNHxRoughness,
    kBuiltinTextureCount
};

struct BuiltinState
{
    InstanceID instanceIDs[kBuiltinTextureCount];
    TextureID defaultTextureIDs[kDimensionCount];
    DefaultTexEnv defaultTexEnvs[kDimensionCount];
    uint32_t x, y, z, w;  // xorshift-128 state seeded with 0
};

// Gives the state both at program start and after destruction. The four generator words must not
// all be zero, because xorshift would then return 0 forever. Each word is the one before times
// 1812433253 plus 1, modulo 2^32, which takes x = 0 to y = 1 and then z = 1812433254.
BuiltinState MakeInitialState()
{
    BuiltinState state{};
    for (DefaultTexEnv& env : state.defaultTexEnvs)
        env = DefaultTexEnv{0, 0, kTexDimAny, -1};
    state.x = 0;
    state.y = 1;
    state.z = 1812433254u;
    state.w = 1900727103u;
    return state;
}

BuiltinState s_State = MakeInitialState();

// One xorshift step: the words move down by one place and the new w is the result. On the first
// draw x is 0, so t is 0 and the result is w ^ (w >> 19) = 1900727103 ^ 3625 = 1900725526.
uint32_t NextRandom()
{
    const uint32_t t = s_State.x ^ (s_State.x << 11);
    s_State.x = s_State.y;
    s_State.y = s_State.z;
    s_State.z = s_State.w;
    s_State.w = s_State.w ^ (s_State.w >> 19) ^ t ^ (t >> 8);
    return s_State.w;
}

// Clamps to 0..1 and rounds to the nearest byte, so 0.5 becomes 128.
uint8_t UnitToByte(float v)
{
    if (v < 0.0f)
        return 0;
    if (v > 1.0f)
        return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

// Called once per pixel with a pointer to that pixel's first byte. The function must write exactly
// as many bytes as the texture's format has per pixel.
typedef void (*FillFunction)(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height);

// Rounds v to 16 or 8 bits without clamping, so the caller must pass a value in 0..1. For example,
// 0.5 is stored as 32768 or as 128.
void StoreLookupValue(uint8_t* pixel, float v, bool sixteenBit)
{
    if (sixteenBit)
    {
        // Copied as bytes in the machine's own order, since pixel is only a byte pointer.
        const uint16_t value = uint16_t(std::floor(v * 65535.0f + 0.5f));
        std::memcpy(pixel, &value, sizeof(value));
    }
    else
        *pixel = uint8_t(std::floor(v * 255.0f + 0.5f));
}

// Tells the lookup fills which pixel size to write, as FillFunction has no parameter for it. It
// must agree with the format the texture was created with: two bytes per pixel written into a
// one-byte format would run past the end of the pixels.
bool s_LookupSixteenBit = false;

template<uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void FillColor(uint8_t* pixel, int32_t, int32_t, int32_t, int32_t)
{
    pixel[0] = R;
    pixel[1] = G;
    pixel[2] = B;
    pixel[3] = A;
}

// Stores a rotation by a random angle as the 2x2 matrix cos, -sin, sin, cos, with each entry
// mapped from -1..1 to a byte. Angle 0 gives 255, 128, 128, 255. The pattern depends on the order
// in which the pixels are visited, because each one draws the next random number.
void FillRandomRotation(uint8_t* pixel, int32_t, int32_t, int32_t, int32_t)
{
    // The low 23 bits divided by 2^23 give a fraction below 1, which is then scaled to a full turn
    // in radians.
    const float angle = float(NextRandom() & 0x7FFFFFu) * (1.0f / 8388608.0f) * 6.2831855f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    pixel[0] = UnitToByte(c * 0.5f + 0.5f);
    pixel[1] = UnitToByte(0.5f - s * 0.5f);
    pixel[2] = UnitToByte(s * 0.5f + 0.5f);
    pixel[3] = pixel[0];
}

// Relies on a width of 256, so that x runs through each byte value exactly once. The row is
// ignored.
void FillGrayscaleRamp(uint8_t* pixel, int32_t x, int32_t, int32_t, int32_t)
{
    pixel[0] = pixel[1] = pixel[2] = pixel[3] = uint8_t(x);
}

// Brightness falls as 1 - d, where d is the squared distance from the centre in units of half the
// size. In a 64x64 image the pixel at 32, 32 has dx = dy = 1/64 and stores 255, while a corner has
// d of about 1.94 and stores 0.
void FillHalo(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t hx = width / 2;
    const int32_t hy = height / 2;
    const float dx = (float(x - hx) + 0.5f) / float(hx);
    const float dy = (float(y - hy) + 0.5f) / float(hy);
    const float d = dx * dx + dy * dy;
    *pixel = d > 1.0f ? 0 : uint8_t((1.0f - d) * 255.0f + 0.5f);
}

// Samples the curve at x / width, so the last texel stands for 1023/1024 and not for 1. Texel 256
// stands for 0.25 and holds 1 / 7.25, stored as 9039 in 16 bits or 35 in 8 bits.
void FillAttenuation(uint8_t* pixel, int32_t x, int32_t, int32_t width, int32_t)
{
    StoreLookupValue(pixel, ComputeLightAttenuation(float(x) / float(width)), s_LookupSixteenBit);
}

void FillNHxRoughness(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The column holds the fourth power of nh, which gives more texels to values near 1, where the
    // highlight changes fastest.
    const float nh = std::pow(float(x) / float(width - 1), 0.25f);
    // Subtracting half a row keeps r below 1: the last of 64 rows gives 63 / 63.5, or about 0.992.
    const float r = float(y) / (float(height) - 0.5f);
    // The logarithm's argument stays between 0.03 and 0.998, so the result is negative and never
    // 0, and the division is defined. Squaring on the next line drops the sign. Row 0 gives n of
    // about 3 million, the last row about 1.1.
    const float exponent = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
    const float n = exponent * exponent * 0.25f;
    float v = (n + 2.0f) / 6.2831855f * std::pow(nh, n) / 445.72195f;
    // The clamp is needed because sharp rows go far above 1 where nh is 1: row 0 reaches about
    // 1070.
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    // Applies the sRGB encoding curve. The end points 0 and 1 map to themselves and are skipped.
    if (v > 0.0f && v < 1.0f)
        v = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 0.4166667f) - 0.055f;
    // Dims the last column in the sharpest rows. With 64 rows this covers rows 0 to 3, whose
    // clamped value of 1 becomes 0, 0.315, 0.63 and 0.945.
    if (x >= width - 1 && r <= 0.05f)
        v = v * r / 0.05f;
    StoreLookupValue(pixel, v, s_LookupSixteenBit);
}

// 16 layers of a 4x4 pattern: layers 0-7 set the entries below the layer,
// layers 8-15 the entries at or above 15 - layer.
void FillDitherMasks(uint8_t* bytes)
{
    // The values 0 to 7 occur once each and the other eight entries are 9, which no layer below 8
    // exceeds. Layer 3 therefore sets the three entries 0, 1 and 2.
    static const uint8_t kOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int32_t layer = 0; layer < 8; ++layer)
    {
        for (int32_t j = 0; j < 16; ++j)
        {
            bytes[layer * 16 + j] = kOrder[j] < layer ? 255 : 0;
            // The mirrored layer is the exact complement: layer 12 sets the 13 entries that layer
            // 3 leaves clear. Layer 0 is thus empty and layer 15 full.
            bytes[(15 - layer) * 16 + j] = kOrder[j] >= layer ? 255 : 0;
        }
    }
}

// Produces an object and brings it to its awake, hidden state, still without the size or pixels
// that the caller sets up next. Null means that nothing was produced, and the callers then leave
// their slot empty.
template<class T>
T* CreateBuiltinObject()
{
    T* object = static_cast<T*>(
        Object::Produce(T::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    object->SetHideFlags(kBuiltinHideFlags);
    return object;
}

void ClampAndApply(Texture& texture)
{
    texture.GetSettings().m_WrapMode = 1;
    texture.ApplySettings();
}

uint8_t* GetLevel0(Texture2D& texture)
{
    SharedTextureData* data = texture.GetWritableTextureData();
    return data != nullptr ? data->GetData().data() : nullptr;
}

// Created, named, filled; uploaded when upload is set.
Texture2D* CreateBuiltin2D(BuiltinTexture slot, const char* name, int32_t width, int32_t height, int32_t format,
                           FillFunction fill, int32_t colorSpace, bool mipMap, bool upload = true)
{
    Texture2D* texture = CreateBuiltinObject<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    // Recorded before the storage is set up, so that DestroyBuiltinTextures finds the object
    // whatever happens afterwards.
    s_State.instanceIDs[slot] = texture->GetInstanceID();
    texture->InitTexture(width, height, format, mipMap ? kTextureCreateMipMap : 0, 1, -1, 0);
    texture->SetStoredColorSpaceNoDirty(colorSpace);
    texture->SetName(name);
    texture->GetSettings().m_Aniso = 0;
    uint8_t* pixels = GetLevel0(*texture);
    if (pixels != nullptr && fill != nullptr)
    {
        // Rows are packed without padding, so a pixel starts at (y * width + x) * bytesPerPixel.
        // In a 1024x1 table of 16-bit values, x = 256 starts at byte 512.
        const int32_t bytesPerPixel = GetBytesPerPixel(format);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                fill(pixels + (size_t(y) * size_t(width) + size_t(x)) * size_t(bytesPerPixel), x, y, width, height);
    }
    if (upload)
    {
        if (mipMap)
            texture->UpdateImageData();
        else
            texture->UpdateImageDataDontTouchMipmap();
    }
    return texture;
}

// Builds a cube map with 1x1 faces. Here fill must not be null, unlike in CreateBuiltin2D.
Cubemap* CreateBuiltinCube(BuiltinTexture slot, const char* name, FillFunction fill)
{
    Cubemap* cube = CreateBuiltinObject<Cubemap>();
    if (cube == nullptr)
        return nullptr;
    s_State.instanceIDs[slot] = cube->GetInstanceID();
    cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, -1, 0);
    cube->SetStoredColorSpaceNoDirty(kColorSpaceSRGB);
    cube->SetName(name);
    if (uint8_t* pixels = GetLevel0(*cube))
    {
        // The six faces lie one after another in the same buffer, one image size apart.
        const size_t imageSize = size_t(cube->GetTextureData()->GetImageSize());
        for (int32_t face = 0; face < 6; ++face)
            fill(pixels + imageSize * size_t(face), 0, 0, 1, 1);
    }
    cube->UpdateImageDataDontTouchMipmap();
    ClampAndApply(*cube);
    return cube;
}

// Copies width * height * depth pixels from bytes, which must hold that many: 4 * 4 * 16 = 256 for
// the dither mask. Nothing is applied here, so the caller can change settings first and then has
// to call Apply.
Texture3D* CreateBuiltin3D(BuiltinTexture slot, const char* name, int32_t width, int32_t height, int32_t depth,
                           int32_t format, int32_t colorSpace, const uint8_t* bytes)
{
    Texture3D* volume = CreateBuiltinObject<Texture3D>();
    if (volume == nullptr)
        return nullptr;
    s_State.instanceIDs[slot] = volume->GetInstanceID();
    volume->InitTexture(width, height, depth, format, false);
    volume->SetStoredColorSpaceNoDirty(colorSpace);
    volume->SetName(name);
    if (volume->GetPixels() != nullptr)
        std::memcpy(volume->GetPixels(), bytes, size_t(width) * size_t(height) * size_t(depth) *
                                                    size_t(GetBytesPerPixel(format)));
    return volume;
}

// Filtering between texels would blend neighbouring mask entries into values other than 0 and 255.
void SetPointFiltering(Texture& texture)
{
    texture.GetSettings().m_FilterMode = 0;
    texture.GetSettings().m_Aniso = 0;
    texture.ApplySettings();
}

// Looks the object up by ID on each call rather than trusting a stored pointer. An empty slot
// gives null.
Texture* FindBuiltin(BuiltinTexture slot)
{
    const InstanceID id = s_State.instanceIDs[slot];
    return id != kInstanceIDNone ? dynamic_object_cast<Texture>(FindLiveObject(id)) : nullptr;
}

TextureID GetBuiltinTextureID(BuiltinTexture slot)
{
    const Texture* texture = FindBuiltin(slot);
    return texture != nullptr ? texture->GetTextureID() : 0;
}
}

float ComputeLightAttenuation(float x)
{
    // The fade starts at the float just above 0.64 (so 0.64 itself keeps the
    // plain curve) and reaches 0 at 1.
    constexpr float kFadeStart = 0.64000005f;
    // This is the fade start minus 1, so the factor in the last line reaches exactly 0 at x = 1.
    // At x = 0.82 the factor is about 0.5, and the result about 0.5 / 21.5 = 0.023.
    constexpr float kFadeLength = -0.35999995f;
    const float value = 1.0f / (1.0f + 25.0f * x);
    if (x < kFadeStart)
        return value;
    // Beyond 1 the fade factor would turn negative.
    if (x > 1.0f)
        return 0.0f;
    return value * (1.0f + (x - kFadeStart) / kFadeLength);
}

void CreateBuiltinTextures()
{
    // The white texture's slot serves as the mark that creation has already run.
    if (s_State.instanceIDs[kWhite] != kInstanceIDNone)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Must be set before the attenuation and NH x roughness tables are filled, and lookupFormat is
    // derived from it so that the two agree.
    s_LookupSixteenBit = caps.SupportsTextureFormat(kTexFormatR16);
    const int32_t lookupFormat = s_LookupSixteenBit ? kTexFormatR16 : kTexFormatAlpha8;

    // Read as 2v - 1, the byte 127 is about 0 and 255 is 1, so the normal points straight along z.
    CreateBuiltin2D(kNormalMap, "TavixNormalMap", 4, 4, kTexFormatRGBA32, &FillColor<127, 127, 255, 127>,
                    kColorSpaceLinear, false);
    CreateBuiltin2D(kWhite, "TavixWhite", 4, 4, kTexFormatRGBA32, &FillColor<255, 255, 255, 255>, kColorSpaceSRGB,
                    false);
    CreateBuiltin2D(kBlack, "TavixBlack", 4, 4, kTexFormatRGBA32, &FillColor<0, 0, 0, 0>, kColorSpaceSRGB, false);
    CreateBuiltin2D(kRandomRotation, "TavixRandomRotation", 16, 16, kTexFormatRGBA32, &FillRandomRotation,
                    kColorSpaceLinear, false);
    CreateBuiltin2D(kRed, "TavixRed", 4, 4, kTexFormatRGBA32, &FillColor<255, 0, 0, 0>, kColorSpaceSRGB, true);
    CreateBuiltin2D(kGrey, "TavixGrey", 4, 4, kTexFormatRGBA32, &FillColor<127, 127, 127, 127>, kColorSpaceSRGB,
                    false);
    if (Texture2D* ramp = CreateBuiltin2D(kGrayscaleRamp, "TavixGrayscaleRamp", 256, 2, kTexFormatRGBA32,
                                          &FillGrayscaleRamp, kColorSpaceLinear, false))
        ClampAndApply(*ramp);
    if (Texture2D* halo =
            CreateBuiltin2D(kHalo, "TavixHalo", 64, 64, kTexFormatAlpha8, &FillHalo, kColorSpaceLinear, false))
        ClampAndApply(*halo);
    if (Texture2D* attenuation = CreateBuiltin2D(kAttenuation, "TavixAttenuation", 1024, 1, lookupFormat,
                                                 &FillAttenuation, kColorSpaceLinear, false))
        ClampAndApply(*attenuation);
    CreateBuiltinCube(kBlackCube, "TavixBlackCube", &FillColor<0, 0, 0, 0>);

    CreateBuiltin2D(kDefault2D, "TavixDefault2D", 16, 16, kTexFormatRGBA32, &FillColor<128, 128, 128, 128>,
                    kColorSpaceSRGB, false);
    s_State.defaultTextureIDs[kTexDim2D] = GetBuiltinTextureID(kDefault2D);
    // Without 3D texture support the default ID for that dimension stays 0.
    if (caps.has3DTexture)
    {
        static const uint8_t kGrey128[4] = {128, 128, 128, 128};
        if (Texture3D* volume =
                CreateBuiltin3D(kDefault3D, "TavixDefault3D", 1, 1, 1, kTexFormatRGBA32, kColorSpaceSRGB, kGrey128))
            volume->Apply(false);
        s_State.defaultTextureIDs[kTexDim3D] = GetBuiltinTextureID(kDefault3D);
    }
    CreateBuiltinCube(kDefaultCube, "TavixDefaultCube", &FillColor<128, 128, 128, 128>);
    s_State.defaultTextureIDs[kTexDimCube] = GetBuiltinTextureID(kDefaultCube);

    // Fills in only the ID and dimension. The other two fields keep the values from
    // MakeInitialState.
    for (int32_t dimension = 0; dimension < kDimensionCount; ++dimension)
    {
        DefaultTexEnv& env = s_State.defaultTexEnvs[dimension];
        env.textureID = s_State.defaultTextureIDs[dimension];
        env.dimension = dimension;
    }

    // One buffer serves both masks: 16 layers of 16 bytes form the 4x4x16 volume, and stacked they
    // form the 4x64 texture, where layer n covers rows 4n to 4n + 3.
    uint8_t dither[256];
    FillDitherMasks(dither);
    // Created with no fill function and no upload, because the pixels are copied in below. The
    // upload follows once filtering is set.
    Texture2D* dither2D = CreateBuiltin2D(kDitherMask2D, "TavixDitherMask2D", 4, 64, kTexFormatAlpha8, nullptr,
                                          kColorSpaceLinear, false, false);
    if (dither2D != nullptr)
    {
        if (uint8_t* pixels = GetLevel0(*dither2D))
            std::memcpy(pixels, dither, sizeof(dither));
        SetPointFiltering(*dither2D);
    }
    if (caps.has3DTexture)
    {
        if (Texture3D* dither3D = CreateBuiltin3D(kDitherMask3D, "TavixDitherMask3D", 4, 4, 16, kTexFormatAlpha8,
                                                  kColorSpaceLinear, dither))
        {
            SetPointFiltering(*dither3D);
            dither3D->Apply(false);
        }
    }
    if (dither2D != nullptr)
        dither2D->UpdateImageData();

    if (Texture2D* specular = CreateBuiltin2D(kNHxRoughness, "TavixNHxRoughness", 256, 64, lookupFormat,
                                              &FillNHxRoughness, kColorSpaceLinear, false))
        ClampAndApply(*specular);

    // After the records were assigned: record 5 keeps ID 0.
    s_State.defaultTextureIDs[kTexDimAny] = s_State.defaultTextureIDs[kTexDim2D];
    // Runs last, since it reads the slots that the steps above have filled.
    SetBuiltinTexturesOnDevice();
}

void SetBuiltinTexturesOnDevice()
{
    if (!IsGfxDevice())
        return;
    // The position in this table is the record number, so entries must not be reordered. Several
    // textures serve more than one record: black fills records 9 to 14 as well as record 1.
    static const BuiltinTexture kRecordTextures[20] = {
        kWhite,         kBlack,         kRed,         kGrey,          kGrey,          kGrayscaleRamp, kGrayscaleRamp,
        kNormalMap,     kBlackCube,     kBlack,       kBlack,         kBlack,         kBlack,         kBlack,
        kBlack,         kDitherMask3D,  kDitherMask2D, kRandomRotation, kNHxRoughness, kBlackCube};
    BuiltinParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int32_t record = 0; record < 20; ++record)
    {
        // A slot without a live texture, such as the 3D mask on a device without 3D textures, is
        // published as ID 0 with dimension 0.
        const Texture* texture = FindBuiltin(kRecordTextures[record]);
        AssignTextureToProperty(values.GetWritableTextureParam(BuiltinShaderTextureParam(record)),
                                texture != nullptr ? texture->GetTextureID() : 0,
                                texture != nullptr ? texture->GetDimension() : 0,
                                ShaderPropertyName::kBuiltinTextureMask | record);
    }
}

void DestroyBuiltinTextures()
{
    for (InstanceID id : s_State.instanceIDs)
    {
        if (id == kInstanceIDNone)
            continue;
        // The object may already have been destroyed elsewhere, so only one that is still live is
        // destroyed here.
        if (Object* object = FindLiveObject(id))
            Object::DestroySingleObject(object);
    }
    // Also restarts the random generator, so textures created again get the same rotation pattern.
    s_State = MakeInitialState();
}

// These getters search by ID on each call, so a caller should not hold on to the pointer across
// DestroyBuiltinTextures.
Texture2D* GetBuiltinWhiteTexture() { return dynamic_object_cast<Texture2D>(FindBuiltin(kWhite)); }
Texture2D* GetBuiltinBlackTexture() { return dynamic_object_cast<Texture2D>(FindBuiltin(kBlack)); }
Texture2D* GetBuiltinAttenuationTexture() { return dynamic_object_cast<Texture2D>(FindBuiltin(kAttenuation)); }
Texture2D* GetBuiltinHaloTexture() { return dynamic_object_cast<Texture2D>(FindBuiltin(kHalo)); }
Cubemap* GetBuiltinBlackCubeTexture() { return dynamic_object_cast<Cubemap>(FindBuiltin(kBlackCube)); }
TextureID GetBlackTextureID() { return GetBuiltinTextureID(kBlack); }
TextureID GetBuiltinBlackCubeTextureID() { return GetBuiltinTextureID(kBlackCube); }

TextureID GetDefaultTextureIDOfDimension(int32_t dimension)
{
    return dimension >= 0 && dimension < kDimensionCount ? s_State.defaultTextureIDs[dimension] : 0;
}

// The pointer refers to shared state whose contents change on creation and destruction. For
// kTexDimAny the record's ID stays 0, while GetDefaultTextureIDOfDimension returns the 2D default.
const DefaultTexEnv* GetDefaultTexEnv(int32_t dimension)
{
    return dimension >= 0 && dimension < kDimensionCount ? &s_State.defaultTexEnvs[dimension] : nullptr;
}
