/*
 * Keeps laid-out text as meshes so that equal requests share one entry. Get settles a request's
 * defaults and limits and searches the list with Matches; on a miss it fills a new entry, has
 * TextMeshGenerator lay it out into working arrays shared by the whole cache, and copies vertices,
 * indices and carets into the entry. Each hit or creation stamps the entry with the current frame,
 * which Trim compares with its age limit. The list owns its entries and an entry owns its mesh.
 * Caret queries work from the stored carets and bounds, without a new layout.
 */
#include "Runtime/TextRendering/TextMeshCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontEngine.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/Vertex/VertexFormat.h"

namespace
{
// Get caps a request's size here before the lookup, so with a dynamic font sizes 600 and 700 share
// the entry of size 500. GetCursorIndex applies the same cap to its line height.
const int32_t kMaxFontSize = 500;
// Vertex numbers are 16 bits: 65532 is 4 x 16383, a quad for each of 16382 characters and one for
// the end of the text.
const int32_t kMaxVertices = 65532;
const int32_t kFramesKept = 5;
const int32_t kHiddenAndNeverSaved = 61;
const uint32_t kTextChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// The entry list and the layout's working storage, kept from generation to
// generation so that a new entry allocates only what it keeps.
struct CacheState
{
    // Raw pointers that the list owns: an entry taken out has to go through
    // TextMeshCacheAccess::Destroy.
    dynamic_array<CachedTextMesh*> entries{kMemUtility};
    // This and the arrays below are overwritten by the next generation, so an entry copies out
    // what it keeps.
    dynamic_array<UIVertex> vertices{kMemTempAlloc};
    dynamic_array<UICharInfo> characters{kMemTempAlloc};
    dynamic_array<UILineInfo> lines{kMemTempAlloc};
    TextLayoutBuffers buffers;
};

// Null before start-up and after clean-up. Trim, Clear and GetEntryCount accept that, while Get
// creates the state through Cache().
CacheState* s_Cache = nullptr;

int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

void InitializeTextMeshCache(void*)
{
    // Called from the start-up list and from Cache(); the check keeps a later call from replacing
    // a filled cache.
    if (s_Cache == nullptr)
        s_Cache = TAVIX_NEW(CacheState, kMemUtility)();
}

void CleanupTextMeshCache(void*)
{
    if (s_Cache == nullptr)
        return;
    // Has to come first: Clear reaches the entries through s_Cache, and deleting the state alone
    // would drop the pointers without deleting the entries.
    TextMeshCache::Clear();
    TAVIX_DELETE(s_Cache, kMemUtility);
    s_Cache = nullptr;
}

RuntimeInitializeAndCleanup s_TextMeshCacheInit(InitializeTextMeshCache, CleanupTextMeshCache, 0);

CacheState& Cache()
{
    InitializeTextMeshCache(nullptr);
    return *s_Cache;
}

float PixelRound(float v, bool pixelCorrect)
{
    // Halves go up: 2.5 gives 3 and -2.5 gives -2.
    return pixelCorrect ? std::floor(v + 0.5f) : v;
}
}

// Creation and deletion of entries stay inside this file.
struct TextMeshCacheAccess
{
    static CachedTextMesh* Create() { return TAVIX_NEW(CachedTextMesh, kMemUtility)(); }
    static void Destroy(CachedTextMesh* entry) { TAVIX_DELETE(entry, kMemUtility); }
    static bool Matches(const CachedTextMesh& entry, const TextMeshRequest& request, int32_t fontID)
    {
        return entry.Matches(request, fontID);
    }
    // Copies the request as Get has adjusted it, so that a later Matches compares adjusted values
    // with adjusted values.
    static void Fill(CachedTextMesh& entry, const TextMeshRequest& request, int32_t fontID)
    {
        entry.m_Font = fontID;
        // 9 is a wildcard for the search and no place in a rectangle, so an entry made for it sits
        // at the top left.
        entry.m_Anchor = request.anchor == 9 ? 0 : request.anchor;
        entry.m_PixelCorrect = request.pixelCorrect;
        entry.m_WrapWidth = request.wrapWidth;
        entry.m_Alignment = request.alignment;
        entry.m_LineSpacing = request.lineSpacing;
        entry.m_TabSize = request.tabSize;
        entry.m_RichText = request.richText;
        entry.m_FontSize = request.fontSize;
        entry.m_PixelScale = request.pixelScale;
        entry.m_Style = request.style;
        entry.m_Color = request.color;
        // A copy of the characters: the caller's text may go away once Get has returned.
        entry.m_Text.assign(request.text, request.text + request.length);
    }
    static void Generate(CachedTextMesh& entry, Font& font) { entry.Generate(font); }
    static void Touch(CachedTextMesh& entry, int32_t frame) { entry.m_LastUsedFrame = frame; }
};

