/*
 * Builds the default GUI skin as stored objects: flat generated textures, a script, and a
 * behaviour whose bytes carry the skin's styles. AddDefaultGUISkin makes and places the textures
 * first, because the styles refer to them by instance ID, then places the script and behaviour and
 * registers callbacks that write the behaviour's bytes and type tree. Both callbacks run the same
 * StoredDefaultSkin::Transfer, which keeps the bytes and their description in step.
 * WriteDefaultGUISkinFields uses the same styles and Transfer without a builder, to give the
 * skin's fields alone in either byte order.
 */
#include "tools/DataBuilder/DefaultGUISkin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/GUIStyleData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"

namespace PlayerData
{
namespace
{
// One flat nine-slice texture: a fill and a one-pixel edge.
struct SkinTexture
{
    // The texture's identifier in the built-in resources file, and also the number the style code
    // uses to pick the texture.
    int64_t localIdentifier;
    const char* name;
    // Four bytes per pixel in red, green, blue, alpha order, copied unchanged into the RGBA32
    // image.
    uint8_t fill[4];
    uint8_t edge[4];
};
// With the 4-pixel borders the styles use, a side of 12 leaves 12 - 4 - 4 = 4 pixels in the middle
// to stretch, and the one-pixel edge lies inside the border.
constexpr int32_t kSkinTextureSide = 12;
// The identifiers must run upwards from the first row without gaps, because SetUpDefaultSkinStyles
// turns an identifier into a row index by subtraction. Add new rows at the end with the next
// number.
const SkinTexture kSkinTextures[] = {
    {11001, "GameSkin/box.png", {26, 26, 26, 204}, {64, 64, 64, 255}},
    {11002, "GameSkin/button active.png", {51, 51, 51, 255}, {20, 20, 20, 255}},
    {11003, "GameSkin/button hover.png", {97, 97, 97, 255}, {20, 20, 20, 255}},
    {11004, "GameSkin/button on hover.png", {75, 98, 140, 255}, {20, 20, 20, 255}},
    {11005, "GameSkin/button on.png", {60, 80, 120, 255}, {20, 20, 20, 255}},
    {11006, "GameSkin/button.png", {77, 77, 77, 255}, {20, 20, 20, 255}},
    {11007, "GameSkin/horizontal scrollbar thumb.png", {90, 90, 90, 255}, {30, 30, 30, 255}},
    {11008, "GameSkin/horizontal scrollbar.png", {30, 30, 30, 200}, {15, 15, 15, 255}},
    {11009, "GameSkin/horizontalslider.png", {40, 40, 40, 255}, {15, 15, 15, 255}},
    {11010, "GameSkin/slider thumb active.png", {90, 90, 90, 255}, {30, 30, 30, 255}},
    {11011, "GameSkin/slider thumb.png", {120, 120, 120, 255}, {30, 30, 30, 255}},
    {11012, "GameSkin/slidert humb hover.png", {140, 140, 140, 255}, {30, 30, 30, 255}},
    {11013, "GameSkin/toggle active.png", {45, 45, 45, 255}, {20, 20, 20, 255}},
    {11014, "GameSkin/toggle hover.png", {80, 80, 80, 255}, {20, 20, 20, 255}},
    {11015, "GameSkin/toggle on hover.png", {90, 130, 190, 255}, {20, 20, 20, 255}},
    {11016, "GameSkin/toggle on.png", {70, 110, 170, 255}, {20, 20, 20, 255}},
    {11017, "GameSkin/toggle on active.png", {55, 90, 150, 255}, {20, 20, 20, 255}},
    {11018, "GameSkin/toggle.png", {60, 60, 60, 255}, {20, 20, 20, 255}},
    {11019, "GameSkin/vertical scrollbar thumb.png", {90, 90, 90, 255}, {30, 30, 30, 255}},
    {11020, "GameSkin/vertical scrollbar.png", {30, 30, 30, 200}, {15, 15, 15, 255}},
    {11021, "GameSkin/verticalslider.png", {40, 40, 40, 255}, {15, 15, 15, 255}},
    {11022, "GameSkin/window on.png", {48, 48, 48, 240}, {10, 10, 10, 255}},
    {11023, "GameSkin/window.png", {38, 38, 38, 235}, {10, 10, 10, 255}},
    {11024, "GameSkin/textfield.png", {20, 20, 20, 255}, {70, 70, 70, 255}},
    {11025, "GameSkin/textfield on.png", {20, 20, 20, 255}, {110, 140, 200, 255}},
    {11026, "GameSkin/textfield hover.png", {20, 20, 20, 255}, {100, 100, 100, 255}},
};

// The managed GUISettings' stored fields at their defaults.
struct StoredSkinSettings
{
    bool doubleClickSelectsWord = true;
    bool tripleClickSelectsLine = true;
    ColorRGBAf cursorColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float cursorFlashSpeed = -1.0f;
    ColorRGBAf selectionColor = ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f);

