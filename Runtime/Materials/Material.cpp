/*
 * Keeps the two sides of a material in step: the serialized one (shader reference, saved
 * properties, keyword text, tags) and a reference-counted SharedMaterialData block with the
 * property sheet, keyword set and hashes used for drawing. BuildProperties fills the sheet from
 * the shader's defaults, lays the saved values over it and computes the hashes. Setters write both
 * sides and mark the hashes stale when the shader reads the changed name; UpdateHashes computes
 * them again later. Before writing, setters call UnshareMaterialData, so that whoever holds the
 * block from AcquireSharedMaterialData keeps the values it took.
 */
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/ProceduralMaterial.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassApply.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Hidden and never saved.
const int32_t kDefaultMaterialHideFlags = 61;
const int32_t kSerializedVersion = 6;

// Both are created on first request and kept as raw pointers. CleanupBeforeDestroy resets them
// when the object they name goes away, so the getters make a new one instead of returning a
// destroyed object.
Material* s_DefaultMaterial = nullptr;
Material* s_HiddenDefaultMaterial = nullptr;

ShaderPropertySheet& GlobalProperties()
{
    return GetDefaultPassContext().properties;
}

// Whether a program of the pass reads the name (each variant's used names
// are sorted).
bool PassProgramsRead(const Tessary::Pass& pass, int32_t name)
{
    const Tessary::PassState& state = pass.GetState();
    for (int32_t slot = 1; slot < Tessary::PassState::kProgramSlotCount; ++slot)
    {
        const Tessary::Program* program = state.GetProgram(slot);
        if (program == nullptr)
            continue;
        for (int32_t i = 0; i < program->GetVariantCount(); ++i)
        {
            const dynamic_array<int32_t>& names = program->GetVariant(i)->GetUsedNames();
            if (std::binary_search(names.begin(), names.end(), name))
                return true;
        }
    }
    return false;
}
}

Material::Material(int32_t memoryLabel, int32_t creationMode) : NamedObject(memoryLabel, creationMode) {}

// Does nothing if CleanupBeforeDestroy has already run, because the release sets the pointer to
// null.
Material::~Material()
{
    ReleaseSharedMaterialData();
}

// --- Creation ---------------------------------------------------------------------------

Material* Material::Create(int32_t awakeMode, int32_t memoryLabel)
{
    Material* material = static_cast<Material*>(
        Object::Produce(kClassMaterial, kInstanceIDNone, memoryLabel, kCreateObjectDefault));
    if (material == nullptr)
        return nullptr;
    // Reset comes first: it clears the queue override and the saved properties, and AwakeFromLoad
    // then builds keywords and properties from that clean state.
    material->Reset();
    material->AwakeFromLoad(awakeMode);
    return material;
}