CachedTextMesh::~CachedTextMesh()
{
    if (Mesh* mesh = LiveMesh())
        Object::DestroySingleObject(mesh);
}

// The engine's shut-down destroys every object, the entries' meshes among
// them, before the text module clears the cache: a mesh is found again by
// its instance ID, never reached through a pointer that outlived it.
Mesh* CachedTextMesh::LiveMesh() const
{
    // The pointer is only compared with the look-up's result, not followed, so a stale value is
    // not read through.
    return m_Mesh != nullptr && FindLiveObject(m_MeshID) == m_Mesh ? m_Mesh : nullptr;
}

// Compares the cheap values first and the text last. Floats must be exactly equal: wrap widths of
// 100 and 100.01 get separate entries.
bool CachedTextMesh::Matches(const TextMeshRequest& request, int32_t fontID) const
{
    if (m_Font != fontID)
        return false;
    // Anchor 9 skips both compares; the entry found keeps its own anchor and alignment, which may
    // differ from the request's.
    if (request.anchor != 9 && (m_Anchor != request.anchor || m_Alignment != request.alignment))
        return false;
    if (m_WrapWidth != request.wrapWidth || m_TabSize != request.tabSize || m_LineSpacing != request.lineSpacing ||
        m_FontSize != request.fontSize || m_PixelScale != request.pixelScale || m_Style != request.style ||
        m_RichText != request.richText || m_PixelCorrect != request.pixelCorrect || m_Color != request.color)
        return false;
    if (int32_t(m_Text.size()) != request.length)
        return false;
    // The lengths are equal by now, at two bytes per UTF-16 unit. Length 0 may come with a null
    // text, so memcmp is not called for it.
    return request.length == 0 || std::memcmp(m_Text.data(), request.text, size_t(request.length) * 2) == 0;
}

