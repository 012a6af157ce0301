#pragma once
// TextAsset (class 49, base NamedObject): an asset holding a block of text
// or raw bytes ("m_Script", zero bytes included: the string carries its
// own length) and the path it was made from ("m_PathName"). It is also the
// base of script assets (MonoScript) and shaders, which override the three
// operations below.
//
// Stored after the name: "m_Script" then "m_PathName", each a string (a
// signed 32-bit byte count, the bytes, padding to 4). Stored data is
// untrusted: the readers check every count against the bytes left.
//
// Main thread, except that loading threads read the fields through the
// transfer functions.

#include <string>
#include <string_view>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameObject/NamedObject.h"

typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemTextAsset>> TextAssetString;

// The meta flag of the contents field: editors show it as a text area.
constexpr uint32_t kTextAreaMetaFlag = 0x4000000;

class TextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject, kClassTextAsset)
public:
    TextAsset(int32_t memoryLabel, int32_t creationMode) : NamedObject(memoryLabel, creationMode) {}

    // ---- Operations of TextAsset's own, in slot order ----
    // Replaces the contents; the flag is for subclasses. True.
    virtual bool SetScript(std::string_view text, bool flag);
    // SetScript(text, false); a shader parses its new source here.
    virtual void SetScriptText(std::string_view text);
    // "" for a plain text asset; a script asset's class name.
    virtual const char* GetScriptClassName() const;

    // Replaces the contents without the virtual operation (for subclasses'
    // own overrides).
    void AssignScript(std::string_view text) { m_Script.assign(text.data(), text.size()); }

    const TextAssetString& GetScript() const { return m_Script; }
    const TextAssetString& GetPathName() const { return m_PathName; }
    void SetPathName(std::string_view path) { m_PathName.assign(path.data(), path.size()); }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    TextAssetString m_PathName;
    TextAssetString m_Script;
};