    // The type name this struct reports for itself; it is that of the managed class, not of this
    // struct.
    static const char* GetTypeString() { return "GUISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // A script bool is aligned after itself.
        transfer.Transfer(doubleClickSelectsWord, "m_DoubleClickSelectsWord");
        // Without this padding the next field would start right after the single byte of the bool,
        // and every later field would be read from the wrong offset.
        transfer.Align();
        transfer.Transfer(tripleClickSelectsLine, "m_TripleClickSelectsLine");
        transfer.Align();
        StoredColorRGBAf cursor{cursorColor};
        transfer.Transfer(cursor, "m_CursorColor");
        transfer.Transfer(cursorFlashSpeed, "m_CursorFlashSpeed");
        StoredColorRGBAf selection{selectionColor};
        transfer.Transfer(selection, "m_SelectionColor");
    }
};

// Slot field names of the managed GUISkin in its field order.
const char* const kSkinSlotFields[] = {
    "m_Box", "m_Button", "m_Toggle", "m_Label", "m_TextField", "m_TextArea", "m_Window",
    "m_HorizontalSlider", "m_HorizontalSliderThumb", "m_VerticalSlider", "m_VerticalSliderThumb",
    "m_HorizontalScrollbar", "m_HorizontalScrollbarThumb", "m_HorizontalScrollbarLeftButton",
    "m_HorizontalScrollbarRightButton", "m_VerticalScrollbar", "m_VerticalScrollbarThumb",
    "m_VerticalScrollbarUpButton", "m_VerticalScrollbarDownButton", "m_ScrollView",
};
// Taken from the field name table, so it sizes the slot array and bounds the loops. The SkinSlot
// enum and the style names must list the same 20 slots in the same order.
constexpr size_t kSkinSlotCount = sizeof(kSkinSlotFields) / sizeof(kSkinSlotFields[0]);

// The script object's stored form: the behaviour's own fields (none
// without a behaviour), then the skin's script fields in the managed
// class's order.
struct StoredDefaultSkin
{
    // Not owned. It is read each time the skin is written, so it has to live as long as the
    // callbacks that may write it.
    MonoBehaviour* behaviour = nullptr;
    PPtr<Font> font;
    GUIStyleData slots[kSkinSlotCount];
    std::vector<GUIStyleData> customStyles;
    StoredSkinSettings settings;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The behaviour's fields go first, as the script fields follow them in the stored object.
        // With no behaviour the data starts at m_Font.
        if (behaviour != nullptr)
            behaviour->Transfer(transfer);
        transfer.Transfer(font, "m_Font");
        // The slots are stored as separate named fields, not as an array, so no element count
        // precedes them. The custom styles below are a real list.
        for (size_t i = 0; i < kSkinSlotCount; ++i)
            transfer.Transfer(slots[i], kSkinSlotFields[i]);
        transfer.Transfer(customStyles, "m_CustomStyles");
        transfer.Transfer(settings, "m_Settings");
    }
};

RectOffset MakeSkinOffset(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    RectOffset offset;
    offset.left = left;
    offset.right = right;
    offset.top = top;
    offset.bottom = bottom;
    return offset;
}