// Lays out the stored text and copies the result into the mesh. What it knows of the request comes
// from the members, so Fill must have run before.
void CachedTextMesh::Generate(Font& font)
{
    CacheState& cache = Cache();
    const int32_t length = int32_t(m_Text.size());
    // Room for one character past the longest text a mesh can take, so that
    // a longer text is cut (and reported) by the layout, never by us.
    const int64_t capacity = std::min<int64_t>(int64_t(length) * 4 + 4, kMaxVertices + 8);
    // Ten characters take 44 vertices. For 20000 the result is 65540, room for 16384 characters,
    // which is enough for the generator's length check to notice and cut.
    cache.vertices.resize_uninitialized(size_t(capacity));
    // For spaces, tabs and markup the layout writes positions but no colour or uv; those come from
    // here instead of from the text generated before.
    std::fill(cache.vertices.begin(), cache.vertices.end(), UIVertex::Default());

    TextMeshSettings settings;
    settings.color = m_Color;
    settings.fontSize = m_FontSize;
    settings.widthLimit = m_WrapWidth;
    // With no height limit in effect, the number of characters is what can shorten a text here.
    settings.heightLimit = FLT_MAX;
    settings.richText = m_RichText;
    settings.style = m_Style;
    settings.scale = 1.0f;
    settings.lineSpacing = m_LineSpacing;
    settings.pixelScale = m_PixelScale;
    settings.sizeRatio = 1.0f;
    settings.alignment = m_Alignment;
    // Truncated like any float to int, kept in range for odd stored values.
    settings.tabSize = std::isfinite(m_TabSize) ? int32_t(std::clamp(m_TabSize, -1e6f, 1e6f)) : 4;
    settings.pixelSnap = m_PixelCorrect;
    settings.keepOverflowingLines = false;
    settings.geometryAlignment = false;
    settings.buildIndices = true;

    // The generator writes through the raw vertex pointer, so cache.vertices must keep its size
    // and place until the copy below is done.
    TextMeshGenerator generator(m_Text.data(), length, font, settings, cache.vertices.data(), int32_t(capacity),
                                cache.characters, cache.lines, cache.buffers);
    // The order is fixed: Prepare sets up the state Layout works on, and the bounds come from
    // where Layout leaves the cursor.
    generator.Prepare();
    generator.Layout();
    m_Bounds = generator.GetTextBounds();

    if (LiveMesh() == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // Stored along with the pointer, since LiveMesh accepts the mesh only when both agree.
        m_MeshID = m_Mesh->GetInstanceID();
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Mesh->SetHideFlags(kHiddenAndNeverSaved);
        m_Mesh->SetStateBits(Mesh::kDynamicUsageHint, true);
    }
    else
        m_Mesh->Clear(true);

    // A capacity of 65540 becomes 65532 here: the eight vertices beyond served the length check,
    // and no index refers to them.
    const uint32_t vertexCount = uint32_t(std::min<int64_t>(capacity, kMaxVertices));
    m_Mesh->ResizeVertices(vertexCount, kTextChannels);
    m_Mesh->SetStateBits(Mesh::kColorsInDeviceOrder, GetGraphicsCaps().usesDeviceVertexColorOrder);
    const StrideIterator<Vector3f> positions = m_Mesh->GetChannelBegin3(kShaderChannelVertex);
    const StrideIterator<ColorRGBA32> colors = m_Mesh->GetColorBegin();
    // Just the address and stride of this iterator are used: uv0 has two components, so each Set
    // must write two floats, not three.
    const StrideIterator<Vector3f> uv3 = m_Mesh->GetChannelBegin3(kShaderChannelTexCoord0, kChannelFormatFloat, 2);
    const StrideIterator<Vector2f> uvs{uv3.address, uv3.stride};
    if (!positions.IsNull() && !colors.IsNull() && !uvs.IsNull())
    {
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            const UIVertex& v = cache.vertices[i];
            positions.Set(i, v.position);
            colors.Set(i, v.color);
            uvs.Set(i, v.uv0);
        }
    }
    // One submesh per material index up to the highest in use. Text that uses materials 0 and 2
    // gets three submeshes; the middle one stays without indices so that numbers and materials
    // still match.
    const int32_t materials = generator.GetMaterialCount();
    m_Mesh->SetSubMeshCount(uint32_t(materials), false);
    for (int32_t m = 0; m < materials; ++m)
    {
        const dynamic_array<uint16_t>& indices = generator.GetIndices(m);
        if (!indices.empty())
            m_Mesh->SetIndices(indices.data(), uint32_t(indices.size()), m, kPrimitiveTriangles, Mesh::kIndices16Bit);
    }
    // Bounds of x -50, width 100 and height 20 give extents (50, 10, 0) around the centre (0, 10,
    // 0).
    const Vector3f extents(m_Bounds.width * 0.5f, m_Bounds.height * 0.5f, 0.0f);
    m_Mesh->SetBounds(AABB(Vector3f(m_Bounds.x + extents.x, m_Bounds.y + extents.y, 0.0f), extents));
    m_Mesh->SetChannelsDirty(kTextChannels, false);

    // One caret per laid-out character plus one for the end of the text: "abc" has four.
    m_Carets.resize_uninitialized(cache.characters.size());
    for (size_t i = 0; i < cache.characters.size(); ++i)
        m_Carets[i] = cache.characters[i].cursorPos;
}

