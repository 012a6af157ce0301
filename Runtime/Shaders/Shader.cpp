/*
 * Turns a shader's source text into a runtime shader and manages the lifetime of the result.
 * Loading or SetScript leads to ParseIfNeeded, which runs Parse and then PostParse; a text that
 * cannot be used leaves the object on the shared default shader. An object owns its m_ParsedShader
 * except when that pointer equals s_DefaultShader, so each place that deletes it compares the two
 * first. Compiled programs read with the object are kept until its next parse has finished.
 * Shaders whose support changed are queued by instance ID and handled together in
 * ProcessDirtyShaders.
 */
#include "Runtime/Shaders/Shader.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderBuild.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SubProgramBlob.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;
// Borrowed by every shader that has no usable result of its own. GetErrorShader takes it from the
// error shader's parsed shader, and DeleteDefaultShader is where it is freed.
Tessary::Shader* s_DefaultShader = nullptr;
// Both queues hold instance IDs instead of pointers, so a shader destroyed before its turn fails
// to resolve and is skipped. A null shader is queued as 0.
std::vector<int32_t> s_UnsupportedQueue;
std::vector<int32_t> s_ChangedQueue;

void FreeQueue(std::vector<int32_t>& queue)
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<int32_t>().swap(queue);
}

// Parse messages worth a developer's attention go to the console.
void PrintShaderMessages(const ShaderErrors& errors, const std::string& shaderName)
{
    for (const ShaderError& error : errors.GetErrors())
        PrintConsoleMessage("%s: Shader '%s': %s (line %d)\n", error.warning ? "WARNING" : "ERROR",
                            shaderName.c_str(), error.message.c_str(), error.line);
}

int32_t CurrentRenderer()
{
    // Lets a shader be parsed before a graphics device exists, as if for the null renderer.
    return IsGfxDevice() ? int32_t(GetGfxDevice().GetRenderer()) : int32_t(kGfxRendererNull);
}
}

// --- Object -----------------------------------------------------------------------------

Shader::Shader(int32_t memoryLabel, int32_t creationMode)
    : TextAsset(memoryLabel, creationMode), m_SubProgramData(kMemDynamicArray)
{
    m_ParsedShader = s_DefaultShader;
    // PostParse works on the shared default shader, so an object created off the main thread
    // leaves it out. AwakeFromLoadThreaded later drops the borrowed pointer.
    if (creationMode != kCreateObjectFromNonMainThread)
        PostParse();
}

Shader::~Shader()
{
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    // The clear shader is remembered the same way; forgetting it here keeps
    // GetClearShader from handing out a destroyed object.
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
}

void Shader::CleanupBeforeDestroy()
{
    // The shadow caster pass can point into the parsed shader, so it is forgotten before that
    // shader is deleted. The default is left alone even when this object is the error shader it
    // came from.
    ClearShadowCasterPass();
    if (m_ParsedShader != s_DefaultShader)
        TAVIX_DELETE(m_ParsedShader, kMemShader);
    m_ParsedShader = nullptr;
    Super::CleanupBeforeDestroy();
}

void Shader::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    ParseIfNeeded();
}

void Shader::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // Before a default shader exists both pointers are null and compare equal; the first test
    // keeps that case out. The pointer is dropped without a delete because it is only borrowed.
    if (m_ParsedShader != nullptr && m_ParsedShader == s_DefaultShader)
    {
        m_ParsedShader = nullptr;
        ClearShadowCasterPass();
        m_NeedsParse = true;
    }
}

const char* Shader::GetName() const
{
    // This is the name declared in the shader text, known once Parse has run, and not the asset's
    // name.
    return m_ShaderName.c_str();
}

bool Shader::SetScript(std::string_view text, bool)
{
    AssignScript(text);
    m_NeedsParse = true;
    ClearShadowCasterPass();
    ParseIfNeeded();
    // If parsing fails while no default shader exists, both pointers are null, so the result is
    // still false.
    return m_ParsedShader != s_DefaultShader;
}

