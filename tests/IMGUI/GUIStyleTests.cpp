// The native GUI style on the recording device, with a baked test font
// through the text module and test materials as the GUI's clip materials:
// which state draws, colours and culling, measuring, clipping, the cursor
// and the composition underline, the content layout, and the stored form.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Seam.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"
#include "tests/TextRendering/TextTestSupport.h"

namespace
{
// One drawn quad or text mesh as the device saw it: the extent of its
// positions and its first vertex colour.
struct GUIStyleDrawn
{
    float left, top, right, bottom;
    ColorRGBA32 color;
    // True when the draw did not come from the dynamic vertex buffer, which is how text meshes are
    // told from quads.
    bool text;
};

// Relies on the vertex layout: three position floats at the start of each vertex, then a 32-bit
// colour at byte 12. A change to that layout has to be followed here.
GUIStyleDrawn DescribeGUIDraw(const RecordedDraw& draw)
{
    // The extent starts inside out, so the first vertex replaces all four sides. A draw without
    // vertices keeps this inverted extent and the default colour.
    GUIStyleDrawn drawn{1e9f, 1e9f, -1e9f, -1e9f, ColorRGBA32(), !draw.dynamicVBO};
    for (uint32_t v = 0; v < draw.vertexCount; ++v)
    {
        float p[3];
        std::memcpy(p, draw.vertices.data() + size_t(v) * draw.stride, sizeof(p));
        drawn.left = std::min(drawn.left, p[0]);
        drawn.right = std::max(drawn.right, p[0]);
        drawn.top = std::min(drawn.top, p[1]);
        drawn.bottom = std::max(drawn.bottom, p[1]);
    }
    if (draw.vertexCount > 0)
        std::memcpy(&drawn.color, draw.vertices.data() + 12, sizeof(ColorRGBA32));
    return drawn;
}

GUIContentData GUIStyleTestContent(const char* text)
{
    GUIContentData content;
    content.text = UTF16String(text);
    return content;
}
}

// Replaces several process-wide services for one test: the graphics device, the text module, the
// mesh drawing functions and the GUI materials. TearDown has to undo each of them, or later tests
// would run against members of a destroyed fixture.
class GUIStyleTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // Cleared at both ends, so text meshes cached by one test are not drawn in another.
        TextMeshCache::Clear();
        m_SavedDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&device);
        // Created once the recording device is current and destroyed before the saved device
        // returns, so both steps run on the same device.
        CreateBuiltinTextures();
        SetITextRendering(&m_Text);
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
        shader = MakeShaderAsset("Shader \"Test/GUI\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } "
                                 "SubShader { " + CompiledPass(0, 1) + "} }",
                                 {TestProgram{}, TestProgram{}});
        // Quads and text get separate materials, so a test can read the background texture from
        // the clip material without text drawing interfering.
        clipMaterial = Material::CreateFromShader(shader.get(), 0);
        textMaterial = Material::CreateFromShader(shader.get(), 0);
        SetGUIDrawingMaterials(nullptr, clipMaterial, textMaterial);
        font = NewBakedTestFont();
        style.m_Font = GUIStyleFontReference{font->GetInstanceID()};
        normalBackground = NewTexture(16, 8);
        activeBackground = NewTexture(4, 4);
        SetGUIStyleDefaultFont(0);

        gui = GetGUIState(0);
        ASSERT_NE(gui, nullptr);
        gui->m_Enabled = 1;
        gui->m_Color = gui->m_BackgroundColor = gui->m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        gui->m_KeyboardControl = 0;
        gui->m_WindowHasFocus = 1;
        GetControlIDState().hotControl = 0;
        GetControlIDState().hoverAllowed = true;
        gui->GetEvent() = InputEvent(0);
        gui->GetEvent().type = InputEvent::kRepaint;
        gui->m_Clip.Begin(gui->GetEvent());
        // Comes last, so the draw counts in the tests start from zero whatever the setup did on
        // the device.
        device.ClearLog();
    }
    void TearDown() override
    {
        gui->m_Clip.Clear();
        TextMeshCache::Clear();
        ReleaseGUIDrawingResources();
        SetITextRendering(nullptr);
        (void)shader.release();
        TextTest::TearDown();
        DestroyBuiltinTextures();
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        SetGfxDevice(m_SavedDevice);
    }

    // Goes through Object::Produce because styles refer to their backgrounds by instance ID, not
    // by pointer.
    static Texture2D* NewTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0);
        return texture;
    }
    // Returns every draw since the last ClearLog, in the order the device received them. Tests
    // that draw more than once clear the log in between if they want to count a single call.
    std::vector<GUIStyleDrawn> Drawn() const
    {
        std::vector<GUIStyleDrawn> drawn;
        for (const RecordedDraw& draw : device.GetDraws())
            drawn.push_back(DescribeGUIDraw(draw));
        return drawn;
    }
    // The visible rectangle becomes (0, 0, 100, 100).
    void PushScreenClip()
    {
        Vector2f scroll(0.0f, 0.0f);
        gui->m_Clip.Push(gui->GetEvent(), Rectf(0.0f, 0.0f, 100.0f, 100.0f), scroll, Vector2f(0.0f, 0.0f));
    }

    RecordingGfxDevice device;
    GfxDevice* m_SavedDevice = nullptr;
    TextRenderingModule m_Text;
    ShaderAssetPtr shader;
    Material* clipMaterial = nullptr;
    Material* textMaterial = nullptr;
    Font* font = nullptr;
    Texture2D* normalBackground = nullptr;
    Texture2D* activeBackground = nullptr;
    GUIState* gui = nullptr;
    GUIStyle style;
};

