/*
 * Asks TextMeshCache for laid-out text and checks when two requests share an entry, what that
 * entry holds and when it is dropped. A request points at its text, font and settings, and Get
 * returns the matching entry or makes one, so comparing returned pointers shows whether the cache
 * was hit. The cache is shared by the whole process, which is why both fixtures empty it around
 * every test. A replaceable time manager drives the ageing, and a dynamic font forces the case
 * where making an entry empties the cache.
 */
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Time/TimeManager.h"
#include "tests/TextRendering/DynamicFontTestSupport.h"

namespace
{
// A time manager whose frame count the test advances.
class FrameClock
{
public:
    FrameClock()
    {
        m_Time = static_cast<TimeManager*>(
            Object::Produce(kClassTimeManager, kInstanceIDNone, kMemManager, kCreateObjectDefault));
        m_Time->Reset();
        // The manager in force is remembered before it is replaced, so that the destructor can put
        // it back.
        m_Saved = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    ~FrameClock()
    {
        // The context is switched back first, so it does not point at a destroyed manager at any
        // moment.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Saved);
        Object::DestroySingleObject(m_Time);
    }
    // Moves forward only: a frame at or before the current one does nothing. The loop ends because
    // each update raises the frame count, so entries can be aged without waiting.
    void AdvanceTo(int32_t frame)
    {
        while (m_Time->GetFrameCount() < frame)
            m_Time->Update();
    }
    int32_t Frame() const { return m_Time->GetFrameCount(); }

private:
    TimeManager* m_Time;
    Object* m_Saved;
};
}

class TextMeshCacheTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        TextMeshCache::Clear();
        font = NewBakedTestFont();
    }
    void TearDown() override
    {
        // Emptied before the base destroys the font and the meshes that the entries refer to.
        TextMeshCache::Clear();
        TextTest::TearDown();
    }

    // The request keeps a pointer to the units, not a copy. The vector passed in must stay alive
    // and unchanged while the request is in use, so the tests hold it in a named variable and do
    // not pass a temporary.
    TextMeshRequest Request(const std::vector<uint16_t>& units)
    {
        TextMeshRequest request;
        request.text = units.data();
        request.length = int32_t(units.size());
        request.font = font;
        return request;
    }

    Font* font = nullptr;
};

TEST_F(TextMeshCacheTest, EqualRequestsShareAnEntryAndAnyChangedSettingMakesAnother)
{
    const std::vector<uint16_t> text = Utf16("ab\ncd");
    const TextMeshRequest request = Request(text);
    CachedTextMesh* first = TextMeshCache::Get(request);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TextMeshCache::Get(request), first);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 1);

    TextMeshRequest alpha = request;
    // A change to one colour channel is enough to need a mesh of its own, as the colour is stored
    // in the vertices.
    alpha.color.a = 254;
    EXPECT_NE(TextMeshCache::Get(alpha), first);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 2);

    // An equal text in another buffer is the same text.
    const std::vector<uint16_t> copy = Utf16("ab\ncd");
    EXPECT_EQ(TextMeshCache::Get(Request(copy)), first);
    const std::vector<uint16_t> longer = Utf16("ab\ncde");
    EXPECT_NE(TextMeshCache::Get(Request(longer)), first);
}

// The engine's shut-down destroys every object before the text module
// clears the cache.
TEST_F(TextMeshCacheTest, AnEntryWhoseMeshWasDestroyedClearsWithoutTouchingIt)
{
    const std::vector<uint16_t> text = Utf16("ab");
    CachedTextMesh* entry = TextMeshCache::Get(Request(text));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->GetMesh(), nullptr);
    // The entry is still in the cache and now refers to a mesh that no longer exists. Clear has to
    // cope with that and still remove the entry.
    Object::DestroySingleObject(entry->GetMesh());
    TextMeshCache::Clear();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0);
}

TEST_F(TextMeshCacheTest, AnchorNineFindsAnyAnchorAndAlignmentThreeFollowsTheAnchor)
{
    const std::vector<uint16_t> text = Utf16("ab");
    TextMeshRequest request = Request(text);
    request.anchor = 4;
    request.alignment = 3;
    CachedTextMesh* middle = TextMeshCache::Get(request);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->GetAnchor(), 4);
    // Alignment 3 is resolved when the entry is made: anchor 4 is in the middle column, so the
    // entry stores 1.
    EXPECT_EQ(middle->GetAlignment(), 1);

    request.anchor = 9;
    request.alignment = 0;
    // Anchor 9 accepts the entry made with anchor 4. The alignment of 0 asked for here does not
    // prevent the match with the stored 1 either.
    EXPECT_EQ(TextMeshCache::Get(request), middle);

    // A new entry asked with anchor 9 is made with anchor 0.
    const std::vector<uint16_t> other = Utf16("cd");
    TextMeshRequest fresh = Request(other);
    fresh.anchor = 9;
    EXPECT_EQ(TextMeshCache::Get(fresh)->GetAnchor(), 0);
}

