// ApiGLES: texture storage, uploads, mip generation, sampling parameters,
// swizzles, sparse textures and sampler objects. Operations that bind a
// texture to work on it bind back what the active unit held, so the unit
// caches stay exact.
#include <algorithm>
#include <bit>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Both 0 and kInvalidNameGLES stand for no object. DeleteTexture and DeleteSampler store the
// second value after a delete, so a repeated delete of the same variable ends at this check.
bool IsValidName(GLuint name) { return name != 0 && name != kInvalidNameGLES; }

// Both bounds are excluded, so kFormatNoneGLES itself fails. The methods below that take a format
// row make this test before they ask for its description, and report the row and leave when it
// fails.
bool IsValidRow(FormatGLES format) { return format > kFormatNoneGLES && format < kFormatGLESCount; }

void ReportMissingFormat(FormatGLES format)
{
    ErrorString(FormatString("OpenGL ES: cannot create a texture of format row %d (no GL format)", int(format)));
}

// The smallest edge a level of the row may have: PVRTC stops at 16 (2-bit)
// or 8 (4-bit, 2D only) pixels, ETC and EAC at their 4-pixel blocks.
int32_t GetMinimumBlockEdge(const FormatDescGLES& desc, FormatGLES format, TextureDimension dimension)
{
    // Rows 39 to 46 get their edge from the switch whatever their flags say. For the other rows
    // the flag chooses between 4 and 1, and an edge of 1 leaves the mip chain unshortened.
    switch (int32_t(format))
    {
        case 39: case 40: case 43: case 44: return 16;
        case 41: case 42: case 45: case 46: return dimension == kTexDim2D ? 8 : 16;
        default: return (desc.flags & kFormatFlagBlockLimited) != 0 ? 4 : 1;
    }
}

// Counts the levels from an edge down to 1: an edge of 8 has a bit width of 4, for the levels 8,
// 4, 2 and 1. The clamp makes an edge of 0 or less count as one level.
int32_t GetMipCountOfEdge(int32_t edge) { return int32_t(std::bit_width(uint32_t(std::max(edge, 1)))); }

// Steps out of the texture's binding and back.
class ScopedTextureBinding
{
public:
    // The old binding is read in the initializers, before the body replaces it; read any later, it
    // would be the new texture. Held as a local variable, the object restores the unit on every
    // return path of its method.
    ScopedTextureBinding(ApiGLES& api, GLuint texture, TextureDimension dimension)
        : m_Api(api)
        , m_Texture(api.GetBoundTexture(api.GetActiveTextureUnit()))
        , m_Dimension(api.GetBoundTextureDimension(api.GetActiveTextureUnit()))
    {
        m_Api.BindTexture(texture, dimension);
    }
    ~ScopedTextureBinding()
    {
        // A saved kInvalidNameGLES gives nothing to go back to, so the new texture stays bound. A
        // saved 0 does get bound back, which leaves the unit empty again.
        if (m_Texture != kInvalidNameGLES)
            m_Api.BindTexture(m_Texture, m_Dimension);
    }

private:
    ApiGLES& m_Api;
    GLuint m_Texture;
    TextureDimension m_Dimension;
};
}

GLuint ApiGLES::GenTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

GLuint ApiGLES::CreateTexture(TextureDimension dimension, FormatGLES format, int32_t mipCount, int32_t width,
                              int32_t height, int32_t depth)
{
    // The row is tested before a name is generated, so a bad format returns 0 and leaves no
    // texture object behind.
    if (!IsValidRow(format))
    {
        ReportMissingFormat(format);
        return 0;
    }
    const GLuint texture = GenTexture();
    // The returned level count is dropped here. A caller that has to know how far a compressed
    // chain was cut calls GenTexture and CreateTextureStorage itself.
    CreateTextureStorage(texture, dimension, format, mipCount, width, height, depth);
    return texture;
}