// --- Parsing ----------------------------------------------------------------------------

void Shader::ParseIfNeeded()
{
    // While its text is being built, a shader can be reached again through a cycle of fallbacks.
    // Returning here keeps Parse from deleting and rebuilding the object underneath itself.
    if (m_BeingParsed || !NeedsParsing())
        return;
    Parse();
    PostParse();
}

void Shader::Parse()
{
    // Cleared whatever the outcome, so a text that fails does not leave the request standing;
    // SetScript raises it again for a new text.
    m_NeedsParse = false;
    ClearShadowCasterPass();
    if (m_ParsedShader != s_DefaultShader)
        TAVIX_DELETE(m_ParsedShader, kMemShader);
    m_ParsedShader = nullptr;

    m_BeingParsed = true;
    ShaderErrors errors;
    const TextAssetString& text = GetScript();
    // A baked shader finds its fallbacks among m_Dependencies only. Otherwise the mapper is
    // searched and each shader found joins that list.
    Tessary::Shader* result =
        Tessary::BuildRuntimeShader(text.data(), text.size(), m_Dependencies,
                                    m_ShaderIsBaked ? Tessary::kShaderBuildSearchDependenciesOnly : 0u, nullptr, errors,
                                    CurrentRenderer(), this);
    m_BeingParsed = false;

    // The build is the last user of the expanded programs, so they go on success and on failure
    // alike. A later parse has programs only if SetCompressedSubProgramData has run again.
    ReleaseSubProgramData();
    // Taken even when the build failed, because the messages below need it.
    m_ShaderName = Tessary::GetCurrentShaderName();
    PrintShaderMessages(errors, m_ShaderName);
    if (result == nullptr)
    {
        PrintConsoleMessage("WARNING: Shader Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        UseDefaultShader();
        return;
    }
    if (result->GetSubShaderCount() == 0)
    {
        PrintConsoleMessage("ERROR: Shader %s - Has No SubShaders - Setting to default shader.\n", m_ShaderName.c_str());
        char message[255];
        // Output is cut to 254 characters plus the terminator. The fixed text takes 32, so a name
        // of up to 222 bytes appears whole.
        std::snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        LogMessage(message, 0, "", 435, kLogError, GetInstanceID());
        // The result has not been handed to the object yet, so it must be freed here before
        // falling back.
        TAVIX_DELETE(result, kMemShader);
        UseDefaultShader();
        return;
    }
    m_ParsedShader = result;
}

void Shader::PostParse()
{
    // Also runs after a failed parse, in which case the shadow caster pass comes from the default
    // shader. It must be repeated whenever subshaders are removed, since the stored pass and index
    // refer to the current ones.
    if (m_ParsedShader == nullptr)
    {
        ClearShadowCasterPass();
        return;
    }
    m_ParsedShader->SetUpAfterLoad();
    m_ShadowCasterPass = Tessary::FindShadowCasterPass(*m_ParsedShader, &m_ShadowCasterPassIndex);
}

void Shader::UseDefaultShader()
{
    m_ParsedShader = s_DefaultShader;
}

void Shader::ClearShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

bool Shader::IsSupported() const
{
    return m_ParsedShader != s_DefaultShader;
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    return m_ParsedShader != nullptr ? m_ParsedShader->GetActiveSubShaderIndex() : 0;
}

int32_t Shader::GetSubShaderWithTagValue(int32_t tagID, int32_t valueID) const
{
    if (m_ParsedShader == nullptr)
        return -1;
    for (int32_t i = 0; i < m_ParsedShader->GetSubShaderCount(); ++i)
    {
        // The first matching subshader wins, and -1 means none matches or nothing is parsed.
        if (Tessary::FindShaderTag(m_ParsedShader->GetSubShader(i).GetTags(), tagID) == valueID)
            return i;
    }
    return -1;
}

Tessary::Pass* Shader::GetShadowCasterPass(int32_t subShader, int32_t* passIndex) const
{
    *passIndex = 0;
    if (m_ParsedShader == nullptr || subShader < 0 || subShader >= m_ParsedShader->GetSubShaderCount())
        return nullptr;
    const Tessary::SubShader& sub = m_ParsedShader->GetSubShader(subShader);
    const int32_t index = sub.GetShadowCasterPassIndex();
    // A negative index means the subshader has no shadow caster of its own, and the shader-wide
    // one from PostParse stands in. With index 2, the caller gets pass 2 of this subshader and
    // *passIndex is 2.
    if (index < 0)
    {
        *passIndex = m_ShadowCasterPassIndex;
        return m_ShadowCasterPass;
    }
    *passIndex = index;
    return sub.GetPass(index);
}

bool Shader::IsBatchingDisabled(float lodFade) const
{
    if (m_ParsedShader == nullptr)
        return false;
    switch (m_ParsedShader->GetDisableBatching())
    {
    case 1: return true;
    // Batching is off only during a fade: 0.5 gives true, 0.0 gives false.
    case 2: return lodFade != 0.0f;
    default: return false;
    }
}

ShaderPropertySheet* Shader::CreatePropertySheet(int32_t label) const
{
    return m_ParsedShader != nullptr ? m_ParsedShader->CreatePropertySheet(label) : nullptr;
}

// --- Sub-program data -------------------------------------------------------------------

bool Shader::GetSubProgramData(int32_t index, const uint8_t** data, uint32_t* size) const
{
    return FindSubProgramBlobEntry(m_SubProgramData.data(), m_SubProgramData.size(), index, data, size);
}

bool Shader::SetCompressedSubProgramData(const uint8_t* compressed, uint32_t compressedSize, uint32_t decompressedSize)
{
    m_SubProgramData.clear_dealloc();
    // Either size being zero means there are no compiled programs, which counts as success.
    // Programs from an earlier call are already gone by then.
    if (compressedSize == 0 || decompressedSize == 0)
        return true;
    const char* reason = nullptr;
    if (ExpandSubProgramBlob(compressed, compressedSize, decompressedSize, m_SubProgramData, &reason))
        return true;
    // Uses TextAsset's name because a read gets here before Parse has filled in m_ShaderName.
    ErrorStringObject(FormatString("The compiled programs of shader '%s' are ignored: %s.", TextAsset::GetName(),
                                   reason != nullptr ? reason : "refused"),
                      GetInstanceID());
    return false;
}

void Shader::ReleaseSubProgramData()
{
    m_SubProgramData.clear_dealloc();
}

// --- Transfer ---------------------------------------------------------------------------

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsWriting)
    {
        // The data builder writes the compiled programs itself.
        uint32_t decompressedSize = 0;
        // Size 0 and an empty blob stand in for the programs. Both branches must keep the same
        // fields, order and alignment, or written data could not be read back.
        std::vector<uint8_t> blob;
        transfer.Transfer(decompressedSize, "decompressedSize");
        transfer.Transfer(blob, "m_SubProgramBlob");
        transfer.Align();
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        // Written as true whatever m_ShaderIsBaked holds, so the loaded shader looks up its
        // fallbacks in the stored dependencies.
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
    else
    {
        uint32_t decompressedSize = 0;
        std::vector<uint8_t, StlAllocator<uint8_t, kMemTempAlloc>> blob;
        transfer.Transfer(decompressedSize, "decompressedSize");
        transfer.Transfer(blob, "m_SubProgramBlob");
        transfer.Align();
        // Other transfers that do not write merely pass over the fields, and the programs already
        // held stay as they are.
        if constexpr (TransferFunction::kIsReading)
            SetCompressedSubProgramData(blob.data(), uint32_t(blob.size()), decompressedSize);
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
        transfer.Align();
    }
}