TEST_F(TextMeshCacheTest, EntriesLiveFiveFramesAfterTheirLastUse)
{
    FrameClock clock;
    clock.AdvanceTo(10);
    const std::vector<uint16_t> text = Utf16("ab");
    CachedTextMesh* entry = TextMeshCache::Get(Request(text));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetLastUsedFrame(), 10);
    const std::vector<uint16_t> later = Utf16("cd");

    // At frame 15 the first entry is 5 frames old and is kept. At frame 16 it is 6 frames old and
    // goes, while the second, last used at 15, is only 1 frame old.
    clock.AdvanceTo(15);
    CachedTextMesh* recent = TextMeshCache::Get(Request(later));
    // The frame update does the dropping, so advancing the clock alone would leave the count
    // unchanged.
    TextRenderingFrameUpdate();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 2);
    clock.AdvanceTo(16);
    TextRenderingFrameUpdate();
    ASSERT_EQ(TextMeshCache::GetEntryCount(), 1);
    // The survivor is the later entry, still handed out for its text.
    EXPECT_EQ(TextMeshCache::Get(Request(later)), recent);
}

TEST_F(TextMeshCacheTest, ABakedFontWarnsOnceForASizeAndLaysOutAtItsOwn)
{
    const std::vector<uint16_t> text = Utf16("ab");
    TextMeshRequest request = Request(text);
    request.fontSize = 20;
    LogCapture log;
    CachedTextMesh* entry = TextMeshCache::Get(request);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(log.CountMessages("Font size and style overrides are only supported for dynamic fonts."), 1);
    // The size the font cannot provide is replaced by 0, its own size, and the height is therefore
    // one line of 12 and not one scaled to 20.
    EXPECT_EQ(entry->GetFontSize(), 0);
    EXPECT_FLOAT_EQ(entry->GetBounds().height, 12.0f);
    // The request still carries size 20, yet it finds the entry again and does not repeat the
    // warning.
    EXPECT_EQ(TextMeshCache::Get(request), entry);
    EXPECT_EQ(log.CountMessages("Font size and style overrides are only supported for dynamic fonts."), 1);
    // The same text at the font's own size is that entry too.
    request.fontSize = 0;
    EXPECT_EQ(TextMeshCache::Get(request), entry);
}

