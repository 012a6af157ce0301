/*
 * Manages the lifetime of a shader's subshaders and passes and derives the fields rendering reads
 * from them. Passes are reference-counted and may sit in several subshaders, while each subshader
 * belongs to one shader. Set-up runs bottom-up: a pass's light mode must be computed first, then
 * each subshader derives its path mask from its passes, then the shader picks a subshader per path
 * from those masks. Adding or removing contents does not refresh the derived fields, so set-up has
 * to run again after a change.
 */
#include "Runtime/Shaders/RuntimeShader.h"

#include <climits>

#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderStartup.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace Tessary
{
namespace
{
bool TagEquals(const ShaderTagMap& tags, int32_t tagID, const char* value)
{
    // Tags map an ID to a value ID, so the value's name is looked up for the comparison. A missing
    // tag equals nothing, and case is ignored.
    const int32_t valueID = FindShaderTag(tags, tagID);
    return valueID != -1 && StrICmp(GetShaderTagName(valueID), value) == 0;
}

bool IsShadowCaster(const Pass& pass)
{
    return TagEquals(pass.GetTags(), kLightModeTagID, "SHADOWCASTER");
}

// Light modes that place a subshader on a rendering path.
bool ServesRenderingPath(int32_t lightMode)
{
    switch (lightMode)
    {
    case kLightModeVertex:
    case kLightModeVertexLM:
    case kLightModeVertexLMRGBM:
    case kLightModeForwardBase:
    case kLightModeForwardAdd:
    case kLightModePrePassBase:
    case kLightModePrePassFinal:
    case kLightModeDeferred:
        return true;
    default:
        return false;
    }
}

bool HasShadowVariants(const Pass& pass)
{
    for (int32_t slot = 0; slot < PassState::kProgramSlotCount; ++slot)
    {
        // One program with shadow variants in any slot is enough; empty slots are skipped.
        const Program* program = pass.GetState().GetProgram(slot);
        if (program != nullptr && program->HasShadowVariants())
            return true;
    }
    return false;
}
}

// --- Pass -------------------------------------------------------------------------------

Pass* Pass::Create(int32_t kind)
{
    return TAVIX_NEW(Pass, kMemShader)(kind);
}

void Pass::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes to the pass visible before it
    // is deleted.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TAVIX_DELETE(this, kMemShader);
}

void Pass::ComputeLightMode()
{
    ComputePassLightMode(m_Tags, m_LightMode, m_SoftVegetation);
}

// --- SubShader --------------------------------------------------------------------------

SubShader::SubShader(const SubShader& other)
    : m_Passes(other.m_Passes), m_Tags(other.m_Tags), m_LOD(other.m_LOD), m_PathMask(other.m_PathMask),
      m_HasForwardAddPass(other.m_HasForwardAddPass), m_ForwardAddShadows(other.m_ForwardAddShadows),
      m_NeedsLighting(other.m_NeedsLighting), m_CastsShadows(other.m_CastsShadows),
      m_ShadowCasterPassIndex(other.m_ShadowCasterPassIndex), m_Queue(other.m_Queue)
{
    // The member list copied bare pointers; without these references both destructors would
    // release the same one.
    for (Pass* pass : m_Passes)
        pass->AddRef();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

void SubShader::RemovePass(int32_t index)
{
    if (index < 0 || index >= GetPassCount())
        return;
    // Released before the erase, which loses the pointer. Later passes move down by one, so stored
    // pass indices are stale until set-up runs again.
    m_Passes[size_t(index)]->Release();
    m_Passes.erase(m_Passes.begin() + index);
}

int32_t SubShader::FindShadowCasterPassIndex() const
{
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        if (IsShadowCaster(*m_Passes[i]))
            return int32_t(i);
    }
    return -1;
}

void SubShader::SetUpAfterLoad()
{
    // Cleared first because the loop only adds bits and sets flags; values from an earlier run
    // would otherwise remain.
    m_PathMask = 0;
    m_HasForwardAddPass = false;
    m_ForwardAddShadows = false;
    bool hasAlwaysPass = false;
    for (Pass* pass : m_Passes)
    {
        // Read as stored, not computed here: a pass whose ComputeLightMode has not run still
        // reports Always and adds no path.
        const int32_t lightMode = pass->GetLightMode();
        // One bit per rendering path: a pass serving path 2, forward, adds the value 4.
        if (ServesRenderingPath(lightMode))
            m_PathMask |= 1u << GetLightModeRenderingPath(lightMode);
        hasAlwaysPass |= lightMode == kLightModeAlways;
        if (lightMode == kLightModeForwardAdd)
        {
            m_HasForwardAddPass = true;
            // The presence of the shadow-support tag counts, whatever its value.
            if (HasShadowVariants(*pass) || FindShaderTag(pass->GetTags(), kShadowSupportTagID) != -1)
                m_ForwardAddShadows = true;
        }
    }
    // A subshader whose passes name no path but include an Always pass is still usable, in the
    // vertex-lit and forward paths. One path-specific pass is enough to turn this off.
    if (m_PathMask == 0 && hasAlwaysPass)
        m_PathMask = (1u << kShaderPathVertexLit) | (1u << kShaderPathForward);
    // Vertex-lit with lightmaps and deferred are left out, so a subshader serving just those does
    // not ask for lighting.
    m_NeedsLighting = (m_PathMask & ((1u << kShaderPathVertexLit) | (1u << kShaderPathForward) |
                                     (1u << kShaderPathPrePass))) != 0;
    m_ShadowCasterPassIndex = FindShadowCasterPassIndex();
    if (TagEquals(m_Tags, kForceNoShadowCastingTagID, "true"))
        m_CastsShadows = false;
    m_Queue = -1;
    const int32_t queue = FindShaderTag(m_Tags, kQueueTagID);
    if (queue != -1)
        ReadShaderQueueTag(GetShaderTagName(queue), m_Queue);
}