TEST_F(GUIStyleTest, AStateCountsOnlyWithABackground)
{
    style.m_Normal.background = GUIStyleTextureReference{normalBackground->GetInstanceID()};
    style.m_Active.background = GUIStyleTextureReference{activeBackground->GetInstanceID()};
    // Shares its texture with the active state. That does no harm, because the cases compare the
    // addresses of the states and not their backgrounds.
    style.m_OnNormal.background = GUIStyleTextureReference{activeBackground->GetInstanceID()};
    const struct
    {
        bool hover, active, on, focus, enabled;
        const GUIStyleState* chosen;
    } cases[] = {
        {true, false, false, false, true, &style.m_Normal},   // hover has no background
        {true, true, false, false, true, &style.m_Active},
        {false, true, false, false, true, &style.m_Normal},   // active needs the hover too
        {true, true, false, false, false, &style.m_Normal},   // disabled
        {false, false, false, true, true, &style.m_Normal},   // focused has none either
        {true, false, true, false, true, &style.m_OnNormal},
    };
    // Each row is hover, active, on, focus, enabled. Hover with active picks the active state, but
    // dropping the hover or disabling the GUI falls back to normal.
    for (const auto& c : cases)
    {
        gui->m_Enabled = c.enabled ? 1 : 0;
        EXPECT_EQ(&style.ChooseState(*gui, c.hover, c.active, c.on, c.focus), c.chosen)
            << c.hover << c.active << c.on << c.focus << c.enabled;
    }
    // On without any on-state: normal.
    style.m_OnNormal.background = GUIStyleTextureReference();
    EXPECT_EQ(&style.ChooseState(*gui, false, false, true, false), &style.m_Normal);
}

// The call passes hover as true, yet the text must come out in the normal state's red, not the
// hover state's green: a state without a background is passed over as a whole, text colour
// included.
TEST_F(GUIStyleTest, AHoverWithoutBackgroundDrawsTheNormalLookAndDisabledHalvesBothAlphas)
{
    style.m_Normal.background = GUIStyleTextureReference{normalBackground->GetInstanceID()};
    style.m_Normal.textColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    style.m_Hover.textColor = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    const GUIContentData content = GUIStyleTestContent("ab");
    for (int enabled : {1, 0})
    {
        device.ClearLog();
        gui->m_Enabled = enabled;
        style.Draw(*gui, Rectf(10.0f, 20.0f, 40.0f, 30.0f), content, true, false, false, false);
        const std::vector<GUIStyleDrawn> drawn = Drawn();
        ASSERT_EQ(drawn.size(), 2u) << "background, then text";
        EXPECT_FALSE(drawn[0].text);
        EXPECT_TRUE(drawn[1].text);
        // Half of 255 is 127.5, which is stored as 128.
        const uint8_t alpha = enabled ? 255 : 128;
        EXPECT_EQ(drawn[0].color, ColorRGBA32(255, 255, 255, alpha));
        EXPECT_EQ(drawn[1].color, ColorRGBA32(255, 0, 0, alpha));
        EXPECT_EQ(clipMaterial->GetTexture(ShaderPropertyName("_MainTex").GetID()), normalBackground);
    }
}