// --- Engine-wide ------------------------------------------------------------------------

Tessary::Shader* Shader::GetDefaultShader()
{
    return s_DefaultShader;
}

void Shader::AddToUnsupportedQueue(const Shader* shader)
{
    s_UnsupportedQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::AddToChangedQueue(const Shader* shader)
{
    s_ChangedQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

const std::vector<int32_t>& Shader::GetUnsupportedQueue() { return s_UnsupportedQueue; }
const std::vector<int32_t>& Shader::GetChangedQueue() { return s_ChangedQueue; }

void Shader::ProcessDirtyShaders()
{
    if (s_ChangedQueue.empty() && s_UnsupportedQueue.empty())
        return;
    for (int32_t instanceID : s_ChangedQueue)
    {
        Shader* shader = PPtr<Shader>::FromInstanceID(instanceID);
        if (shader == nullptr || shader->m_ParsedShader == nullptr || shader->m_ParsedShader == s_DefaultShader)
            continue;
        Tessary::SetCurrentShaderName(shader->m_ShaderName);
        Tessary::RemoveUnsupportedSubShaders(*shader->m_ParsedShader);
        // Removed subshaders take their indices and passes with them.
        shader->PostParse();
        // Runs before the second loop so that a shader losing its last subshader here is moved to
        // the default shader in the same call.
        if (shader->m_ParsedShader->GetSubShaderCount() == 0)
            s_UnsupportedQueue.push_back(instanceID);
    }
    FreeQueue(s_ChangedQueue);
    for (int32_t instanceID : s_UnsupportedQueue)
    {
        Shader* shader = PPtr<Shader>::FromInstanceID(instanceID);
        // A shader queued twice is already on the default at its second turn and is skipped, which
        // also keeps the shared default from being deleted.
        if (shader == nullptr || shader->m_ParsedShader == s_DefaultShader)
            continue;
        shader->ClearShadowCasterPass();
        TAVIX_DELETE(shader->m_ParsedShader, kMemShader);
        shader->UseDefaultShader();
    }
    FreeQueue(s_UnsupportedQueue);
}

void Shader::DeleteDefaultShader()
{
    if (s_DefaultShader == nullptr)
        return;
    // Every shader pointing at it lets go first, so none is left holding
    // (and later deleting) a freed runtime shader.
    std::vector<Object*> shaders;
    Object::FindAllDerivedObjects(kClassShader, shaders, false);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->m_ParsedShader == s_DefaultShader)
        {
            shader->ClearShadowCasterPass();
            shader->m_ParsedShader = nullptr;
        }
    }
    TAVIX_DELETE(s_DefaultShader, kMemShader);
    s_DefaultShader = nullptr;
    if (s_ErrorShader != nullptr)
        s_ErrorShader->m_ParsedShader = nullptr;
}

