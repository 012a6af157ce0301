/*
 * Loads sprites, computes their texture coordinates and derives their bounds, padding and uv
 * rectangles. Transfer reads positions and indices into a private mesh and drops a mesh whose
 * indices run past it; AwakeFromLoad then has GenerateUV fill in each vertex's uv from the packing
 * data and the texture's size. The mesh is reference counted and may have other holders, so code
 * here that changes it calls UnshareData first. The geometry getters compute their results from
 * the stored rectangles on every call.
 */
#include "Runtime/Textures/Sprite.h"

#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The device size of a resolved texture; false when the reference does not
// resolve.
bool GetTextureDeviceSize(const PPtr<Texture2D>& reference, float& width, float& height)
{
    const Texture2D* texture = reference;
    if (texture == nullptr)
        return false;
    // The uv are fractions of the device size, so they have to be recomputed when that size
    // changes.
    width = float(texture->GetGLWidth());
    height = float(texture->GetGLHeight());
    return true;
}
}

// --- SpriteVertex -------------------------------------------------------------------------

template<class TransferFunction>
void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(pos, "pos", kVectorNodeFlag);
    // Older assets stored the texture coordinate with the position.
    if (transfer.IsStoredVersion(1))
        transfer.Transfer(uv, "uv", kVectorNodeFlag);
}

// --- SharedSpriteRenderData ---------------------------------------------------------------

SharedSpriteRenderData* SharedSpriteRenderData::Create()
{
    return TAVIX_NEW(SharedSpriteRenderData, kMemSprites)();
}

SharedSpriteRenderData* SharedSpriteRenderData::Clone() const
{
    SharedSpriteRenderData* copy = Create();
    copy->vertices = vertices;
    copy->indices = indices;
    return copy;
}

void SharedSpriteRenderData::DeleteSelf()
{
    DeleteWithLabel(this, kMemSprites);
}

// --- SpriteRenderData ---------------------------------------------------------------------

SpriteRenderData::SpriteRenderData() : m_Shared(SharedSpriteRenderData::Create()) {}

SpriteRenderData::SpriteRenderData(const SpriteRenderData& other)
    : texture(other.texture), alphaTexture(other.alphaTexture), textureRect(other.textureRect),
      textureRectOffset(other.textureRectOffset), settingsRaw(other.settingsRaw), uvTransform(other.uvTransform),
      uvDirty(other.uvDirty), m_Shared(other.m_Shared)
{
    if (m_Shared != nullptr)
        m_Shared->AddRef();
}

SpriteRenderData& SpriteRenderData::operator=(const SpriteRenderData& other)
{
    if (this == &other)
        return *this;
    // The new reference is taken before the old one is dropped: when both sides already share one
    // mesh, its count goes 2, 3, 2.
    if (other.m_Shared != nullptr)
        other.m_Shared->AddRef();
    if (m_Shared != nullptr)
        m_Shared->Release();
    m_Shared = other.m_Shared;
    texture = other.texture;
    alphaTexture = other.alphaTexture;
    textureRect = other.textureRect;
    textureRectOffset = other.textureRectOffset;
    settingsRaw = other.settingsRaw;
    uvTransform = other.uvTransform;
    uvDirty = other.uvDirty;
    return *this;
}

SpriteRenderData::~SpriteRenderData()
{
    if (m_Shared != nullptr)
        m_Shared->Release();
}

SharedSpriteRenderData* SpriteRenderData::GetSharedData()
{
    if (m_Shared == nullptr)
        m_Shared = SharedSpriteRenderData::Create();
    return m_Shared;
}

void SpriteRenderData::UnshareData()
{
    SharedSpriteRenderData* shared = GetSharedData();
    // A count of 1 is this object's own reference, so the mesh can be changed in place.
    if (shared->GetRefCount() == 1)
        return;
    // Cloned before the release, since another holder may let go meanwhile and make this Release
    // the one that frees the old mesh.
    m_Shared = shared->Clone();
    shared->Release();
}