// Returns the number of levels chosen for the texture, which can be smaller than mipCount, or 0
// for a bad format row. Uploads have to stay below this count.
int32_t ApiGLES::CreateTextureStorage(GLuint texture, TextureDimension dimension, FormatGLES format,
                                      int32_t mipCount, int32_t width, int32_t height, int32_t depth)
{
    if (!IsValidRow(format))
    {
        ReportMissingFormat(format);
        return 0;
    }
    const FormatDescGLES& desc = m_Translate->GetFormatDesc(format);
    const int32_t level = m_Caps->gles.featureLevel;

    // 1. Levels: a block-compressed chain ends at its minimum block edge.
    // The depth of a volume does not shorten the chain (it would take every
    // mip level from a deep 3D texture).
    int32_t levels = 1;
    if (mipCount >= 2)
    {
        // A 256-pixel ETC texture asks for 9 levels. Its minimum edge of 4 gives blockMips 3, so
        // levels becomes 9 + 1 - 3 = 7, ending at 4 pixels. With mipCount 2 the same format would
        // give 0, so the other branch settles on one level.
        const int32_t blockMips = GetMipCountOfEdge(GetMinimumBlockEdge(desc, format, dimension));
        levels = blockMips > mipCount ? 1 : mipCount + 1 - blockMips;
    }

    const GLenum target = m_Translate->GetTextureTarget(dimension);
    ScopedTextureBinding binding(*this, texture, dimension);

    // 2. Immutable storage cannot be made twice.
    if (m_Caps->gles.hasTextureStorage)
    {
        GLint immutable = 0;
        // A texture that already has immutable storage keeps it, and its parameters too. The count
        // returned for it is computed from the arguments, not read from the texture, so a repeated
        // call needs the same arguments to get the true count.
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return levels;
    }

    // 3. Parameters that make the texture complete at every level count.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // ES 2.0, feature level 1, has no base level parameter, and setting it there would raise a GL
    // error.
    if (level != 1)
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // A chain that stops before 1x1 is incomplete for mipmapped sampling unless the last level is
    // named: 7 levels give a maximum level of 6.
    if (m_Caps->hasMipMaxLevel)
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);

    const bool cube = dimension == kTexDimCube;
    const int32_t faces = cube ? 6 : 1;
    // The six face targets are consecutive GL values, so face 2 is positive Y. The immutable path
    // does not need this, because glTexStorage2D makes all six faces from the cube target itself.
    auto faceTarget = [cube, target](int32_t face) {
        return cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GLenum(target);
    };

    // Immutable storage allocates the whole chain in one call, so this path returns before the
    // generate step at the end. UploadTextureLevel tests the same flag, and the two have to agree
    // on how a format is stored.
    if ((desc.flags & kFormatFlagImmutable) != 0)
    {
        // 4.
        if (dimension == kTexDim3D)
            glTexStorage3D(target, levels, desc.internalFormat, width, height, depth);
        else
            glTexStorage2D(target, levels, desc.internalFormat, width, height);
        return levels;
    }
    if ((desc.flags & kFormatFlagCompressed) != 0)
    {
        // 5. Compressed volumes are not made.
        if (dimension == kTexDim3D)
            return levels;
        for (int32_t face = 0; face < faces; ++face)
            glCompressedTexImage2D(faceTarget(face), 0, desc.internalFormat, width, height, 0, 0, nullptr);
    }
    else
    {
        // 6. ES 2.0 takes the external format as the internal one.
        const GLint internalFormat = GLint(level == 1 ? desc.externalFormat : desc.internalFormat);
        if (dimension == kTexDim3D)
            glTexImage3D(target, 0, internalFormat, width, height, depth, 0, desc.externalFormat, desc.type, nullptr);
        else
            for (int32_t face = 0; face < faces; ++face)
                glTexImage2D(faceTarget(face), 0, internalFormat, width, height, 0, desc.externalFormat, desc.type,
                             nullptr);
    }
    // 7. The chain exists before the uploads.
    if (levels > 1)
        glGenerateMipmap(target);
    return levels;
}

// Works on the texture bound to the active unit and binds nothing itself, unlike
// UploadTextureSubImage. The caller binds the texture first.
void ApiGLES::UploadTextureLevel(TextureDimension dimension, int32_t face, FormatGLES format, int32_t level,
                                 int32_t width, int32_t height, int32_t depth, int32_t imageSize, const void* data)
{
    if (!IsValidRow(format))
    {
        ReportMissingFormat(format);
        return;
    }
    const FormatDescGLES& desc = m_Translate->GetFormatDesc(format);
    // A face from 0 to 5 selects that side of a cube map. Any other value, such as -1, uses the
    // target of the dimension.
    const GLenum target =
        face >= 0 && face < 6 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : m_Translate->GetTextureTarget(dimension);
    const bool compressed = (desc.flags & kFormatFlagCompressed) != 0;
    const bool volume = dimension == kTexDim3D;

    // GL refuses to respecify a level of immutable storage, so the data goes in as a sub-image
    // that covers the level from its origin. Mutable formats below define the level anew with each
    // upload.
    if ((desc.flags & kFormatFlagImmutable) != 0)
    {
        if (compressed)
            glCompressedTexSubImage2D(target, level, 0, 0, width, height, desc.internalFormat, imageSize, data);
        else if (volume)
            glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, desc.externalFormat, desc.type, data);
        else
            glTexSubImage2D(target, level, 0, 0, width, height, desc.externalFormat, desc.type, data);
        return;
    }
    // The same choice as in CreateTextureStorage. A level whose internal format differs from that
    // of level 0 makes the texture incomplete.
    const GLint internalFormat = GLint(m_Caps->gles.featureLevel == 1 ? desc.externalFormat : desc.internalFormat);
    if (compressed)
        glCompressedTexImage2D(target, level, desc.internalFormat, width, height, 0, imageSize, data);
    else if (volume)
        glTexImage3D(target, level, internalFormat, width, height, depth, 0, desc.externalFormat, desc.type, data);
    else
        glTexImage2D(target, level, internalFormat, width, height, 0, desc.externalFormat, desc.type, data);
}