// The visible area runs from 0 to 100. Rectangles at y -50 to -30 and 130 to 150 are skipped. The
// third covers y -10 to 10 and is drawn although x -30 to -10 lies wholly to the left, so only the
// vertical position decides.
TEST_F(GUIStyleTest, OnlyRectanglesWhollyAboveOrBelowTheVisibleAreaAreSkipped)
{
    style.m_Normal.background = GUIStyleTextureReference{normalBackground->GetInstanceID()};
    PushScreenClip();
    const GUIContentData none;
    style.Draw(*gui, Rectf(10.0f, -50.0f, 20.0f, 20.0f), none, false, false, false, false);
    style.Draw(*gui, Rectf(10.0f, 130.0f, 20.0f, 20.0f), none, false, false, false, false);
    EXPECT_TRUE(Drawn().empty());
    style.Draw(*gui, Rectf(-30.0f, -10.0f, 20.0f, 20.0f), none, false, false, false, false);
    const std::vector<GUIStyleDrawn> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].top, -10.0f);
    EXPECT_EQ(drawn[0].left, -30.0f);
    EXPECT_EQ(drawn[0].bottom, 10.0f);
}

TEST_F(GUIStyleTest, ClippedContentWithoutOverlapDrawsNothing)
{
    style.m_Clipping = 1;
    // Moves the text to about y 500, far below the visible area that ends at 100, while the
    // style's rectangle itself stays visible.
    style.m_ContentOffset = Vector2f(0.0f, 500.0f);
    PushScreenClip();
    // Content wider than its 10-pixel rectangle, moved off the visible area.
    style.Draw(*gui, Rectf(0.0f, 0.0f, 10.0f, 20.0f), GUIStyleTestContent("abcdef"), false, false, false, false);
    EXPECT_TRUE(Drawn().empty());
    // In place it draws, clipped to the content rectangle.
    style.m_ContentOffset = Vector2f(0.0f, 0.0f);
    // Six glyphs of 6 pixels make 36, more than the 10 available, so clipping is really needed.
    // The single draw is the text, as this style has no background.
    style.Draw(*gui, Rectf(0.0f, 0.0f, 10.0f, 20.0f), GUIStyleTestContent("abcdef"), false, false, false, false);
    EXPECT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(GetGUIClipRect(), Rectf(0.0f, 0.0f, 100.0f, 100.0f)) << "the visible rectangle is set back";
}

TEST_F(GUIStyleTest, MeasuringEmptyContentWrappedTextAndFixedSizes)
{
    // The order is left, right, top, bottom, so padding adds 2 + 3 = 5 to widths and 4 + 5 = 9 to
    // heights.
    style.m_Padding = RectOffset{2, 3, 4, 5};
    // Empty content still takes up one line of 12, so an empty control keeps its height.
    EXPECT_EQ(style.CalcSize(*gui, GUIContentData()), Vector2f(5.0f, 12.0f + 9.0f));
    // "abcdefghij": 10 glyphs advancing 6.
    const GUIContentData text = GUIStyleTestContent("abcdefghij");
    // 10 glyphs of 6 give 60, plus 5 of padding.
    EXPECT_EQ(style.CalcSize(*gui, text), Vector2f(65.0f, 12.0f + 9.0f));
    float low = -1.0f, high = -1.0f;
    style.CalcMinMaxWidth(*gui, text, low, high);
    EXPECT_EQ(low, 65.0f);
    EXPECT_EQ(high, 65.0f);
    // Word wrap lowers only the minimum. The maximum remains the width of the text on a single
    // line.
    style.m_WordWrap = true;
    style.CalcMinMaxWidth(*gui, text, low, high);
    EXPECT_EQ(low, 32.0f + 5.0f);
    EXPECT_EQ(high, 65.0f);
    // Padding leaves 35 - 5 = 30 pixels. The whole text needs 54, but each word needs only 24, so
    // it breaks at the space into two lines.
    EXPECT_EQ(style.CalcHeight(*gui, GUIStyleTestContent("abcd efgh"), 35.0f), 24.0f + 9.0f)
        << "two lines of 12 in 30 pixels";
    // A fixed width replaces both results outright: no padding is added to the 50.
    style.m_FixedWidth = 50.0f;
    style.CalcMinMaxWidth(*gui, text, low, high);
    EXPECT_EQ(low, 50.0f);
    EXPECT_EQ(high, 50.0f);
    style.m_FixedHeight = 7.0f;
    EXPECT_EQ(style.CalcSize(*gui, text), Vector2f(50.0f, 7.0f));

    // Without the text module the outputs stay as they were.
    SetITextRendering(nullptr);
    // The fixed width goes back to 0 so that it cannot supply the result, and -1 in both outputs
    // reveals any write.
    style.m_FixedWidth = 0.0f;
    low = high = -1.0f;
    style.CalcMinMaxWidth(*gui, text, low, high);
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, -1.0f);
}

