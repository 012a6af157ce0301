#pragma once
// The default GUI skin of "tavix default resources": row 11000
// ("GameSkin/GameSkin.guiskin") is a script object of the "GUISkin" script
// (row 12001, TavixEngine.GUISkin of TavixEngine.dll) whose fields the
// builder writes itself (the builder runs no script runtime): the skin's
// font (the built-in font), its twenty slot styles, an empty custom-style
// array and the settings at their defaults, with a type tree of those
// fields. The styles draw with our own flat nine-slice textures, rows
// 11001-11026 under the table's names: a 12 by 12 fill with a one-pixel
// edge, drawn with 4-pixel borders.

#include <cstdint>
#include <vector>

class Font;
class PlayerDataBuilder;

namespace PlayerData
{
constexpr int64_t kDefaultGUISkinIdentifier = 11000;
constexpr int64_t kGUISkinScriptIdentifier = 12001;

// Places the textures, the script and the skin in the built-in resources
// file; false (logged) when one cannot be made or placed.
bool AddDefaultGUISkin(PlayerDataBuilder& builder, Font* builtinFont);

// The skin's script fields alone (the managed GUISkin's stored form, no
// behaviour fields) with null references, in either byte order, with that
// many custom styles (every second one named "button"): for fuzz seeds.
bool WriteDefaultGUISkinFields(bool bigEndian, int32_t customStyleCount, std::vector<uint8_t>& bytes);
}