void ApiGLES::UploadTextureSubImage(GLuint texture, TextureDimension dimension, FormatGLES format, int32_t level,
                                    int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, int32_t depth,
                                    int32_t imageSize, const void* data)
{
    if (!IsValidRow(format))
    {
        ReportMissingFormat(format);
        return;
    }
    const FormatDescGLES& desc = m_Translate->GetFormatDesc(format);
    const GLenum target = m_Translate->GetTextureTarget(dimension);
    // Takes the texture by name, so it can be called whatever the active unit holds. The level
    // must exist already, since a sub-image only replaces texels inside it.
    ScopedTextureBinding binding(*this, texture, dimension);
    if ((desc.flags & kFormatFlagCompressed) != 0)
        glCompressedTexSubImage2D(target, level, x, y, width, height, desc.internalFormat, imageSize, data);
    else if (dimension == kTexDim3D)
        glTexSubImage3D(target, level, x, y, z, width, height, depth, desc.externalFormat, desc.type, data);
    else
        glTexSubImage2D(target, level, x, y, width, height, desc.externalFormat, desc.type, data);
}

void ApiGLES::GenerateMipmap(GLuint texture, TextureDimension dimension)
{
    ScopedTextureBinding binding(*this, texture, dimension);
    glGenerateMipmap(m_Translate->GetTextureTarget(dimension));
}

void ApiGLES::SetSamplerState(TextureDimension dimension, TextureFilterGLES filter, TextureWrapGLES wrap,
                              int32_t anisotropy, bool hasMipLevels, int32_t compareMode, float lodBias,
                              int32_t sRGBDecode)
{
    // The parameters go to the texture bound to the active unit, so the caller binds it first.
    // They stay with that texture object, not with the unit.
    const GLenum target = m_Translate->GetTextureTarget(dimension);
    const GLint glWrap = GLint(TranslateGLES::GetWrapMode(wrap));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, glWrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, glWrap);
    if (m_Caps->has3DTexture)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, glWrap);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(TranslateGLES::GetMagFilter(filter)));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(TranslateGLES::GetMinFilter(filter, hasMipLevels)));
    // A request is limited to what the driver takes: 32 with a maximum of 16 sets 16. A request of
    // 0 or less leaves the texture's present value alone, as GL rejects values below 1.
    if (anisotropy > 0 && m_Caps->hasAnisoFilter)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::min(anisotropy, m_Caps->maxAnisoLevel)));
    if (m_Caps->hasMipLevelBias)
        glTexParameterf(target, GL_TEXTURE_LOD_BIAS, lodBias);
    if (m_Caps->hasShadowSamplers)
    {
        // 0 turns depth comparison on with less-or-equal, 1 turns it off, and any other value
        // keeps what the texture has. sRGBDecode below follows the same pattern: 0 decodes, 1
        // skips, others change nothing.
        if (compareMode == 0)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (compareMode == 1)
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    if (m_Caps->gles.hasSRGBDecode)
    {
        if (sRGBDecode == 0)
            glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_DECODE_EXT);
        else if (sRGBDecode == 1)
            glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    }
}

void ApiGLES::SetTextureSwizzle(TextureDimension dimension, SwizzleKindGLES swizzle)
{
    const GLenum target = m_Translate->GetTextureTarget(dimension);
    // The table entry holds the sources for red, green, blue and alpha in that order. They are set
    // one by one because ES has no combined RGBA swizzle parameter.
    const uint32_t* channels = TranslateGLES::GetSwizzle(swizzle);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, GLint(channels[0]));
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, GLint(channels[1]));
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GLint(channels[2]));
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GLint(channels[3]));
}