Vector2f CachedTextMesh::GetAnchorOffset(const Rectf& rect) const
{
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0.0f, 0.0f);
    // Anchor 5 is column 2, row 1. In a rect at (10, 20) sized 200 x 100, a block 30 high is
    // placed at x = 210 and y = (20 + 120 - 30) / 2 = 55.
    const int32_t column = m_Anchor % 3;
    const int32_t row = m_Anchor / 3;
    // The block's width plays no part: lines are already aligned around x = 0, so the origin goes
    // to the rect's left edge, middle or right edge.
    const float x = column == 0 ? rect.x : (column == 1 ? rect.x + rect.width * 0.5f : rect.x + rect.width);
    const float y = row == 0 ? rect.y
                             : (row == 1 ? (rect.y + (rect.y + rect.height) - m_Bounds.height) * 0.5f
                                         : rect.y + rect.height - m_Bounds.height);
    return Vector2f(PixelRound(x, m_PixelCorrect), PixelRound(y, m_PixelCorrect));
}

Vector2f CachedTextMesh::GetCursorPosition(const Rectf& rect, int32_t index) const
{
    if (index < 0)
        index = 0;
    else
    {
        index = std::min(index, int32_t(m_Text.size()));
        // The generator's own limit: index 16383 would need 65536 vertices.
        if (int64_t(index) * 4 + 4 > 65535)
            index = TextMeshGenerator::kMaxCharacters;
    }
    // Carets exist for the laid-out characters only (a cut text has fewer).
    if (m_Carets.empty())
        return GetAnchorOffset(rect);
    index = std::min(index, int32_t(m_Carets.size()) - 1);
    const Vector2f offset = GetAnchorOffset(rect);
    return Vector2f(m_Carets[size_t(index)].x + offset.x, m_Carets[size_t(index)].y + offset.y);
}

// Binary search over the carets, which run from top to bottom and, within a line, from left to
// right. The first two tests find the line, the next two the caret in it.
int32_t CachedTextMesh::GetCursorIndex(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetAnchorOffset(rect);
    const float px = point.x - offset.x;
    const float py = point.y - offset.y;
    float lineHeight = 0.0f;
    // The entry keeps an ID only, so the font may be gone. The line height is then 0, and the
    // search ends at the last caret not below the point.
    if (Font* font = PPtr<Font>::FromInstanceID(m_Font))
    {
        lineHeight = font->GetLineSpacing();
        if (m_FontSize != 0 && font->GetFontSize() != 0)
            lineHeight = lineHeight * float(std::min(m_FontSize, kMaxFontSize)) / float(font->GetFontSize());
    }
    lineHeight = PixelRound(lineHeight, m_PixelCorrect);

    const int32_t n = int32_t(m_Carets.size());
    int32_t lo = 0;
    int32_t hi = n - 1;
    while (lo <= hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        const Vector2f c = m_Carets[size_t(mid)];
        // The caret's line ends at or above the point, so the answer lies further on.
        if (c.y <= py - lineHeight)
        {
            lo = mid + 1;
            continue;
        }
        if (c.y > py)
        {
            hi = mid - 1;
            continue;
        }
        const Vector2f next = m_Carets[size_t(mid + 1 < n ? mid + 1 : mid)];
        // A caret owns the space up to halfway to its neighbours: with carets at 10, 18 and 27 the
        // middle one answers from 14 to 22.5. Where the neighbour is on another line, a far-off x
        // stands in, so points beyond the line's end still hit its last caret.
        const float right = next.y == c.y ? (c.x + next.x) * 0.5f : (c.x + 10000.0f) * 0.5f;
        if (right < px)
        {
            lo = mid + 1;
            continue;
        }
        const Vector2f previous = m_Carets[size_t(mid > 0 ? mid - 1 : 0)];
        const float left = previous.y == c.y ? (c.x + previous.x) * 0.5f : (c.x - 10000.0f) * 0.5f;
        if (left > px)
        {
            hi = mid - 1;
            continue;
        }
        return mid;
    }
    // Reached when the point lies outside the carets' reach, such as right of the last one, which
    // is its own neighbour: hi is then the last index. Left of the first caret, or with no carets,
    // hi is -1 and the answer 0.
    return std::max(hi, 0);
}