enum SkinSlot
{
    // The values index StoredDefaultSkin::slots, so the order must follow kSkinSlotFields. A slot
    // moved in only one of the two lists would be stored under another slot's field name.
    kSlotBox, kSlotButton, kSlotToggle, kSlotLabel, kSlotTextField, kSlotTextArea, kSlotWindow,
    kSlotHorizontalSlider, kSlotHorizontalSliderThumb, kSlotVerticalSlider, kSlotVerticalSliderThumb,
    kSlotHorizontalScrollbar, kSlotHorizontalScrollbarThumb, kSlotHorizontalScrollbarLeftButton,
    kSlotHorizontalScrollbarRightButton, kSlotVerticalScrollbar, kSlotVerticalScrollbarThumb,
    kSlotVerticalScrollbarUpButton, kSlotVerticalScrollbarDownButton, kSlotScrollView,
};

// The slot styles; textures[i] is the instance ID of kSkinTextures[i].
void SetUpDefaultSkinStyles(StoredDefaultSkin& skin, const std::vector<InstanceID>& textures)
{
    auto texture = [&textures](int64_t localIdentifier) {
        GUIStyleTextureReference reference;
        // Identifier 11006 gives index 11006 - 11001 = 5, the sixth row, "GameSkin/button.png".
        // The vector must have an entry for each row, as the index is not checked.
        reference.instanceID = textures[size_t(localIdentifier - kSkinTextures[0].localIdentifier)];
        return reference;
    };
    const ColorRGBAf text(0.9f, 0.9f, 0.9f, 1.0f);
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    const RectOffset border4 = MakeSkinOffset(4, 4, 4, 4);
    const RectOffset margin4 = MakeSkinOffset(4, 4, 4, 4);
    // These are the names the styles themselves carry, apart from the "m_" field names they are
    // stored under, and they are matched to slots by position.
    static const char* const kSlotNames[] = {
        "Box", "Button", "Toggle", "Label", "TextField", "TextArea", "Window", "HorizontalSlider",
        "HorizontalSliderThumb", "VerticalSlider", "VerticalSliderThumb", "HorizontalScrollbar",
        "HorizontalScrollbarThumb", "HorizontalScrollbarLeftButton", "HorizontalScrollbarRightButton",
        "VerticalScrollbar", "VerticalScrollbarThumb", "VerticalScrollbarUpButton", "VerticalScrollbarDownButton",
        "ScrollView",
    };
    for (size_t i = 0; i < kSkinSlotCount; ++i)
    {
        GUIStyleData& style = skin.slots[i];
        style.m_Name = kSlotNames[i];
        // All eight states start with the same light grey text. This loop has to run before the
        // per-slot code, which replaces the colour with white in a few hover states.
        for (GUIStyleState* state : {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused,
                                     &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused})
            state->textColor = text;
    }

    GUIStyleData& box = skin.slots[kSlotBox];
    box.m_Normal.background = texture(11001);
    box.m_Border = border4;
    box.m_Margin = margin4;
    box.m_Padding = MakeSkinOffset(4, 4, 4, 4);
    box.m_Alignment = 1; // upper centre

    GUIStyleData& button = skin.slots[kSlotButton];
    button.m_Normal.background = texture(11006);
    button.m_Hover.background = texture(11003);
    button.m_Hover.textColor = white;
    button.m_Active.background = texture(11002);
    button.m_OnNormal.background = texture(11005);
    button.m_OnHover.background = texture(11004);
    button.m_OnHover.textColor = white;
    // The texture table has no separate image for a button that is both on and pressed, so the
    // plain "on" image is used again. The toggle does have one, 11017.
    button.m_OnActive.background = texture(11005);
    button.m_Border = border4;
    button.m_Margin = margin4;
    button.m_Padding = MakeSkinOffset(6, 6, 3, 3);
    button.m_Alignment = 4; // middle centre
    button.m_Clipping = 1;

    GUIStyleData& toggle = skin.slots[kSlotToggle];
    toggle.m_Normal.background = texture(11018);
    toggle.m_Hover.background = texture(11014);
    toggle.m_Active.background = texture(11013);
    toggle.m_OnNormal.background = texture(11016);
    toggle.m_OnHover.background = texture(11015);
    toggle.m_OnActive.background = texture(11017);
    toggle.m_Border = border4;
    toggle.m_Margin = margin4;
    toggle.m_Padding = MakeSkinOffset(6, 6, 3, 3);
    toggle.m_Clipping = 1;

    GUIStyleData& label = skin.slots[kSlotLabel];
    label.m_Padding = MakeSkinOffset(2, 2, 3, 3);
    label.m_Margin = margin4;
    label.m_WordWrap = true;

    // Text fields and text areas share everything but word wrap, which only the text area turns
    // on.
    for (SkinSlot slot : {kSlotTextField, kSlotTextArea})
    {
        GUIStyleData& field = skin.slots[slot];
        field.m_Normal.background = texture(11024);
        field.m_Hover.background = texture(11026);
        field.m_Focused.background = texture(11025);
        field.m_OnNormal.background = texture(11025);
        field.m_Border = border4;
        field.m_Margin = margin4;
        field.m_Padding = MakeSkinOffset(3, 3, 3, 3);
        field.m_Clipping = 1;
        field.m_WordWrap = slot == kSlotTextArea;
    }

    // The title sits in the top padding: the content is shifted up into it.
    GUIStyleData& window = skin.slots[kSlotWindow];
    window.m_Normal.background = texture(11023);
    window.m_OnNormal.background = texture(11022);
    window.m_Border = border4;
    window.m_Padding = MakeSkinOffset(8, 8, 20, 8);
    // The top padding puts the content 20 pixels down and this offset lifts it by 18, so the title
    // starts 2 pixels below the window's top. Change the two together.
    window.m_ContentOffset = Vector2f(0.0f, -18.0f);
    window.m_Alignment = 1;

    GUIStyleData& horizontalSlider = skin.slots[kSlotHorizontalSlider];
    horizontalSlider.m_Normal.background = texture(11009);
    horizontalSlider.m_Border = border4;
    horizontalSlider.m_Margin = margin4;
    // The bar is 12 pixels high, the same as the thumb's fixed size below, so the thumb fills it.
    // The vertical slider does the same with its width.
    horizontalSlider.m_FixedHeight = 12.0f;
    horizontalSlider.m_ImagePosition = kImageOnly;
    GUIStyleData& verticalSlider = skin.slots[kSlotVerticalSlider];
    verticalSlider.m_Normal.background = texture(11021);
    verticalSlider.m_Border = border4;
    verticalSlider.m_Margin = margin4;
    verticalSlider.m_FixedWidth = 12.0f;
    // The vertical bars swap the stretch directions: the width is fixed, and the height grows with
    // the space available.
    verticalSlider.m_StretchWidth = false;
    verticalSlider.m_StretchHeight = true;
    verticalSlider.m_ImagePosition = kImageOnly;
    for (SkinSlot slot : {kSlotHorizontalSliderThumb, kSlotVerticalSliderThumb})
    {
        GUIStyleData& thumb = skin.slots[slot];
        thumb.m_Normal.background = texture(11011);
        thumb.m_Hover.background = texture(11012);
        thumb.m_Active.background = texture(11010);
        thumb.m_Border = border4;
        thumb.m_FixedWidth = 12.0f;
        thumb.m_FixedHeight = 12.0f;
        thumb.m_ImagePosition = kImageOnly;
    }

    GUIStyleData& horizontalScrollbar = skin.slots[kSlotHorizontalScrollbar];
    horizontalScrollbar.m_Normal.background = texture(11008);
    horizontalScrollbar.m_Border = border4;
    horizontalScrollbar.m_Margin = margin4;
    horizontalScrollbar.m_FixedHeight = 15.0f;
    horizontalScrollbar.m_ImagePosition = kImageOnly;
    GUIStyleData& horizontalThumb = skin.slots[kSlotHorizontalScrollbarThumb];
    horizontalThumb.m_Normal.background = texture(11007);
    horizontalThumb.m_Border = border4;
    // Two pixels less than the 15-pixel bar, which leaves room for the bar to show around the
    // thumb. The vertical thumb uses the same pair of sizes for its width.
    horizontalThumb.m_FixedHeight = 13.0f;
    horizontalThumb.m_ImagePosition = kImageOnly;
    GUIStyleData& verticalScrollbar = skin.slots[kSlotVerticalScrollbar];
    verticalScrollbar.m_Normal.background = texture(11020);
    verticalScrollbar.m_Border = border4;
    verticalScrollbar.m_Margin = margin4;
    verticalScrollbar.m_FixedWidth = 15.0f;
    verticalScrollbar.m_StretchWidth = false;
    verticalScrollbar.m_StretchHeight = true;
    verticalScrollbar.m_ImagePosition = kImageOnly;
    GUIStyleData& verticalThumb = skin.slots[kSlotVerticalScrollbarThumb];
    verticalThumb.m_Normal.background = texture(11019);
    verticalThumb.m_Border = border4;
    verticalThumb.m_FixedWidth = 13.0f;
    verticalThumb.m_StretchWidth = false;
    verticalThumb.m_StretchHeight = true;
    verticalThumb.m_ImagePosition = kImageOnly;
    // The scrollbars' step buttons are not drawn: no size, no background.
    for (SkinSlot slot : {kSlotHorizontalScrollbarLeftButton, kSlotHorizontalScrollbarRightButton,
                          kSlotVerticalScrollbarUpButton, kSlotVerticalScrollbarDownButton})
        skin.slots[slot].m_StretchWidth = false;

    GUIStyleData& scrollView = skin.slots[kSlotScrollView];
    scrollView.m_StretchHeight = true;
}