void Shader::CleanupClass()
{
    // Comes first because it still needs s_ErrorShader, whose parsed pointer it resets.
    DeleteDefaultShader();
    Tessary::ClearCurrentShaderName();
    s_ErrorShader = nullptr;
    s_ClearShader = nullptr;
    FreeQueue(s_ChangedQueue);
    FreeQueue(s_UnsupportedQueue);
}

void Shader::SetErrorShader(Shader* shader)
{
    s_ErrorShader = shader;
}

void Shader::SetClearShader(Shader* shader)
{
    s_ClearShader = shader;
}

Shader* GetErrorShader()
{
    if (s_ErrorShader != nullptr)
        return s_ErrorShader;
    s_ErrorShader = GetBuiltinResourceManager().GetResource<Shader>("Internal-ErrorShader.shader");
    // From here the error shader and the default share one runtime shader. An existing default is
    // kept, and if the resource was not found the next call tries again.
    if (s_ErrorShader != nullptr && s_DefaultShader == nullptr && s_ErrorShader->GetParsedShader() != nullptr)
        s_DefaultShader = s_ErrorShader->GetParsedShader();
    return s_ErrorShader;
}

Shader* GetClearShader()
{
    if (s_ClearShader == nullptr)
        s_ClearShader = GetBuiltinResourceManager().GetResource<Shader>("Internal-Clear.shader");
    return s_ClearShader;
}

IMPLEMENT_OBJECT_CLASS(Shader, false)
