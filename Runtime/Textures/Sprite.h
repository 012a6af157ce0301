#pragma once
// Sprite (class 213, base NamedObject): a rectangle of a Texture2D with a
// pivot, a nine-slice border, a pixels-per-unit scale and a small mesh whose
// texture coordinates come from where the sprite lies in its texture
// (trimmed, mirrored or with its axes swapped by an atlas packer). The mesh
// lives in a reference-counted SharedSpriteRenderData that renderers and
// render jobs may hold while the sprite changes: writers copy it first
// (SpriteRenderData::UnshareData).
//
// Stored after the name: "m_Rect" (Rectf), "m_Offset", "m_Border",
// "m_PixelsToUnits", "m_Extrude", "m_IsPolygon", align, "m_RD"
// (SpriteRenderData: "texture", "alphaTexture", "vertices" (positions only;
// a version-1 vertex also holds its "uv"), "indices", align, "textureRect",
// "textureRectOffset", "settingsRaw", "uvTransform"), align. Stored sprites
// are untrusted: one whose indices name a vertex it does not have is kept
// without a mesh (logged).
//
// Main thread; a loading thread reads the fields; render jobs read the
// shared data they retained.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Textures/Texture2D.h"

// One mesh vertex: the position in the sprite's local pixel space as stored
// with the asset, and its texture coordinate (computed at load).
struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr size_t kMinimumStoredSize = 12;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The mesh shared with renderers: created with one reference under "Sprites";
// the last Release frees it.
class SharedSpriteRenderData : public ThreadSharedObject
{
public:
    typedef std::vector<SpriteVertex, StlAllocator<SpriteVertex, kMemDynamicArray>> VertexArray;
    typedef std::vector<uint16_t, StlAllocator<uint16_t, kMemDynamicArray>> IndexArray;

    static SharedSpriteRenderData* Create();
    // A private copy of the vertices and indices, with one reference.
    SharedSpriteRenderData* Clone() const;

    VertexArray vertices;
    IndexArray indices;

    SharedSpriteRenderData() = default;
    ~SharedSpriteRenderData() override = default;

protected:
    void DeleteSelf() override;
};

// The packing rotation of settingsRaw (bits 2-5), as GenerateUV applies it.
enum SpritePackingRotation : uint32_t
{
    kSpritePackingRotationNone = 0,
    kSpritePackingRotationFlipHorizontal = 1,
    kSpritePackingRotationFlipVertical = 2,
    kSpritePackingRotationRotate180 = 3,
    kSpritePackingRotationRotate90 = 4,
};

class SpriteRenderData
{
public:
    SpriteRenderData();
    // A copy shares the source's mesh (one more reference).
    SpriteRenderData(const SpriteRenderData& other);
    SpriteRenderData& operator=(const SpriteRenderData& other);
    ~SpriteRenderData();

    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr size_t kMinimumStoredSize = 64;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The shared mesh, created when missing. Holders that keep it past the
    // sprite's next change AddRef it.
    SharedSpriteRenderData* GetSharedData();
    // Makes the mesh private: copied when another holder references it.
    void UnshareData();
    // Recomputes the vertices' uv when they are dirty (or with force) and
    // the texture resolves; pivot is normalised to the texture rectangle.
    void GenerateUV(bool force, const Vector2f& pivot, const Rectf& spriteRect);

    uint32_t GetPackingRotation() const { return (settingsRaw >> 2) & 0xF; }
    void SetPackingRotation(uint32_t rotation) { settingsRaw = (settingsRaw & ~0x3Cu) | ((rotation & 0xF) << 2); }
    bool IsUVDirty() const { return uvDirty; }
    void MarkUVDirty() { uvDirty = true; }

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    // (scale x, offset x, scale y, offset y): pixel u = x * scale x + offset x,
    // pixel v = y * scale y + offset y.
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};

private:
    bool uvDirty = true;
    SharedSpriteRenderData* m_Shared = nullptr;
};

class Sprite : public NamedObject
{
    DECLARE_OBJECT_CLASS(Sprite, NamedObject, kClassSprite)
public:
    Sprite(int32_t memoryLabel, int32_t creationMode);
    ~Sprite() override;

    void AwakeFromLoad(int32_t awakeMode) override;

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }

    // The pivot normalised to the texture rectangle.
    Vector2f GetNormalizedPivot() const;
    // The local box, moved by the extra offset and then mirrored; z extent 0.1.
    AABB GetBounds(const Vector2f& extraOffset, bool flipX, bool flipY) const;
    // Trimmed margins (left, bottom, right, top) in pixels.
    Vector4f GetPadding() const;
    // The texture rectangle in uv; (0, 0, 1, 1) when the texture does not resolve.
    Vector4f GetOuterUV() const;
    // The rectangle inside the border in uv; (0, 0, 1, 1) when the texture
    // does not resolve.
    Vector4f GetInnerUV() const;
    // The pass's normal and tangent channels when it asks for them (a tangent
    // brings the normal: tangents are written only beside normals), and
    // always 0, 2 and 3.
    static uint32_t GetVertexChannels(uint32_t passChannelMask);
    // Marks the uv of every live sprite dirty (textures were reloaded, their
    // sizes may differ): recomputed at the sprite's next AwakeFromLoad.
    static void MarkAllRenderDataDirty();

    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    void SetPixelsToUnits(float pixelsToUnits) { m_PixelsToUnits = pixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;  // left, bottom, right, top
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
};