// --- Shader -----------------------------------------------------------------------------

Shader::Shader() : m_DefaultProperties(ShaderPropertySheet::Create(kMemShader)) {}

Shader::~Shader()
{
    // Deleting a subshader drops one reference per pass, so passes shared with another shader
    // survive.
    for (SubShader* subShader : m_SubShaders)
        TAVIX_DELETE(subShader, kMemShader);
    m_DefaultProperties->Release();
}

void Shader::RemoveSubShader(int32_t index)
{
    if (index < 0 || index >= GetSubShaderCount())
        return;
    // Later subshaders move down by one, while the active and per-path indices keep their old
    // numbers until SetUpAfterLoad runs.
    TAVIX_DELETE(m_SubShaders[size_t(index)], kMemShader);
    m_SubShaders.erase(m_SubShaders.begin() + index);
}

ShaderPropertySheet* Shader::CreatePropertySheet(int32_t label) const
{
    return TAVIX_NEW(ShaderPropertySheet, label)(label, *m_DefaultProperties);
}

void Shader::SetUpAfterLoad()
{
    m_NeedsLighting = false;
    for (SubShader* subShader : m_SubShaders)
    {
        // Must come before the path search below, which reads the masks this call computes.
        subShader->SetUpAfterLoad();
        m_NeedsLighting |= subShader->NeedsLighting();
    }

    const int32_t limit = m_MaximumLOD == -1 ? GetGlobalMaximumShaderLOD() : m_MaximumLOD;
    auto qualifies = [&](const SubShader& subShader) {
        // With a limit of 200 a subshader of LOD 300 is passed over and one of exactly 200 is
        // accepted.
        return subShader.GetPassCount() > 0 && subShader.GetLOD() <= limit;
    };
    m_ActiveSubShader = -1;
    for (int32_t path = 0; path < kRenderingPathCount; ++path)
    {
        m_PathSubShader[path] = -1;
        for (int32_t i = 0; i < GetSubShaderCount(); ++i)
        {
            const SubShader& subShader = *m_SubShaders[size_t(i)];
            if (!qualifies(subShader))
                continue;
            // Set during the first path's scan to the first subshader that qualifies, even if it
            // does not serve that path; later paths leave it alone.
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = i;
            if ((subShader.GetPathMask() & (1u << path)) != 0)
            {
                // The search stops at the first match, so text order is the order of preference.
                m_PathSubShader[path] = i;
                break;
            }
        }
        // A path served only by a later subshader than an earlier path's
        // is left to that better subshader (vertex-lit lightmaps aside).
        if (path != kShaderPathVertexLitLightmaps && m_PathSubShader[path] != -1)
        {
            for (int32_t earlier = 0; earlier < path; ++earlier)
            {
                // If forward, path 2, uses subshader 0 and deferred, path 4, is first served by
                // subshader 1, deferred is set back to -1. In the opposite case, forward at 1 and
                // deferred at 0, both stay, since only earlier paths are compared. Vertex-lit
                // lightmaps is exempt from being cleared but still counts as an earlier path.
                if (m_PathSubShader[earlier] != -1 && m_PathSubShader[earlier] < m_PathSubShader[path])
                {
                    m_PathSubShader[path] = -1;
                    break;
                }
            }
        }
    }
    // Index 0 is also the result for a shader with no subshaders, which is why the tags are read
    // below only after a bounds check.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;

    // Defaults are restored first, so a tag absent from the active subshader does not leave an
    // earlier result in place.
    m_Queue = kGeometryRenderQueue;
    m_IgnoreProjector = false;
    m_DisableBatching = 0;
    if (m_ActiveSubShader < GetSubShaderCount())
    {
        const ShaderTagMap& tags = m_SubShaders[size_t(m_ActiveSubShader)]->GetTags();
        const int32_t queue = FindShaderTag(tags, kQueueTagID);
        if (queue != -1)
            ReadShaderQueueTag(GetShaderTagName(queue), m_Queue);
        m_IgnoreProjector = TagEquals(tags, kIgnoreProjectorTagID, "true");
        const int32_t batching = FindShaderTag(tags, GetShaderTagID("DisableBatching"));
        if (batching != -1)
        {
            const char* value = GetShaderTagName(batching);
            // Values other than these two, in any case, count as 0, the same as having no tag.
            m_DisableBatching = StrICmp(value, "true") == 0 ? 1 : StrICmp(value, "LodFading") == 0 ? 2 : 0;
        }
    }
}

void Shader::CreateStatesForKey(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    for (SubShader* subShader : m_SubShaders)
    {
        for (int32_t i = 0; i < subShader->GetPassCount(); ++i)
        {
            Pass* pass = subShader->GetPass(i);
            // Every subshader is covered, not just the active one. Grab passes are skipped, as
            // they carry no render state to create.
            if (pass->GetKind() == kPassNormal)
                pass->GetState().CreateStateObjects(key, material, global);
        }
    }
}

Pass* FindShadowCasterPass(const Shader& shader, int32_t* index)
{
    for (int32_t s = 0; s < shader.GetSubShaderCount(); ++s)
    {
        const SubShader& subShader = shader.GetSubShader(s);
        // Searches by tag at call time, so it works before set-up and ignores LOD limits and the
        // active choice.
        const int32_t found = subShader.FindShadowCasterPassIndex();
        if (found != -1)
        {
            if (index != nullptr)
                *index = found;
            return subShader.GetPass(found);
        }
    }
    // Index 0 is also a valid result, so callers must test the returned pointer to tell whether a
    // pass was found.
    if (index != nullptr)
        *index = 0;
    return nullptr;
}
}
