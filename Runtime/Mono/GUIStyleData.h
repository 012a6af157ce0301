#pragma once
// The stored form of an immediate-mode GUI style, the native value behind a
// managed GUIStyle: a name, eight interaction states (a background texture
// reference and a text colour each), four edge offsets, a font reference
// and the layout settings. The GUI module's GUIStyle (Runtime/IMGUI/GUIStyle.h)
// adds the drawing and measuring to this record; the script layer reads and
// writes it for script fields of the managed class the module reports.
//
// Stored as "GUIStyle": "m_Name", "m_Normal" ... "m_OnFocused" (each
// "GUIStyleState": "m_Background" PPtr<Texture2D>, "m_TextColor"), "m_Border",
// "m_Margin", "m_Padding", "m_Overflow", "m_Font" PPtr<Font>, "m_FontSize",
// "m_FontStyle", "m_Alignment", "m_WordWrap", "m_RichText", "m_TextClipping",
// "m_ImagePosition", "m_ContentOffset", "m_FixedWidth", "m_FixedHeight",
// "m_StretchWidth", "m_StretchHeight". A plain value type.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/RectOffset.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StoredColorRGBAf.h"
#include "Runtime/Serialize/TransferMath.h"

// Object references of a style by instance ID (0: none), stored as the
// reference forms "PPtr<Texture2D>" and "PPtr<Font>"; resolving them is the
// GUI module's.
struct GUIStyleTextureReference
{
    InstanceID instanceID = kInstanceIDNone;
    bool operator==(const GUIStyleTextureReference& other) const { return instanceID == other.instanceID; }
};
struct GUIStyleFontReference
{
    InstanceID instanceID = kInstanceIDNone;
    bool operator==(const GUIStyleFontReference& other) const { return instanceID == other.instanceID; }
};

template<class Reference, const char* kTypeName>
struct GUIStyleReferenceTraits
{
    static const char* GetTypeString(const Reference*) { return kTypeName; }
    static constexpr bool IsBasicType() { return false; }
    // Any stored reference type reads into it (a PPtr<Texture> as well).
    static constexpr bool AcceptsAnyStoredType() { return true; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStoredSize() { return 12; }
    template<class TransferFunction>
    static void Transfer(Reference& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data.instanceID, &data);
    }
};
inline constexpr char kGUIStyleTextureReferenceType[] = "PPtr<Texture2D>";
inline constexpr char kGUIStyleFontReferenceType[] = "PPtr<Font>";
template<>
struct SerializeTraits<GUIStyleTextureReference>
    : GUIStyleReferenceTraits<GUIStyleTextureReference, kGUIStyleTextureReferenceType>
{
};
template<>
struct SerializeTraits<GUIStyleFontReference> : GUIStyleReferenceTraits<GUIStyleFontReference, kGUIStyleFontReferenceType>
{
};

// Background (none: 0) and text colour of one interaction state.
struct GUIStyleState
{
    GUIStyleTextureReference background;
    ColorRGBAf textColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);

    static const char* GetTypeString() { return "GUIStyleState"; }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinimumStoredSize = 28;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(background, "m_Background");
        StoredColorRGBAf color{textColor};
        transfer.Transfer(color, "m_TextColor");
    }
};

enum ImagePosition : int32_t
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

struct GUIStyleData
{
    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    GUIStyleFontReference m_Font;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_Clipping = 0;
    int32_t m_ImagePosition = kImageLeft;
    Vector2f m_ContentOffset = Vector2f(0.0f, 0.0f);
    Vector2f m_ClipOffset = Vector2f(0.0f, 0.0f);  // not stored
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    static constexpr bool kMightContainPPtr = true;
    // The name's count, eight states, four offsets, the font and 44 bytes of settings.
    static constexpr size_t kMinimumStoredSize = 4 + 8 * 28 + 4 * 16 + 12 + 44;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Normal, "m_Normal");
        transfer.Transfer(m_Hover, "m_Hover");
        transfer.Transfer(m_Active, "m_Active");
        transfer.Transfer(m_Focused, "m_Focused");
        transfer.Transfer(m_OnNormal, "m_OnNormal");
        transfer.Transfer(m_OnHover, "m_OnHover");
        transfer.Transfer(m_OnActive, "m_OnActive");
        transfer.Transfer(m_OnFocused, "m_OnFocused");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_Clipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