Material* Material::CreateFromShader(Shader* shader, int32_t hideFlags)
{
    Material* material = Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    // Create has already built the block before this shader was known, so the properties are built
    // again once m_Shader is set. With a null shader the build falls back to the error shader
    // through GetShader.
    material->m_Shader = shader;
    material->UnshareMaterialData();
    material->GetSharedMaterialData().shader = shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateCopy(const Material& source, int32_t hideFlags)
{
    Material* material = Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->UnshareMaterialData();
    material->GetSharedMaterialData().shader = source.m_Shader;
    // The source's saved values must be in place before BuildProperties, which lays them over the
    // shader's defaults; added afterwards, they would not reach the sheet until another build.
    material->m_SavedProperties.AddNewSerializedProperties(source.m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFromOther(source);
    return material;
}

Material* Material::GetDefaultMaterial()
{
    // Falls back from the "Standard" shader to the error shader when there is no mapper or the
    // lookup finds nothing. If creation fails the pointer stays null and the next call tries
    // again.
    if (s_DefaultMaterial == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Standard") : nullptr;
        if (shader == nullptr)
            shader = GetErrorShader();
        s_DefaultMaterial = CreateFromShader(shader, kDefaultMaterialHideFlags);
    }
    return s_DefaultMaterial;
}

Material* GetHiddenDefaultMaterial()
{
    // No shader is assigned to this one, unlike the default material above.
    if (s_HiddenDefaultMaterial == nullptr)
    {
        s_HiddenDefaultMaterial = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        if (s_HiddenDefaultMaterial != nullptr)
            s_HiddenDefaultMaterial->SetHideFlags(kDefaultMaterialHideFlags);
    }
    return s_HiddenDefaultMaterial;
}

void Material::CleanupClass()
{
    s_DefaultMaterial = nullptr;
    // Destroyed here unless the general object clean-up took it already:
    // nothing else owns it, and a process that never runs that clean-up
    // would leak it.
    if (s_HiddenDefaultMaterial != nullptr)
        Object::DestroySingleObject(s_HiddenDefaultMaterial);
    s_HiddenDefaultMaterial = nullptr;
}

// Gives an owner its private copy, recognised by m_Owner, so repeated calls do not pile up copies.
// For owner 12, "Wood" becomes "Wood (Instance)"; passing that copy again for owner 12 returns it
// unchanged, while owner 15 gets a further copy named "Wood (Instance) (Instance)".
Material* Material::GetInstantiatedMaterial(Material* material, const Object& owner, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_Owner == owner.GetInstanceID())
        return material;
    // The message is a warning to the caller only; the copy is still made.
    if (!allowInEditMode && !IsWorldPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          owner.GetInstanceID());
    // Built first so that the block copied below already holds the finished property sheet, and
    // the copy needs no build of its own.
    material->BuildIfNeeded();

    // A procedural material's copy keeps its graph: it is the material's clone.
    Material* copy = material->GetClassID() == ProceduralMaterial::GetClassIDStatic()
                         ? static_cast<ProceduralMaterial*>(material)->Clone()
                         : Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (copy == nullptr)
        return nullptr;
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = owner.GetInstanceID();
    // The block the copy got at creation is given up for a duplicate of the source's. It is a
    // duplicate rather than a shared reference, so the two materials have separate blocks from the
    // start.
    copy->ReleaseSharedMaterialData();
    if (material->m_SharedMaterialData != nullptr)
        copy->m_SharedMaterialData = SharedMaterialData::CreateCopy(*material->m_SharedMaterialData);
    copy->CopySettingsFromOther(*material);
    // Replaces the saved properties as a whole, whereas CreateCopy adds the source's to those the
    // new material already has.
    copy->m_SavedProperties = material->m_SavedProperties;
    return copy;
}

// --- Object -----------------------------------------------------------------------------

void Material::ReleaseSharedMaterialData()
{
    if (m_SharedMaterialData == nullptr)
        return;
    // Holders that outlive the material see a block no longer built for it.
    if (m_SharedMaterialData->GetRefCount() == 1)
        m_SharedMaterialData->flags &= uint8_t(~SharedMaterialData::kPropertiesBuilt);
    m_SharedMaterialData->Release();
    m_SharedMaterialData = nullptr;
}

void Material::CleanupBeforeDestroy()
{
    ReleaseSharedMaterialData();
    if (s_DefaultMaterial == this)
        s_DefaultMaterial = nullptr;
    if (s_HiddenDefaultMaterial == this)
        s_HiddenDefaultMaterial = nullptr;
    Super::CleanupBeforeDestroy();
}

// Derives the keyword set from the text in m_ShaderKeywords. The hashes depend on the set but are
// not touched here, so callers follow up: AwakeFromLoad and Reset with BuildProperties,
// SetShaderKeywords with SetHashesDirty.
void Material::RebuildKeywordSet()
{
    UnshareMaterialData();
    GetSharedMaterialData().keywords = ShaderKeywordSet::FromString(m_ShaderKeywords.c_str());
}

// Keywords are rebuilt before the properties because BuildProperties ends in UpdateHashes, which
// reads the keyword set. The properties are cleared so that values from before the load do not
// survive in the sheet.
void Material::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    RebuildKeywordSet();
    ClearProperties();
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    m_CustomRenderQueue = -1;
    ClearProperties();
    m_SavedProperties.Clear();
    UnshareMaterialData();
    Shader* shader = m_Shader;
    GetSharedMaterialData().shader = shader;
    // With neither a shader nor an error shader there are no defaults to build from. The block
    // stays unbuilt, and BuildIfNeeded tries again on later use.
    if (shader == nullptr && GetErrorShader() == nullptr)
        return;
    RebuildKeywordSet();
    BuildProperties();
}