TEST_F(TextMeshCacheTest, TheMeshHoldsTheLaidOutQuadsAndBounds)
{
    const std::vector<uint16_t> text = Utf16("ab");
    TextMeshRequest request = Request(text);
    request.color = ColorRGBA32(10, 20, 30, 40);
    CachedTextMesh* entry = TextMeshCache::Get(request);
    ASSERT_NE(entry, nullptr);
    Mesh* mesh = entry->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), 61);
    // Two characters and the end of the text have four vertices each.
    EXPECT_EQ(mesh->GetVertexCount(), 12u);
    EXPECT_EQ(mesh->GetChannelMask(), 13u);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    // Triangles come in quads of six indices. The two visible glyphs need at least 12, and the
    // check leaves open whether the end's empty quad adds its own.
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount % 6, 0u);
    EXPECT_GE(mesh->GetSubMesh(0).indexCount, 12u);
    // Sized beforehand because the mesh writes one position per vertex through the bare pointer.
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->GetVertices(positions.data());
    // The second glyph's quad starts one advance to the right, y down.
    EXPECT_FLOAT_EQ(positions[4].x - positions[0].x, 6.0f);
    std::vector<ColorRGBA32> colors(mesh->GetVertexCount());
    mesh->GetColors32(colors.data());
    EXPECT_EQ(colors[0], ColorRGBA32(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(entry->GetBounds().width, 12.0f);
    // Half of the 12-pixel width is 6, so the mesh's bounds and the entry's rectangle must share
    // their centre in x.
    EXPECT_FLOAT_EQ(mesh->GetBounds().GetCenter().x, entry->GetBounds().x + 6.0f);
    // There is one caret before each character and one after the last.
    EXPECT_EQ(entry->GetCaretPositions().size(), 3u);
}

TEST_F(TextMeshCacheTest, AnchorOffsetsPlaceTheBlockInARectangle)
{
    const std::vector<uint16_t> text = Utf16("ab");  // 12 high
    struct Case
    {
        int32_t anchor;
        bool pixelCorrect;
        Vector2f expected;
    } const cases[] = {
        {0, false, Vector2f(10.0f, 20.0f)},   {1, false, Vector2f(60.5f, 20.0f)},
        {2, false, Vector2f(111.0f, 20.0f)},  {4, false, Vector2f(60.5f, 39.5f)},
        {4, true, Vector2f(61.0f, 40.0f)},    {8, false, Vector2f(111.0f, 59.0f)},
    };
    for (const Case& c : cases)
    {
        TextMeshRequest request = Request(text);
        request.anchor = c.anchor;
        request.pixelCorrect = c.pixelCorrect;
        CachedTextMesh* entry = TextMeshCache::Get(request);
        ASSERT_NE(entry, nullptr);
        const Vector2f offset = entry->GetAnchorOffset(Rectf(10.0f, 20.0f, 101.0f, 51.0f));
        EXPECT_FLOAT_EQ(offset.x, c.expected.x) << "anchor " << c.anchor;
        EXPECT_FLOAT_EQ(offset.y, c.expected.y) << "anchor " << c.anchor;
    }
}

TEST_F(TextMeshCacheTest, CaretQueriesClampToTheText)
{
    const std::vector<uint16_t> text = Utf16("ab\ncd");
    CachedTextMesh* entry = TextMeshCache::Get(Request(text));
    ASSERT_NE(entry, nullptr);
    const dynamic_array<Vector2f>& carets = entry->GetCaretPositions();
    // Five characters, the line break among them, and the end give six carets, so valid indices
    // run from 0 to 5.
    ASSERT_EQ(carets.size(), 6u);
    const Rectf rect(100.0f, 200.0f, 50.0f, 50.0f);

    // An index below 0 gives the first caret and one past the end gives the last, each shifted by
    // the rectangle's corner.
    const Vector2f first = entry->GetCursorPosition(rect, -1);
    EXPECT_FLOAT_EQ(first.x, 100.0f + carets[0].x);
    EXPECT_FLOAT_EQ(first.y, 200.0f + carets[0].y);
    const Vector2f end = entry->GetCursorPosition(rect, 100);
    EXPECT_FLOAT_EQ(end.x, 100.0f + carets[5].x);
    EXPECT_FLOAT_EQ(end.y, 200.0f + carets[5].y);

    // One pixel below the top of the second line, which starts at caret 3, so the queries fall
    // inside that line.
    const float secondLine = 200.0f + carets[3].y + 1.0f;
    // A point left of the rectangle gives the start of its line.
    EXPECT_EQ(entry->GetCursorIndex(rect, Vector2f(50.0f, secondLine)), 3);
    // Four pixels into the 6-wide c is past its middle, so the caret after it is nearer.
    EXPECT_EQ(entry->GetCursorIndex(rect, Vector2f(104.0f, secondLine)), 4);
    // Below the last line the answer is the end of the text, although x is only 3 pixels into the
    // line.
    EXPECT_EQ(entry->GetCursorIndex(rect, Vector2f(103.0f, 1000.0f)), 5);
    EXPECT_EQ(entry->GetCursorIndex(rect, Vector2f(100.0f, 201.0f)), 0);
}

TEST_F(TextMeshCacheTest, TheModuleAnswersThroughTheCache)
{
    TextRenderingModule module;
    const std::vector<uint16_t> text = Utf16("ab");
    CachedTextMesh* entry = module.GetTextGenerator(Request(text));
    ASSERT_NE(entry, nullptr);
    // The module and the cache hand out the same entry, so the module keeps no separate copy.
    EXPECT_EQ(TextMeshCache::Get(Request(text)), entry);
    const float rect[4] = {5.0f, 7.0f, 0.0f, 0.0f};
    float x = 0.0f, y = 0.0f;
    module.GetCursorPosition(*entry, rect, 2, x, y);
    EXPECT_FLOAT_EQ(x, 5.0f + entry->GetCaretPositions()[2].x);
    // The point is on the rectangle's left edge and 1 pixel below its top, which is the caret
    // before the first character.
    EXPECT_EQ(module.GetCursorIndex(*entry, rect, 5.0f, 8.0f), 0);
    module.ClearGeneratorCache();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0);
}

class TextMeshCacheAtlasTest : public DynamicFontTest
{
protected:
    void SetUp() override
    {
        DynamicFontTest::SetUp();
        TextMeshCache::Clear();
    }
    void TearDown() override
    {
        // The entries go before the base fixture takes down the fonts and objects they were made
        // from.
        TextMeshCache::Clear();
        DynamicFontTest::TearDown();
    }
};

TEST_F(TextMeshCacheAtlasTest, AnEntryWhoseGenerationRebuildsTheAtlasSurvivesTheClear)
{
    Font* font = NewDynamicFont(regular, 16);
    const std::vector<uint16_t> text = Utf16("M");
    TextMeshRequest request;
    request.text = text.data();
    request.length = 1;
    request.font = font;
    // Four glyphs of about 100 pixels fill the four squares of the first atlas.
    for (int32_t size = 100; size < 104; ++size)
    {
        request.fontSize = size;
        ASSERT_NE(TextMeshCache::Get(request), nullptr);
    }
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 4);
    request.fontSize = 104;
    // The fifth glyph finds no room, and the rebuild it causes empties the cache while this very
    // entry is being made. The four old entries hold outdated texture coordinates and must go, but
    // the new one has to stay valid and end up in the cache.
    CachedTextMesh* entry = TextMeshCache::Get(request);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(TextMeshCache::GetEntryCount(), 1);
    // Getting the same pointer back shows that the entry is really registered and not just
    // returned to the caller.
    EXPECT_EQ(TextMeshCache::Get(request), entry);
    EXPECT_EQ(entry->GetFontSize(), 104);
    ASSERT_NE(entry->GetMesh(), nullptr);
}
