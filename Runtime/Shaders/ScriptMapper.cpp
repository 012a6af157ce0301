/*
 * Turns a shader name into a live shader, both for general callers and for the shader parser.
 * FindShader asks the name map for the exact name first and, failing that, once more for the name
 * the former-name table gives. FindShaderForParser builds on this: it either searches a given
 * dependency list or goes through the mapper and records the result in that list, and it parses
 * the shader before handing it out. The two maps inside NameToObjectMap describe the same pairs,
 * so they must change together. The parser's current shader name is shared state, saved and
 * restored around nested parses.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"

namespace
{
struct RenamedShader
{
    const char* oldName;
    const char* currentName; // null: "Legacy Shaders/" + the old name
};

// Searched from the first row. Old names with a leading space keep it.
const RenamedShader kRenamedShaders[] = {
    {"Diffuse", nullptr},
    {"Bumped Specular", nullptr},
    {"Bumped Diffuse", nullptr},
    {"VertexLit", nullptr},
    {"Parallax Specular", nullptr},
    {"Parallax Diffuse", nullptr},
    {"Specular", nullptr},
    {"Diffuse Detail", nullptr},
    {"Decal", nullptr},
    {"Reflective/Bumped Diffuse", nullptr},
    {"Reflective/VertexLit", nullptr},
    {"Reflective/Parallax Specular", nullptr},
    {"Reflective/Parallax Diffuse", nullptr},
    {"Reflective/Specular", nullptr},
    {"Reflective/Diffuse", nullptr},
    {"Reflective/Bumped VertexLit", nullptr},
    {"Reflective/Bumped Specular", nullptr},
    {"Reflective/Bumped Unlit", nullptr},
    {"Self-Illumin/Bumped Diffuse", nullptr},
    {"Self-Illumin/Parallax Specular", nullptr},
    {"Self-Illumin/Parallax Diffuse", nullptr},
    {"Self-Illumin/Specular", nullptr},
    {"Self-Illumin/Diffuse", nullptr},
    {"Self-Illumin/Bumped Specular", nullptr},
    {"Self-Illumin/VertexLit", nullptr},
    {"Transparent/Bumped Diffuse", nullptr},
    {"Transparent/VertexLit", nullptr},
    {"Transparent/Parallax Specular", nullptr},
    {"Transparent/Parallax Diffuse", nullptr},
    {"Transparent/Specular", nullptr},
    {"Transparent/Diffuse", nullptr},
    {"Transparent/Bumped Specular", nullptr},
    {"Transparent/Cutout/VertexLit", nullptr},
    {"Transparent/Cutout/Soft Edge Unlit", nullptr},
    {"Transparent/Cutout/Specular", nullptr},
    {"Transparent/Cutout/Diffuse", nullptr},
    {"Transparent/Cutout/Bumped Specular", nullptr},
    {"Transparent/Cutout/Bumped Diffuse", nullptr},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", nullptr},
    {"Lightmapped/Diffuse", nullptr},
    {"Lightmapped/Specular", nullptr},
    {"Lightmapped/Bumped Diffuse", nullptr},
    {"Lightmapped/Bumped Specular", nullptr},
    {"Diffuse Fast", nullptr},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// Adding or dropping a row stops the build until this count is changed with it. The lookup loop
// and PrefixedNames take their size from the table itself.
static_assert(sizeof(kRenamedShaders) / sizeof(kRenamedShaders[0]) == 78);

const char kLegacyPrefix[] = "Legacy Shaders/";

// The prefixed current names, made once (the table is constant).
struct PrefixedNames
{
    // Runs parallel to the table: names[i] belongs to row i. It stays empty for rows that spell
    // out their current name, so it may be read only where currentName is null.
    std::string names[sizeof(kRenamedShaders) / sizeof(kRenamedShaders[0])];
    PrefixedNames()
    {
        for (size_t i = 0; i < sizeof(kRenamedShaders) / sizeof(kRenamedShaders[0]); ++i)
        {
            // Row 0, "Diffuse" with a null current name, gives "Legacy Shaders/Diffuse"; the
            // "RenderFX/Skybox" row already has "Skybox/6 Sided" and is passed over.
            if (kRenamedShaders[i].currentName == nullptr)
                names[i] = std::string(kLegacyPrefix) + kRenamedShaders[i].oldName;
        }
    }
};

// Hide flags 1, 4, 8, 16 and 32 together mark a shader the name must not
// switch to.
const int32_t kHiddenShaderFlags = 0x3D;

// The live shader, loaded through the persistent manager when needed.
Shader* ResolveShader(const PPtr<Shader>& reference)
{
    // Gives null for a reference that does not resolve; both callers test for that and go on to
    // their next candidate.
    return reference;
}

// Keeps the parser's current shader name across work that may parse others.
class CurrentShaderNameScope
{
public:
    CurrentShaderNameScope() : m_Saved(Tessary::GetCurrentShaderName()) {}
    ~CurrentShaderNameScope() { Tessary::SetCurrentShaderName(m_Saved); }

private:
    // Must be a string of its own, since a nested parse replaces the parser's name. Restoring it
    // in the destructor covers the early returns as well.
    std::string m_Saved;
};

void ParseForParser(Shader& shader)
{
    // Shader::Parse takes m_ShaderName from the parser's current name once its build is over.
    // Without this scope, a shader whose fallback was parsed on the way could end up recorded
    // under the fallback's name.
    CurrentShaderNameScope keepName;
    shader.ParseIfNeeded();
}
}

const char* FindRenamedShaderName(const char* name)
{
    // Built on the first call and unchanged afterwards, so the returned c_str() pointers stay
    // valid until the program shuts down and callers need not free them.
    static const PrefixedNames s_Prefixed;
    if (name == nullptr)
        return nullptr;
    for (size_t i = 0; i < sizeof(kRenamedShaders) / sizeof(kRenamedShaders[0]); ++i)
    {
        // Case and leading spaces count: " Glossy" is found and gives "Legacy Shaders/Specular",
        // while "Glossy" matches no row. No current name in the table is itself an old name, so
        // one lookup is enough and there are no chains to follow.
        if (std::strcmp(kRenamedShaders[i].oldName, name) == 0)
            return kRenamedShaders[i].currentName != nullptr ? kRenamedShaders[i].currentName
                                                             : s_Prefixed.names[i].c_str();
    }
    return nullptr;
}

// --- NameToObjectMap --------------------------------------------------------------------

template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    // Reading and reference remapping change the references.
    if constexpr (!TransferFunction::kIsWriting)
        RebuildNameToObject();
}

void NameToObjectMap::Add(Shader* shader, const std::string& name)
{
    // The name index is touched only when the reference was new. Adding a listed shader again
    // under another name therefore changes neither map, and the two stay in step.
    if (m_ObjectToName.emplace(PPtr<Shader>(shader), name).second)
        m_NameToObject.emplace(name, PPtr<Shader>(shader));
}

void NameToObjectMap::Clear()
{
    m_ObjectToName.clear();
    m_NameToObject.clear();
}

void NameToObjectMap::RebuildNameToObject()
{
    m_NameToObject.clear();
    // Entries with equal names keep the order of insertion. After a rebuild that is instance ID
    // order, whereas Add puts a new entry behind those already there; Find depends on this order
    // when a name is shared.
    for (const auto& [reference, name] : m_ObjectToName)
        m_NameToObject.emplace(name, reference);
}

Shader* NameToObjectMap::Find(const std::string& name) const
{
    Shader* result = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = ResolveShader(it->second);
        if (shader == nullptr)
            continue;
        // The last candidate lacking at least one of the flags wins; one with all of them is taken
        // only while there is no result yet. With flags 0x3D, 0 and 0x3D in that order, the second
        // shader is returned. A shader with only flag 1 set still replaces an earlier one.
        if (result == nullptr || (shader->GetHideFlags() & kHiddenShaderFlags) != kHiddenShaderFlags)
            result = shader;
    }
    return result;
}

// --- ScriptMapper -----------------------------------------------------------------------

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // When reading, m_PreloadShaders still has its value from before this read, because its own
    // field comes after the list. Swapping the two would change both the layout and the meaning of
    // this test.
    if ((transfer.GetFlags() & kSkipShaderListTransferFlag) == 0 || m_PreloadShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    // An exact match comes first, so a listed shader that really is called "Diffuse" is preferred
    // to "Legacy Shaders/Diffuse".
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    const char* current = FindRenamedShaderName(name.c_str());
    return current != nullptr ? m_Shaders.Find(current) : nullptr;
}

ScriptMapper* GetScriptMapper()
{
    return static_cast<ScriptMapper*>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

Shader* FindShaderForParser(const char* name, ShaderDependencyList& dependencies, bool searchDependenciesOnly)
{
    if (name == nullptr)
        return nullptr;
    CurrentShaderNameScope keepName;
    Shader* found = nullptr;
    if (searchDependenciesOnly)
    {
        const char* current = FindRenamedShaderName(name);
        for (size_t i = 0; i < dependencies.size() && found == nullptr; ++i)
        {
            Shader* shader = ResolveShader(dependencies[i]);
            if (shader == nullptr || shader->IsBeingParsed())
                continue;
            // The declared name is filled in by parsing, so this has to come before the
            // comparison. Listed shaders ahead of the match are parsed too if they need it.
            ParseForParser(*shader);
            const std::string& shaderName = shader->GetShaderName();
            if (shaderName == name || (current != nullptr && shaderName == current))
                found = shader;
        }
        return found;
    }
    ScriptMapper* mapper = GetScriptMapper();
    found = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    // If A falls back to B and B back to A, parsing A starts parsing B, whose request for A
    // arrives here while A is still marked. B gets null and the recursion stops.
    if (found == nullptr || found->IsBeingParsed())
        return nullptr;
    ParseForParser(*found);
    const PPtr<Shader> reference(found);
    // Keeps a shader that is named several times down to one entry, in order of first use.
    // Shader::Parse passes its m_Dependencies as this list, and a baked shader later searches it
    // instead of the mapper.
    if (std::find(dependencies.begin(), dependencies.end(), reference) == dependencies.end())
        dependencies.push_back(reference);
    return found;
}

// Tests and tools transfer a mapper directly, not only through its virtual
// entries: one out-of-line instance per kind, whatever the optimiser inlines.
template void ScriptMapper::Transfer<BinaryWrite>(BinaryWrite&);
template void ScriptMapper::Transfer<BinaryRead>(BinaryRead&);
template void ScriptMapper::Transfer<ReferenceRemap>(ReferenceRemap&);
template void ScriptMapper::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void ScriptMapper::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void ScriptMapper::Transfer<VersionedRead>(VersionedRead&);

IMPLEMENT_OBJECT_CLASS(ScriptMapper, false)