int32_t Material::GetRuntimeMemorySize() const
{
    int32_t size = Super::GetRuntimeMemorySize();
    // An unbuilt block adds nothing; a block with several holders is counted in full for this
    // material.
    if (m_SharedMaterialData != nullptr && m_SharedMaterialData->IsBuilt())
        size += int32_t(m_SharedMaterialData->properties.GetFlattenedSize() + sizeof(ShaderPropertySheet));
    return size;
}

// --- Shader, queue, tags, passes ----------------------------------------------------------

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : GetErrorShader();
}

// Takes over the new shader's queue as the material's own, replacing an earlier override: with
// 3100 set before and a shader whose queue is 2000, the material ends at 2000. A null shader
// returns early and leaves the queue and the sheet's values as they were.
void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    UnshareMaterialData();
    GetSharedMaterialData().shader = shader;
    if (shader == nullptr)
        return;
    BuildProperties();
    const Tessary::Shader* runtime = shader->GetParsedShader();
    m_CustomRenderQueue = runtime != nullptr ? runtime->GetQueue() : -1;
}

int32_t Material::GetActualRenderQueue() const
{
    // Any value from 0 up is an override, 0 included; a negative one such as the -1 set by Reset
    // means the shader decides. 2000 is the answer when no parsed shader exists.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Shader* shader = GetShader();
    const Tessary::Shader* runtime = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return runtime != nullptr ? runtime->GetQueue() : 2000;
}

int32_t Material::FindStringTag(int32_t tagID) const
{
    auto it = m_StringTagMap.find(tagID);
    return it != m_StringTagMap.end() ? it->second : -1;
}

// Counts the passes of the active subshader, whereas ApplyPass accepts any subshader index, so the
// count bounds passIndex only when that index is the active one.
int32_t Material::GetPassCount() const
{
    const Shader* shader = GetShader();
    const Tessary::Shader* runtime = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    return runtime->GetSubShader(runtime->GetActiveSubShaderIndex()).GetPassCount();
}

const VertexChannelBindings* Material::ApplyPass(int32_t passIndex, ShaderPassContext& passContext,
                                                 int32_t subshaderIndex)
{
    Shader* shader = GetShader();
    const Tessary::Shader* runtime = shader != nullptr ? shader->GetParsedShader() : nullptr;
    // The order of the tests matters: subshaderIndex is proved to be in range before it is used to
    // ask for the pass count.
    if (runtime == nullptr || subshaderIndex < 0 || subshaderIndex >= runtime->GetSubShaderCount() || passIndex < 0 ||
        passIndex >= runtime->GetSubShader(subshaderIndex).GetPassCount())
    {
        ErrorStringObject(FormatString("Material '%s' has no pass %d in subshader %d of its shader.", GetName(),
                                       passIndex, subshaderIndex)
                              .c_str(),
                          GetInstanceID());
        return nullptr;
    }
    return ApplyPassWithShader(*runtime->GetSubShader(subshaderIndex).GetPass(passIndex), passContext, shader,
                               passIndex);
}

const VertexChannelBindings* Material::ApplyPassWithShader(Tessary::Pass& pass, ShaderPassContext& passContext,
                                                           Shader* shader, int32_t passIndex)
{
    // The material's keywords join the context's for this pass only.
    const ShaderKeywordSet savedKeywords = passContext.keywords;
    BuildIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    if (data.HashesStale())
        UpdateHashes();
    // Combining with OR lets a material add keywords to the context's but not switch one off:
    // context bits 0101 and material bits 0010 give 0111. The saved set is put back after the
    // pass, so the additions do not carry over to the next material drawn with this context.
    passContext.keywords.SetWord(0, savedKeywords.GetWord(0) | data.keywords.GetWord(0));
    passContext.keywords.SetWord(1, savedKeywords.GetWord(1) | data.keywords.GetWord(1));
    if (IsGfxDevice())
        ++GetGfxDevice().GetFrameStats().GetDrawStats().setPassCalls;
    const VertexChannelBindings* channels =
        pass.ApplyPass(uint32_t(data.renderStateKey), &data.properties, passContext, shader, passIndex);
    passContext.keywords = savedKeywords;
    return channels;
}