// Makes one table row into a texture of a single flat colour with a one-pixel frame. Returns null
// when the texture cannot be produced, sized or opened for writing; placing it in a file is left
// to the caller.
Texture2D* MakeSkinTexture(PlayerDataBuilder& builder, const SkinTexture& row)
{
    Texture2D* texture = builder.Produce<Texture2D>();
    if (texture == nullptr || !texture->InitTexture(kSkinTextureSide, kSkinTextureSide, kTexFormatRGBA32, 0, 1, -1, 0))
        return nullptr;
    texture->SetName(row.name);
    texture->SetWrapMode(1);
    ImageReference image;
    if (!texture->GetWriteImageReference(image, 0, 0))
        return nullptr;
    for (int32_t y = 0; y < kSkinTextureSide; ++y)
        for (int32_t x = 0; x < kSkinTextureSide; ++x)
        {
            // A pixel is on the edge when either coordinate is 0 or 11. That gives 44 edge pixels
            // and a 10 by 10 fill, 100 pixels, out of 144.
            const bool edge = x == 0 || y == 0 || x == kSkinTextureSide - 1 || y == kSkinTextureSide - 1;
            // Rows are addressed through GetRowPtr, so no assumption is made about the distance
            // between them; within a row, pixels are 4 bytes apart.
            std::memcpy(image.GetRowPtr(y) + x * 4, edge ? row.edge : row.fill, 4);
        }
    return texture;
}