void SpriteRenderData::GenerateUV(bool force, const Vector2f& pivot, const Rectf& spriteRect)
{
    if (!uvDirty && !force)
        return;
    float width = 0.0f, height = 0.0f;
    // Returning here leaves uvDirty set, so a later call tries again once the texture resolves.
    if (!GetTextureDeviceSize(texture, width, height))
        return;
    // Other holders may be reading the uv, so they keep the old mesh while the new values go into
    // a private one. This also guarantees that m_Shared is not null in the loop below.
    UnshareData();

    const uint32_t rotation = GetPackingRotation();
    // The field has four bits; values 5 to 15 have no mapping here, so the vertices keep their uv
    // although the dirty flag is still cleared.
    if (rotation <= kSpritePackingRotationRotate90)
    {
        const float scaleX = uvTransform.x, offsetX = uvTransform.y;
        const float scaleY = uvTransform.z, offsetY = uvTransform.w;
        // The edges of the trimmed rectangle in uv, which the flips mirror about. Texture width
        // 256, offsetX 100, sprite and rectangle 64 wide, pivot 0.5, no trim: uMax = (0 + 64 + 100
        // - 32) / 256 = 132/256 and uMin = 68/256.
        const float uMax =
            (textureRectOffset.x + textureRect.width + offsetX - spriteRect.width * pivot.x) / width;
        const float uMin = uMax - textureRect.width / width;
        const float vMax =
            (textureRectOffset.y + textureRect.height + offsetY - spriteRect.height * pivot.y) / height;
        const float vMin = vMax - textureRect.height / height;
        for (SpriteVertex& vertex : m_Shared->vertices)
        {
            const float x = vertex.pos.x, y = vertex.pos.y;
            const float uBase = (x * scaleX + offsetX) / width;
            const float vBase = (y * scaleY + offsetY) / height;
            switch (rotation)
            {
            case kSpritePackingRotationNone:
                vertex.uv.Set(uBase, vBase);
                break;
            case kSpritePackingRotationFlipHorizontal:
                // uMin + uMax - u swaps the two edges: with 68/256 and 132/256, a vertex at x =
                // -32 (scale 1, offset 100) has uBase 68/256 and gets 132/256.
                vertex.uv.Set(uMin + uMax - uBase, vBase);
                break;
            case kSpritePackingRotationFlipVertical:
                vertex.uv.Set(uBase, vMin + vMax - vBase);
                break;
            case kSpritePackingRotationRotate180:
                vertex.uv.Set(uMin + uMax - uBase, vMin + vMax - vBase);
                break;
            default:  // axes swapped
                // The vertex's y drives u and its x drives v, while scale and offset stay with the
                // texture axis. Scale 1, offsets (100, 50), a 256 x 256 texture: vertex (10, 20)
                // gets (120/256, 60/256).
                vertex.uv.Set((y * scaleX + offsetX) / width, (x * scaleY + offsetY) / height);
                break;
            }
        }
    }
    uvDirty = false;
}

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    if constexpr (TransferFunction::kIsReading)
    {
        // Read into a private mesh; every vertex read starts zeroed.
        UnshareData();
        m_Shared->vertices.clear();
        m_Shared->indices.clear();
    }
    // When writing, this creates an empty mesh if none exists; when reading, it is the private one
    // emptied above.
    SharedSpriteRenderData& shared = *GetSharedData();
    transfer.Transfer(shared.vertices, "vertices");
    transfer.Transfer(shared.indices, "indices");
    // The indices are 16 bits each, so an odd count, such as 3 in 6 bytes, would leave the floats
    // that follow off a four-byte boundary.
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kVectorNodeFlag);
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform", kVectorNodeFlag);
}

// --- Sprite -------------------------------------------------------------------------------

Sprite::Sprite(int32_t memoryLabel, int32_t creationMode) : NamedObject(memoryLabel, creationMode) {}

Sprite::~Sprite() = default;

Vector2f Sprite::GetNormalizedPivot() const
{
    // rect.x and rect.y cancel out, leaving 0.5 + offset / size: a width of 64 with an offset of
    // 16 gives 0.75.
    const Rectf& rect = m_RD.textureRect;
    return Vector2f(((rect.x + rect.width * 0.5f + m_Offset.x) - rect.x) / rect.width,
                    ((rect.y + rect.height * 0.5f + m_Offset.y) - rect.y) / rect.height);
}

void Sprite::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Not forced, so the work is done only while the uv are dirty, as in a new sprite or after
    // MarkAllRenderDataDirty.
    m_RD.GenerateUV(false, GetNormalizedPivot(), m_Rect);
}