namespace TextMeshCache
{
CachedTextMesh* Get(const TextMeshRequest& original)
{
    TextMeshRequest request = original;
    Font* font = request.font != nullptr ? request.font : GetBuiltinFont();
    if (font == nullptr)
        return nullptr;
    if (request.length < 0 || (request.length > 0 && request.text == nullptr))
    {
        ErrorString("TextMeshCache: a text of negative length or without characters was asked for.");
        return nullptr;
    }

    bool droppedOverride = false;
    // Dropped before the lookup, so that requests differing just in size or style share one entry
    // of such a font.
    if (!font->IsDynamic())
    {
        droppedOverride = request.style != 0 || request.fontSize != 0;
        request.style = 0;
        request.fontSize = 0;
    }
    request.fontSize = std::min(request.fontSize, kMaxFontSize);
    // Anchor 7 gives 7 % 3 = 1, centred. Resolved before the lookup, so it matches a request that
    // asks for centre outright.
    if (request.alignment == 3 && request.anchor >= 0 && request.anchor <= 8)
        request.alignment = request.anchor % 3;

    const int32_t fontID = font->GetInstanceID();
    const int32_t frame = CurrentFrame();
    CacheState& cache = Cache();
    for (CachedTextMesh* entry : cache.entries)
    {
        if (TextMeshCacheAccess::Matches(*entry, request, fontID))
        {
            TextMeshCacheAccess::Touch(*entry, frame);
            return entry;
        }
    }

    // Given after the lookup has missed, so text drawn every frame warns when its entry is made
    // and not on each hit.
    if (droppedOverride)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    CachedTextMesh* entry = TextMeshCacheAccess::Create();
    TextMeshCacheAccess::Fill(*entry, request, fontID);
    // Generation may rebuild the atlas, which clears the list: the entry
    // joins it only afterwards, so that clear cannot delete it.
    TextMeshCacheAccess::Generate(*entry, *font);
    // An entry starts with stamp 0; without this, a Trim at frame 100 would delete it at once.
    TextMeshCacheAccess::Touch(*entry, frame);
    cache.entries.push_back(entry);
    return entry;
}

void Trim()
{
    if (s_Cache == nullptr)
        return;
    const int32_t frame = CurrentFrame();
    dynamic_array<CachedTextMesh*>& entries = s_Cache->entries;
    // Goes backwards, so that closing the gap moves just entries already looked at.
    for (size_t i = entries.size(); i-- > 0;)
    {
        // At frame 100 an entry last used in frame 95 stays and one from frame 94 goes.
        if (entries[i]->GetLastUsedFrame() < frame - kFramesKept)
        {
            // Saved first, because the copy below overwrites this slot.
            CachedTextMesh* entry = entries[i];
            // Keeps the order of the rest.
            std::copy(entries.begin() + i + 1, entries.end(), entries.begin() + i);
            entries.resize_uninitialized(entries.size() - 1);
            TextMeshCacheAccess::Destroy(entry);
        }
    }
}

void Clear()
{
    if (s_Cache == nullptr)
        return;
    dynamic_array<CachedTextMesh*>& entries = s_Cache->entries;
    while (!entries.empty())
    {
        // Taken off the list before it is destroyed, so the list holds no pointer to a deleted
        // entry.
        CachedTextMesh* entry = entries.back();
        entries.resize_uninitialized(entries.size() - 1);
        TextMeshCacheAccess::Destroy(entry);
    }
}

int32_t GetEntryCount()
{
    return s_Cache != nullptr ? int32_t(s_Cache->entries.size()) : 0;
}
}

void TextRenderingFrameUpdate()
{
    TextMeshCache::Trim();
}