// --- Properties ---------------------------------------------------------------------------

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    if (SavedColor* saved = m_SavedProperties.FindColor(name))
        *saved = color;
    // Building has to come before the write, since a later build would copy the shader's defaults
    // over the new value. It also lets UpdateHashesOnPropertyChange do its work, as that returns
    // early on an unbuilt block.
    BuildIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), false);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetFloat(int32_t name, float value)
{
    if (float* saved = m_SavedProperties.FindFloat(name))
        *saved = value;
    BuildIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties.SetFloat(name, false, value);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTexture(int32_t name, const Texture* texture, InstanceID textureID)
{
    // The saved side keeps the instance ID and the sheet the texture pointer. A null texture
    // stores kInstanceIDNone, whatever ID was passed with it.
    if (TavixTexEnv* saved = m_SavedProperties.FindTexEnv(name))
        saved->texture.instanceID = texture != nullptr ? textureID : kInstanceIDNone;
    Shader* shader = m_Shader;
    // Unlike the other setters, this writes the sheet only if the material's own shader is parsed;
    // the error shader does not count.
    if (shader != nullptr && shader->GetParsedShader() != nullptr)
    {
        BuildIfNeeded();
        UnshareMaterialData();
        GetSharedMaterialData().properties.SetTexture(name, texture);
    }
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    if (TavixTexEnv* saved = m_SavedProperties.FindTexEnv(name))
    {
        saved->scale = scale;
        saved->offset = offset;
    }
    BuildIfNeeded();
    UnshareMaterialData();
    GetSharedMaterialData().properties.SetTextureScaleAndOffset(name, scale, offset);
    UpdateHashesOnPropertyChange(name);
}

ColorRGBAf Material::GetColor(int32_t name)
{
    BuildIfNeeded();
    const ShaderPropertySheet& properties = GetSharedMaterialData().properties;
    const int32_t entry = properties.FindEntry(kShaderPropertyVector, name);
    // A missing property reads as all zeros, and GetFloat likewise gives 0, so only HasProperty
    // tells a missing property from one that is set to zero.
    if (entry < 0)
        return ColorRGBAf(0, 0, 0, 0);
    const Vector4f v = properties.GetVectorAt(entry);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

float Material::GetFloat(int32_t name)
{
    BuildIfNeeded();
    const ShaderPropertySheet& properties = GetSharedMaterialData().properties;
    const int32_t entry = properties.FindEntry(kShaderPropertyFloat, name);
    return entry < 0 ? 0.0f : properties.GetFloatAt(entry);
}

bool Material::HasProperty(int32_t name)
{
    BuildIfNeeded();
    return GetSharedMaterialData().properties.HasProperty(name);
}

// Reads the saved entry, not the sheet. Building first matters because BuildProperties also adds
// saved entries for the shader's properties.
InstanceID Material::GetTextureInstanceID(int32_t name)
{
    BuildIfNeeded();
    const TavixTexEnv* saved = m_SavedProperties.FindTexEnv(name);
    return saved != nullptr ? saved->texture.instanceID : kInstanceIDNone;
}

const Texture* Material::GetTexture(int32_t name)
{
    return ResolveTexture(GetTextureInstanceID(name));
}

// --- Keywords -----------------------------------------------------------------------------

void Material::EnableKeyword(const char* name)
{
    // Must come before the keyword reference is taken: unsharing can replace the block, and the
    // reference would then point into the old one.
    UnshareMaterialData();
    const int32_t index = GetOrCreateShaderKeyword(name);
    ShaderKeywordSet& keywords = GetSharedMaterialData().keywords;
    // An already enabled keyword returns here, which spares rewriting the text and computing the
    // hashes again. A negative index means there is no keyword to enable.
    if (index < 0 || keywords.IsEnabled(index))
        return;
    keywords.Enable(index);
    // The text is written back from the set because the text is what Transfer saves and what
    // RebuildKeywordSet parses after a load.
    m_ShaderKeywords = keywords.ToString();
    SetHashesDirty();
}

void Material::DisableKeyword(const char* name)
{
    UnshareMaterialData();
    // Looks the name up with the same call as EnableKeyword, which may create the keyword; a new
    // one is not enabled in this set, so the function then returns.
    const int32_t index = GetOrCreateShaderKeyword(name);
    ShaderKeywordSet& keywords = GetSharedMaterialData().keywords;
    if (index < 0 || !keywords.IsEnabled(index))
        return;
    keywords.Disable(index);
    m_ShaderKeywords = keywords.ToString();
    SetHashesDirty();
}

void Material::SetShaderKeywords(const std::string& keywords)
{
    m_ShaderKeywords = keywords;
    RebuildKeywordSet();
    SetHashesDirty();
}

// --- Shared data --------------------------------------------------------------------------

SharedMaterialData& Material::GetSharedMaterialData()
{
    if (m_SharedMaterialData == nullptr)
        m_SharedMaterialData = SharedMaterialData::Create();
    return *m_SharedMaterialData;
}

// Copy on write: a block held by this material alone is changed in place, a shared one is
// duplicated first. With three references, the material moves to its own copy and the old block
// stays with the other two, values untouched.
void Material::UnshareMaterialData()
{
    if (m_SharedMaterialData == nullptr || m_SharedMaterialData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = SharedMaterialData::CreateCopy(*m_SharedMaterialData);
    m_SharedMaterialData->Release();
    m_SharedMaterialData = copy;
}

// The caller receives a counted reference and has to release it. While it is held, changes to the
// material go to a copy, so the caller sees a fixed snapshot.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    BuildIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    if (data.HashesStale())
        UpdateHashes();
    // Fetched again because UpdateHashes may have unshared the block, in which case data still
    // names the old one.
    SharedMaterialData& current = GetSharedMaterialData();
    current.AddRef();
    if (current.shader == nullptr)
        current.shader = m_Shader;
    return &current;
}

// --- Maintenance --------------------------------------------------------------------------

bool Material::IsBuilt() const
{
    return m_SharedMaterialData != nullptr && m_SharedMaterialData->IsBuilt();
}

// Does not guarantee a built block: without a parsed shader BuildProperties returns early, and the
// next call tries again.
void Material::BuildIfNeeded()
{
    if (!IsBuilt())
        BuildProperties();
}

void Material::BuildProperties()
{
    Shader* shader = GetShader();
    const Tessary::Shader* runtime = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (runtime == nullptr)
        return;
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    // The order decides which value wins. The shader's defaults fill the sheet, names the saved
    // side lacks are added to it, and the saved values then overwrite the sheet: a default of 1.0
    // with a saved 0.3 ends as 0.3.
    data.properties.CopyFrom(runtime->GetDefaultProperties());
    m_SavedProperties.AddNewShaderProperties(runtime->GetDefaultProperties());
    m_SavedProperties.AssignDefinedPropertiesTo(data.properties);
    data.shader = shader;
    // Set before UpdateHashes, which leaves both hashes at 0 for a block that is not marked as
    // built.
    data.flags |= SharedMaterialData::kPropertiesBuilt;
    UpdateHashes();
}

// Empties the sheet and drops the built mark, so the next BuildIfNeeded fills it again. The saved
// properties are left alone.
void Material::ClearProperties()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.properties.Clear(false);
    data.flags &= uint8_t(~SharedMaterialData::kPropertiesBuilt);
}

void Material::UpdateHashes()
{
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    // The stale mark goes and both values return to 0 even when the function stops below, so a
    // material without a parsed shader of its own is not hashed again at each use.
    data.flags &= uint8_t(~SharedMaterialData::kHashesStale);
    data.valuesHash = 0;
    data.renderStateKey = 0;
    Shader* shader = m_Shader;
    Tessary::Shader* runtime = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (runtime == nullptr || !data.IsBuilt())
        return;
    ShaderPropertySheet& global = GlobalProperties();
    // Only the shadow caster pass feeds valuesHash; without such a pass it stays 0.
    if (Tessary::Pass* caster = shader->GetShadowCasterPass())
        data.valuesHash = int32_t(ShaderPrograms::ComputeValuesHash(*caster, data.keywords, &data.properties, &global, shader));
    data.renderStateKey =
        int32_t(Tessary::Shader::UpdateRenderStateKey(runtime->GetUsedPropertyNames(), &data.properties, &global));
    // Creates the states for the new key now, because ApplyPassWithShader later passes just the
    // key to the pass.
    runtime->CreateStatesForKey(uint32_t(data.renderStateKey), &data.properties, &global);
}

void Material::UpdateHashesOnPropertyChange(int32_t name)
{
    Shader* shader = m_Shader;
    const Tessary::Shader* runtime = shader != nullptr ? shader->GetParsedShader() : nullptr;
    // An unbuilt block needs no mark, since building it computes the hashes anyway.
    if (shader == nullptr || !IsBuilt())
        return;
    UnshareMaterialData();
    SharedMaterialData& data = GetSharedMaterialData();
    data.shader = shader;
    const Tessary::Pass* caster = shader->GetShadowCasterPass();
    // The hashes depend on two sets of names: those read by the shadow caster's programs
    // (valuesHash) and those the shader lists as used (renderStateKey). A name in neither leaves
    // the hashes valid, so changing it costs no new computation.
    bool read = caster != nullptr && PassProgramsRead(*caster, name);
    if (!read && runtime != nullptr)
    {
        const Tessary::PropertyNameList& names = runtime->GetUsedPropertyNames();
        read = std::find(names.begin(), names.end(), name) != names.end();
    }
    if (read)
        data.flags |= SharedMaterialData::kHashesStale;
}

void Material::SetHashesDirty()
{
    if (m_SharedMaterialData == nullptr)
        return;
    UnshareMaterialData();
    m_SharedMaterialData->flags |= SharedMaterialData::kHashesStale;
}

// Copies keywords, queue, tags and lightmap flags. Shader and saved properties are not included;
// CreateCopy and GetInstantiatedMaterial carry those over themselves.
void Material::CopySettingsFromOther(const Material& source)
{
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    if (&source != this)
        m_StringTagMap = source.m_StringTagMap;
    m_LightmapFlags = source.m_LightmapFlags;
    UnshareMaterialData();
    // The set is taken over as it is instead of being parsed from the text again. A source without
    // a block gives an empty set.
    GetSharedMaterialData().keywords =
        source.m_SharedMaterialData != nullptr ? source.m_SharedMaterialData->keywords : ShaderKeywordSet();
}

// Lets a material that was never built still be written with an entry for each of its shader's
// properties. A built one got them in BuildProperties and returns at once.
void Material::AddMissingSavedProperties()
{
    if (IsBuilt())
        return;
    Shader* shader = m_Shader;
    const Tessary::Shader* runtime = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (runtime != nullptr)
        m_SavedProperties.AddNewShaderProperties(runtime->GetDefaultProperties());
}

// --- Transfer -----------------------------------------------------------------------------

template<class TransferFunction>
void Material::TransferTags(TransferFunction& transfer)
{
    // Tags travel as text because the IDs depend on the order in which texts are first registered,
    // so a number from one run may mean another text in the next.
    typedef std::map<std::string, std::string, std::less<std::string>,
                     StlAllocator<std::pair<const std::string, std::string>, kMemTempAlloc>>
        TextMap;
    TextMap texts;
    if constexpr (TransferFunction::kIsWriting)
    {
        for (const auto& [tag, value] : m_StringTagMap)
        {
            const char* tagName = Tessary::GetShaderTagName(tag);
            const char* valueName = Tessary::GetShaderTagName(value);
            // IDs without a text all use the same placeholder; as this is a map, several such tags
            // end up as one entry.
            texts[tagName != nullptr ? tagName : "<unknown tag>"] = valueName != nullptr ? valueName : "<unknown tag>";
        }
    }
    transfer.Transfer(texts, "stringTagMap");
    if constexpr (TransferFunction::kIsReading)
    {
        m_StringTagMap.clear();
        for (const auto& [tag, value] : texts)
        {
            // The value first: that order decides the IDs of new texts.
            const int32_t valueID = Tessary::GetShaderTagID(value.c_str());
            const int32_t tagID = Tessary::GetShaderTagID(tag.c_str());
            m_StringTagMap[tagID] = valueID;
        }
    }
}

// In the plain binary transfers the order of these calls is the stored layout, so moving one
// changes the format. Reading fills only the saved side; AwakeFromLoad then derives the keyword
// set, sheet and hashes from it.
template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSerializedVersion);
    if constexpr (TransferFunction::kIsWriting)
        AddMissingSavedProperties();
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    TransferTags(transfer);
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

// Classes derived from the material call its transfer from their own files;
// an optimised build may inline this file's uses and emit none of them.
template void Material::Transfer<BinaryWrite>(BinaryWrite&);
template void Material::Transfer<BinaryRead>(BinaryRead&);
template void Material::Transfer<ReferenceRemap>(ReferenceRemap&);
template void Material::Transfer<TypeTreeGenerate>(TypeTreeGenerate&);
template void Material::Transfer<BinaryReadSwapped>(BinaryReadSwapped&);
template void Material::Transfer<VersionedRead>(VersionedRead&);

IMPLEMENT_OBJECT_CLASS(Material, false)