AABB Sprite::GetBounds(const Vector2f& extraOffset, bool flipX, bool flipY) const
{
    // m_Rect and m_Offset are pixels and are divided by the scale; extraOffset is already in
    // units. Width 200, offset 50 and scale 100 give x from -1.5 to 0.5.
    const float w = m_Rect.width, h = m_Rect.height, p = m_PixelsToUnits;
    float xMin = -0.5f * w / p - m_Offset.x / p + extraOffset.x;
    float xMax = 0.5f * w / p - m_Offset.x / p + extraOffset.x;
    float yMin = -0.5f * h / p - m_Offset.y / p + extraOffset.y;
    float yMax = 0.5f * h / p - m_Offset.y / p + extraOffset.y;
    if (flipX)
    {
        // Mirroring about the local origin swaps the edges as well as their signs, so min stays
        // below max: -1.5 to 0.5 becomes -0.5 to 1.5.
        const float oldMin = xMin;
        xMin = -xMax;
        xMax = -oldMin;
    }
    if (flipY)
    {
        const float oldMin = yMin;
        yMin = -yMax;
        yMax = -oldMin;
    }
    // The box is given as centre and half size, hence both halvings.
    return AABB(Vector3f((xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f, 0.0f),
                Vector3f((xMax - xMin) * 0.5f, (yMax - yMin) * 0.5f, 0.1f));
}

Vector4f Sprite::GetPadding() const
{
    // A sprite 64 wide, trimmed to 50 with 4 cut on the left, has 64 - (4 + 50) = 10 cut on the
    // right.
    const Rectf& rect = m_RD.textureRect;
    const Vector2f& offset = m_RD.textureRectOffset;
    return Vector4f(offset.x, offset.y, m_Rect.width - (offset.x + rect.width),
                    m_Rect.height - (offset.y + rect.height));
}

Vector4f Sprite::GetOuterUV() const
{
    float width = 0.0f, height = 0.0f;
    if (!GetTextureDeviceSize(m_RD.texture, width, height))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& rect = m_RD.textureRect;
    return Vector4f(rect.x / width, rect.y / height, (rect.x + rect.width) / width,
                    (rect.y + rect.height) / height);
}

Vector4f Sprite::GetInnerUV() const
{
    float width = 0.0f, height = 0.0f;
    if (!GetTextureDeviceSize(m_RD.texture, width, height))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& rect = m_RD.textureRect;
    const Vector2f& offset = m_RD.textureRectOffset;
    // The border is measured from the untrimmed rectangle, so the trimmed margin comes off each
    // side. With rect.x 100, width 50, margins 4 and 10 and borders of 12, the inner edges lie at
    // 100 + 12 - 4 = 108 and 150 - (12 - 10) = 148.
    const Vector4f padding = GetPadding();
    return Vector4f((rect.x + m_Border.x - offset.x) / width, (rect.y + m_Border.y - offset.y) / height,
                    (rect.x + rect.width - (m_Border.z - padding.z)) / width,
                    (rect.y + rect.height - (m_Border.w - padding.w)) / height);
}

uint32_t Sprite::GetVertexChannels(uint32_t passChannelMask)
{
    // Normals (1) and tangents (7) only when the pass reads them; position
    // (0), colour (2) and uv (3) always. The vertex writer puts a tangent
    // only beside a normal, so a pass reading tangents gets the normal too:
    // otherwise the declared layout (40-byte vertices) would not match the
    // written one.
    uint32_t mask = (passChannelMask & 0x82u) | 0x0Du;
    // A pass mask of 0x80 gives 0x8D above and 0x8F here; 0x02 gives 0x0F and 0 gives 0x0D.
    if ((mask & 0x80u) != 0)
        mask |= 0x02u;
    return mask;
}

void Sprite::MarkAllRenderDataDirty()
{
    std::vector<Object*> sprites;
    Object::FindAllDerivedObjects(kClassSprite, sprites, false);
    // Only the flag changes: the meshes and the references to them are left alone until GenerateUV
    // runs.
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.MarkUVDirty();
}

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kVectorNodeFlag);
    transfer.Transfer(m_Border, "m_Border", kVectorNodeFlag);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        // A renderer draws every index: one naming a vertex past the mesh
        // would read beyond it.
        SharedSpriteRenderData& shared = *m_RD.GetSharedData();
        for (const uint16_t index : shared.indices)
        {
            // With 4 vertices, indices 0 to 3 pass and 4 is rejected.
            if (index < shared.vertices.size())
                continue;
            // Logged before the clearing, because the message reports the vertex count.
            ErrorStringObject(FormatString("Sprite '%s' has corrupt data (an index past its %zu vertices): it has no "
                                           "mesh",
                                           GetName(), shared.vertices.size()),
                              GetInstanceID());
            shared.vertices.clear();
            shared.indices.clear();
            // Required, not just a shortcut: the clear above invalidated the iterators of this
            // loop.
            break;
        }
    }
}

IMPLEMENT_OBJECT_CLASS(Sprite, false)