// Writes one skin into bytes, replacing what was there. The result is false, with bytes untouched,
// when the writer cannot complete.
bool WriteDefaultSkin(StoredDefaultSkin& skin, std::vector<uint8_t>& bytes,
                      uint32_t flags = kReadWriteFromSerializedFile)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    BinaryWrite transfer(flags, sink);
    skin.Transfer(transfer);
    transfer.Align();
    // Completion comes before the length is read, so the blocks copied below hold the whole
    // object.
    if (!transfer.CompleteWriting())
        return false;
    bytes.resize(sink.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, sink.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return true;
}
}

bool AddDefaultGUISkin(PlayerDataBuilder& builder, Font* builtinFont)
{
    std::vector<InstanceID> textures;
    for (const SkinTexture& row : kSkinTextures)
    {
        Texture2D* texture = MakeSkinTexture(builder, row);
        // Place must return the very identifier that was asked for; any other answer counts as
        // failure, since the file's contents are looked up by these fixed numbers.
        if (texture == nullptr ||
            builder.Place(kBuiltinResourcesFile, texture, row.localIdentifier) != row.localIdentifier)
        {
            ErrorString(FormatString("Data builder: the skin texture \"%s\" cannot be made.", row.name));
            return false;
        }
        // Pushed in table order, which the index arithmetic in SetUpDefaultSkinStyles relies on.
        textures.push_back(texture->GetInstanceID());
    }
    MonoScript* script = builder.Produce<MonoScript>();
    MonoBehaviour* behaviour = builder.Produce<MonoBehaviour>();
    if (script == nullptr || behaviour == nullptr)
        return false;
    script->SetName("GUISkin");
    script->Init("", "GUISkin", "TavixEngine", "TavixEngine.dll", false);
    behaviour->SetName("GameSkin");
    // The behaviour refers to its script by instance ID, so the script has to be produced first.
    behaviour->SetScriptReferenceInternal(script->GetInstanceID());
    if (builder.Place(kBuiltinResourcesFile, script, kGUISkinScriptIdentifier) != kGUISkinScriptIdentifier ||
        builder.Place(kBuiltinResourcesFile, behaviour, kDefaultGUISkinIdentifier) != kDefaultGUISkinIdentifier)
        return false;

    // Shared because both callbacks below capture it and may run after this function has returned;
    // the skin lives until the last of them is gone.
    auto skin = std::make_shared<StoredDefaultSkin>();
    skin->behaviour = behaviour;
    skin->font = PPtr<Font>(builtinFont);
    SetUpDefaultSkinStyles(*skin, textures);
    // The behaviour is given its own writer because the skin's script fields are not part of
    // MonoBehaviour itself. The second callback describes the same data as a type tree, so a field
    // added to Transfer shows up in both.
    builder.SetObjectBytesWriter(
        behaviour, [skin](Object&, std::vector<uint8_t>& bytes) { return WriteDefaultSkin(*skin, bytes); },
        [skin](Object&, TypeTree& tree) { GenerateTypeTree(*skin, "MonoBehaviour", tree, 0); });
    return true;
}