// The test font's line is 12 high at its own size, which size 0 selects. Size 20 gives 24, a
// factor of 1.2, and 600 is cut to 500 first, so both of the last two rows give 500 * 1.2 = 600.
TEST_F(GUIStyleTest, TheLineHeightScalesToTheFontSizeUpTo500)
{
    const struct
    {
        int32_t size;
        float height;
    } cases[] = {{0, 12.0f}, {20, 24.0f}, {600, 600.0f}, {500, 600.0f}};
    for (const auto& c : cases)
    {
        style.m_FontSize = c.size;
        EXPECT_EQ(style.GetLineHeight(), c.height) << c.size;
    }
}

// Three glyphs of 6 put the cursor at x 18. In a rectangle 30 wide it stays there; in one 18 wide
// it would fall on the right edge, so it is drawn at 17.
TEST_F(GUIStyleTest, ACursorAfterTheLastCharacterAtTheRightEdgeMovesOnePixelLeft)
{
    const GUIContentData content = GUIStyleTestContent("abc");
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    for (float width : {30.0f, 18.0f})
    {
        device.ClearLog();
        // Equal first and last positions mean a bare cursor after the third character, with no
        // selection. The style has no background, so the first draw is the cursor.
        style.DrawWithTextSelection(*gui, Rectf(0.0f, 0.0f, width, 20.0f), content, false, false, false, true, false,
                                    3, 3, white, white);
        const std::vector<GUIStyleDrawn> drawn = Drawn();
        ASSERT_GE(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].left, width == 18.0f ? 17.0f : 18.0f) << width;
        // The cursor is as tall as one line of text, not as the 20-pixel rectangle.
        EXPECT_EQ(drawn[0].bottom - drawn[0].top, 12.0f);
    }
}

