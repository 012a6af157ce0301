#pragma once
// ScriptMapper (class 94, manager-context slot 4): the global manager that
// finds shaders by name. It holds the name of every shader the build
// includes (reference -> name, ordered by instance ID, plus the name ->
// references multimap rebuilt after every read) and knows the former names
// of built-in shaders ("Diffuse" is now "Legacy Shaders/Diffuse"), so that
// old names keep working.
//
// Stored after the manager's fields: "m_Shaders" (a NameToObjectMap holding
// "m_ObjectToName", a map of {PPtr<Shader>, string}) only when transfer flag
// 0x02000000 is clear or "m_PreloadShaders" is already true, then
// "m_PreloadShaders" (bool, no alignment). Reading keeps the first entry of a
// repeated reference.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Shader.h"

// The transfer flag that leaves the shader list out unless preloading.
constexpr uint32_t kSkipShaderListTransferFlag = 0x02000000;

struct PPtrInstanceIDLess
{
    template<class T>
    bool operator()(const PPtr<T>& a, const PPtr<T>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

class NameToObjectMap
{
public:
    typedef std::map<PPtr<Shader>, std::string, PPtrInstanceIDLess> ObjectToName;
    typedef std::multimap<std::string, PPtr<Shader>> NameToObject;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Adds (reference, name) unless the reference is listed already.
    void Add(Shader* shader, const std::string& name);
    void Clear();
    // The shader of the name; see ScriptMapper::FindShader.
    Shader* Find(const std::string& name) const;
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    void RebuildNameToObject();

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager, kClassScriptMapper)
public:
    ScriptMapper(int32_t memoryLabel, int32_t creationMode) : GlobalGameManager(memoryLabel, creationMode) {}

    // The shader of that exact name (byte-wise). Among several, the first
    // that resolves, replaced by a later one unless the later carries all of
    // the hide flags 1, 4, 8, 16 and 32 (header mask 0xF4000). No shader of
    // that name: the same for the name's current name (former-name table).
    // Null when neither gives one; nothing is logged.
    Shader* FindShader(const std::string& name) const;
    // Lists a shader under a name (data builders, tests).
    void AddShader(Shader* shader, const std::string& name) { m_Shaders.Add(shader, name); }
    const NameToObjectMap& GetShaders() const { return m_Shaders; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    NameToObjectMap m_Shaders;
    bool m_PreloadShaders = false;
};

// The ScriptMapper of the manager context, null when none is loaded.
ScriptMapper* GetScriptMapper();

// The current name of a built-in shader's former name (byte for byte, the
// first of 78 rows), null when the name is not a former one.
const char* FindRenamedShaderName(const char* name);

// The shader the shader parser means by a fallback or UsePass name, parsed
// when it needs parsing; null when not found. Searching dependencies only:
// the first listed shader whose declared name is the name (or its current
// name). Otherwise the script mapper's shader, which joins the dependency
// list. A shader being parsed counts as not found (a cycle of fallbacks
// ends there). The parser's current shader name is kept.
Shader* FindShaderForParser(const char* name, ShaderDependencyList& dependencies, bool searchDependenciesOnly);