bool WriteDefaultGUISkinFields(bool bigEndian, int32_t customStyleCount, std::vector<uint8_t>& bytes)
{
    StoredDefaultSkin skin;
    // No textures exist here, so the references are value-initialised IDs. The vector still needs
    // the table's length for the index lookups to stay in range.
    SetUpDefaultSkinStyles(skin, std::vector<InstanceID>(sizeof(kSkinTextures) / sizeof(kSkinTextures[0])));
    for (int32_t i = 0; i < customStyleCount; ++i)
    {
        // Every other one repeats the button's name: the later one wins.
        GUIStyleData custom = skin.slots[i % 2 == 0 ? kSlotBox : kSlotButton];
        // For a count of 4 the names are "Custom 0", "button", "Custom 2", "button". A count of 0
        // or less leaves the list empty.
        custom.m_Name = i % 2 == 0 ? "Custom " + std::to_string(i) : std::string("button");
        // A different size for each style, 10, 11, 12 and so on, so that styles with the same name
        // can be told apart.
        custom.m_FontSize = 10 + i;
        skin.customStyles.push_back(custom);
    }
    // Flags are 0 here instead of the serialized-file default, and the skin has no behaviour, so
    // only the script fields are written.
    if (!WriteDefaultSkin(skin, bytes, 0))
        return false;
    if (!bigEndian)
        return true;
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(skin, "GUISkin", tree, 0);
    // Values of different widths lie side by side, so the bytes cannot be reversed blindly; the
    // type tree tells where each value starts and how wide it is. It is generated from the same
    // skin that was written, so the two agree.
    return SwapObjectBytesByTypeTree(bytes, tree);
}
}