TEST_F(GUIStyleTest, ACompositionUnderlineWithoutAFontDrawsNothingAndEnds)
{
    style.m_Font = GUIStyleFontReference();
    // Catches the message about the absent font, so the test can check that it was logged.
    LogCapture log;
    style.DrawWithTextSelection(*gui, Rectf(0.0f, 0.0f, 50.0f, 20.0f), GUIStyleTestContent("abc"), false, false, false,
                                true, true, 0, 3, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    // Only the cursor, of no height: no underline, no text.
    const std::vector<GUIStyleDrawn> fontless = Drawn();
    ASSERT_EQ(fontless.size(), 1u);
    // Without a font the line height is 0, so the cursor quad is still sent but has no extent from
    // top to bottom.
    EXPECT_EQ(fontless[0].top, fontless[0].bottom);
    EXPECT_TRUE(log.Contains("Couldn't load default font or font material!"));
    // With the font: one underline per line, then the cursor.
    style.m_Font = GUIStyleFontReference{font->GetInstanceID()};
    device.ClearLog();
    style.DrawWithTextSelection(*gui, Rectf(0.0f, 0.0f, 50.0f, 20.0f), GUIStyleTestContent("abc"), false, false, false,
                                true, true, 0, 3, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    const std::vector<GUIStyleDrawn> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 3u) << "underline, cursor, text";
    EXPECT_EQ(drawn[0].left, 0.0f);
    // Three glyphs cover 18 pixels, and the underline runs one pixel further.
    EXPECT_EQ(drawn[0].right, 19.0f);
}

// Row two, traced: image, a gap of 1 and text are 10 + 1 + 20 = 31 wide, so centring starts at
// 34.5, rounded to 35, and the text follows at 46. The text is 12 high and starts at 14; the lower
// image is centred beside it at 15.
TEST_F(GUIStyleTest, ContentRectanglesPlaceImageAndText)
{
    const Rectf c(0.0f, 0.0f, 100.0f, 40.0f);
    const struct
    {
        // Alignment counts through a grid of three by three: 0 is the upper left, 2 the upper
        // right, 4 the centre and 8 the lower right.
        int32_t position, alignment;
        Vector2f image, text;
        Rectf imageRect, textRect;
    } cases[] = {
        {kImageLeft, 0, {10, 10}, {20, 12}, {0, 1, 10, 10}, {11, 0, 20, 12}},
        {kImageLeft, 4, {10, 10}, {20, 12}, {35, 15, 10, 10}, {46, 14, 20, 12}},
        {kImageAbove, 0, {10, 10}, {20, 12}, {5, 0, 10, 10}, {0, 10, 20, 12}},
        {kImageOnly, 8, {200, 20}, {20, 12}, {0, 30, 100, 10}, {0, 0, 0, 0}},
        {kTextOnly, 2, {10, 10}, {20, 12}, {0, 0, 0, 0}, {80, 0, 20, 12}},
    };
    for (const auto& k : cases)
    {
        Rectf image, text;
        // An image too large for the area is scaled in proportion: 200 by 20 becomes 100 by 10 and
        // sits at y 30, the bottom of the 40. The part a position leaves out gets an empty
        // rectangle.
        CalcContentRects(c, k.image, k.text, k.position, k.alignment, Vector2f(0.0f, 0.0f), image, text);
        EXPECT_EQ(image, k.imageRect) << k.position << " " << k.alignment;
        EXPECT_EQ(text, k.textRect) << k.position << " " << k.alignment;
    }
}

// Checks the layout in the type tree and then two ways of reading the same bytes: straight
// through, and guided by the tree.
TEST_F(GUIStyleTest, TheStoredFormKeepsEveryFieldInItsOrder)
{
    GUIStyle written;
    written.m_Name = "box";
    written.m_Hover.background = GUIStyleTextureReference{normalBackground->GetInstanceID()};
    written.m_OnFocused.textColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    written.m_Padding = RectOffset{1, 2, 3, 4};
    written.m_Overflow = RectOffset{-1, 0, 0, 9};
    written.m_Font = GUIStyleFontReference{font->GetInstanceID()};
    written.m_FontSize = 14;
    written.m_FontStyle = 3;
    written.m_Alignment = 4;
    written.m_WordWrap = true;
    written.m_RichText = false;
    written.m_Clipping = 1;
    written.m_ImagePosition = kImageAbove;
    written.m_ContentOffset = Vector2f(2.5f, -1.0f);
    written.m_FixedWidth = 30.0f;
    written.m_FixedHeight = 20.0f;
    written.m_StretchWidth = false;
    written.m_StretchHeight = true;

    TypeTree tree;
    GenerateTypeTree(written, "GUIStyle", tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.GetName());
    // The plain binary form has no names, so the order of the fields is the format: moving one
    // breaks stored data. The member m_Clipping is stored under the name m_TextClipping.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "m_Name", "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover",
                         "m_OnActive", "m_OnFocused", "m_Border", "m_Margin", "m_Padding", "m_Overflow", "m_Font",
                         "m_FontSize", "m_FontStyle", "m_Alignment", "m_WordWrap", "m_RichText", "m_TextClipping",
                         "m_ImagePosition", "m_ContentOffset", "m_FixedWidth", "m_FixedHeight", "m_StretchWidth",
                         "m_StretchHeight"}));

    const std::vector<uint8_t> bytes = WriteBytes(written);
    GUIStyle read;
    // The count must equal the full size. A field read with the wrong width or left out would show
    // up here even if the values compared below happened to match.
    EXPECT_EQ(ReadBytes<BinaryRead>(bytes, read), bytes.size());
    GUIStyle versioned;
    // Uses the tree generated above as the description of the stored bytes, so it must come from
    // the same type that wrote them.
    ReadVersioned(bytes, tree, versioned, "GUIStyle");
    for (const GUIStyle* copy : {&read, &versioned})
    {
        EXPECT_EQ(copy->m_Name, "box");
        EXPECT_EQ(copy->m_Hover.background, written.m_Hover.background);
        EXPECT_EQ(copy->m_OnFocused.textColor, written.m_OnFocused.textColor);
        EXPECT_EQ(copy->m_Overflow.bottom, 9);
        EXPECT_EQ(copy->m_Font, written.m_Font);
        EXPECT_EQ(copy->m_FontStyle, 3);
        EXPECT_FALSE(copy->m_RichText);
        EXPECT_EQ(copy->m_ImagePosition, kImageAbove);
        EXPECT_EQ(copy->m_ContentOffset, written.m_ContentOffset);
        EXPECT_EQ(copy->m_FixedHeight, 20.0f);
        EXPECT_FALSE(copy->m_StretchWidth);
        EXPECT_TRUE(copy->m_StretchHeight);
    }
}