bool ApiGLES::CreateSparseTexture(TextureDimension dimension, FormatGLES format, int32_t levels, int32_t width,
                                  int32_t height, int32_t& tileWidth, int32_t& tileHeight, int32_t& sparseLevels)
{
    // The outputs are defined on every return. After a size that does not fit the tiles, the tile
    // sizes stay filled in while sparseLevels is still 0.
    tileWidth = 0;
    tileHeight = 0;
    sparseLevels = 0;
    if (!IsValidRow(format))
    {
        ReportMissingFormat(format);
        return false;
    }
    if (glGetInternalformativ == nullptr || glTexStorage2D == nullptr)
        return false;
    const GLenum target = m_Translate->GetTextureTarget(dimension);
    const GLenum internalFormat = m_Translate->GetFormatDesc(format).internalFormat;

    // 1.
    glGetInternalformativ(target, internalFormat, GL_VIRTUAL_PAGE_SIZE_X_EXT, 1, &tileWidth);
    glGetInternalformativ(target, internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_EXT, 1, &tileHeight);

    // 2. A tile size of 0 takes only a size of 0; -1 takes any size.
    auto fits = [](int32_t size, int32_t tile) { return tile == -1 || (tile == 0 ? size == 0 : size % tile == 0); };
    // With a tile width of 128, a width of 1024 passes and 1000 fails, leaving a remainder of 104.
    // The test for a tile of 0 comes before the remainder, which would otherwise divide by zero.
    if (!fits(width, tileWidth) || !fits(height, tileHeight))
    {
        ErrorString(FormatString("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format "
                                 "is %ix%i; trying to create texture of size %ix%i",
                                 tileWidth, tileHeight, width, height));
        return false;
    }

    // 3.
    glTexParameteri(target, GL_TEXTURE_SPARSE_EXT, GL_TRUE);
    // The sparse parameter must already be set at this point: GL takes it only before the storage
    // becomes immutable.
    glTexStorage2D(target, levels, internalFormat, width, height);
    // Levels from this count upward form the mip tail. For 1024x512 with 3 sparse levels, the tail
    // commit below starts at level 3 with 128x64, and the clamp to 1 keeps a narrow side from
    // shifting down to 0.
    glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_EXT, &sparseLevels);

    // 4. The mip tail is committed whole, once.
    if (sparseLevels < levels)
        CommitTexturePages(dimension, sparseLevels, 0, 0, 0, std::max(width >> sparseLevels, 1),
                           std::max(height >> sparseLevels, 1), 1, true);
    return true;
}

void ApiGLES::CommitTexturePages(TextureDimension dimension, int32_t level, int32_t x, int32_t y, int32_t z,
                                 int32_t width, int32_t height, int32_t depth, bool commit)
{
    // Without the entry point the call does nothing. Otherwise it acts on the texture bound to the
    // active unit, and a false commit gives the pages of the region back.
    if (glTexPageCommitment == nullptr)
        return;
    glTexPageCommitment(m_Translate->GetTextureTarget(dimension), level, x, y, z, width, height, depth,
                        commit ? GL_TRUE : GL_FALSE);
}

void ApiGLES::DeleteTexture(GLuint& texture)
{
    if (!IsValidName(texture))
        return;
    // Clearing the units changes the active one, so it is noted first and made active again
    // afterwards. A negative value means there is none to return to.
    const int32_t active = m_ActiveTexture;
    const int32_t unitCount = GetTextureUnitCount();
    for (int32_t unit = 0; unit < unitCount; ++unit)
        if (m_TextureUnits[unit].texture == texture)
            ForceActiveTexture(unit, 0, m_TextureUnits[unit].dimension);
    if (active >= 0)
        ActiveTexture(active);
    glDeleteTextures(1, &texture);
    // The caller's variable is overwritten, so the deleted name cannot be used again through it;
    // GL may hand the same number to a new texture.
    texture = kInvalidNameGLES;
}

GLuint ApiGLES::CreateSampler(TextureFilterGLES filter, TextureWrapGLES wrap, int32_t anisotropy)
{
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    const GLint glWrap = GLint(TranslateGLES::GetWrapMode(wrap));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glWrap);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glWrap);
    if (m_Caps->has3DTexture)
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glWrap);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GLint(TranslateGLES::GetMagFilter(filter)));
    // The sampler is made without mip filtering: the filter is asked for as if the texture had no
    // mip levels, so a texture read through it samples its base level.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(TranslateGLES::GetMinFilter(filter, false)));
    if (anisotropy > 0 && m_Caps->hasAnisoFilter)
        glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, m_Caps->maxAnisoLevel));
    return sampler;
}

void ApiGLES::DeleteSampler(GLuint& sampler)
{
    if (!IsValidName(sampler))
        return;
    // GL unbinds a deleted sampler from every unit.
    for (TextureUnitGLES& unit : m_TextureUnits)
        if (unit.sampler == sampler)
            unit.sampler = 0;
    glDeleteSamplers(1, &sampler);
    sampler = kInvalidNameGLES;
}
