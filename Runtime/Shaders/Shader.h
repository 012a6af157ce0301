#pragma once
// Shader (class 48, base TextAsset): a shader asset. Its text ("m_Script")
// is the shader in the engine's shader language; beside it the asset keeps
// the compiled sub-programs the text refers to by GpuProgramIndex (one LZ4
// block, SubProgramBlob.h) and the shaders it depends on. Loading parses the
// text into a runtime shader (Tessary::Shader, ShaderBuild.h), which takes
// its programs from the sub-program data; the data is freed after the
// parse.
//
// A shader whose text cannot be used points to the default shader: the
// error shader's runtime shader ("Internal-ErrorShader.shader" of the
// built-in resources), shared by every such shader and never deleted
// through one (IsSupported() is false). Before the error shader is loaded
// such shaders have no runtime shader.
//
// Stored after TextAsset's fields: "decompressedSize" (unsigned int), the
// compressed "m_SubProgramBlob" (vector of UInt8, aligned), "m_Dependencies"
// (vector of PPtr<Shader>) and "m_ShaderIsBaked" (bool, aligned). Writing
// stores the text and dependencies with no sub-program data
// ("decompressedSize" 0, an empty blob) and "m_ShaderIsBaked" true: the
// data builder writes shader objects with their data itself.
//
// Queues: passes whose programs fail while rendering queue their shader
// (AddToChangedQueue / AddToUnsupportedQueue); ProcessDirtyShaders, once
// per camera render and frame, drops the subshaders no longer supported
// and sends shaders left without any to the default shader.
//
// Threads: main thread; a loading thread reads the fields.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/TextAsset.h"

namespace Tessary
{
class Shader;
class Pass;
}

class Shader;
typedef std::vector<PPtr<Shader>, StlAllocator<PPtr<Shader>, kMemShader>> ShaderDependencyList;

class Shader : public TextAsset
{
    DECLARE_OBJECT_CLASS(Shader, TextAsset, kClassShader)
public:
    Shader(int32_t memoryLabel, int32_t creationMode);
    ~Shader() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    // Forgets the default shader (and sets the needs-parse flag) so that
    // the main thread parses again after a threaded load.
    void AwakeFromLoadThreaded() override;
    // The name declared in the text ("Shader "<name>""), not m_Name.
    const char* GetName() const override;
    // Stores the text and parses it at once; true when the result is not
    // the default shader.
    bool SetScript(std::string_view text, bool flag) override;

    const std::string& GetShaderName() const { return m_ShaderName; }

    // --- Parsing ---------------------------------------------------------------------
    // Parses when the needs-parse flag is set or there is no runtime shader
    // (nothing while this shader is being parsed).
    void ParseIfNeeded();
    void Parse();
    void PostParse();
    bool IsBeingParsed() const { return m_BeingParsed; }
    bool NeedsParsing() const { return m_NeedsParse || m_ParsedShader == nullptr; }

    Tessary::Shader* GetParsedShader() const { return m_ParsedShader; }
    bool IsSupported() const;
    int32_t GetActiveSubShaderIndex() const;
    // The index of the first subshader whose tag has the value, -1 when none.
    int32_t GetSubShaderWithTagValue(int32_t tagID, int32_t valueID) const;
    // The shadow-caster pass of the subshader (index < 0: the shader's own,
    // found through the fallback chain); null with index 0 when none.
    Tessary::Pass* GetShadowCasterPass(int32_t subShader, int32_t* passIndex) const;
    Tessary::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    // With setting 2 (LOD fading): true for a non-zero fade.
    bool IsBatchingDisabled(float lodFade) const;
    // A new sheet holding the default property values (storage under the
    // label), null without a runtime shader.
    class ShaderPropertySheet* CreatePropertySheet(int32_t label) const;

    // --- Data ------------------------------------------------------------------------
    // The bytes of sub-program i of the decompressed data; false (null, 0)
    // when there is no data or no such entry.
    bool GetSubProgramData(int32_t index, const uint8_t** data, uint32_t* size) const;
    // Replaces the sub-program data with an LZ4 block that expands to
    // decompressedSize bytes (what reading does); false (no data, logged)
    // when the block is refused.
    bool SetCompressedSubProgramData(const uint8_t* compressed, uint32_t compressedSize, uint32_t decompressedSize);
    size_t GetSubProgramDataSize() const { return m_SubProgramData.size(); }

    ShaderDependencyList& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }

    // --- Engine-wide -----------------------------------------------------------------
    static void AddToUnsupportedQueue(const Shader* shader);
    static void AddToChangedQueue(const Shader* shader);
    static void ProcessDirtyShaders();
    static const std::vector<int32_t>& GetUnsupportedQueue();
    static const std::vector<int32_t>& GetChangedQueue();
    // Deletes the default shader and takes it from the error shader.
    static void DeleteDefaultShader();
    // DeleteDefaultShader, forgets the error and clear shaders, empties the
    // queues.
    static void CleanupClass();
    static Tessary::Shader* GetDefaultShader();
    // Puts a loaded shader in the error shader's place (tools and tests that
    // run without the built-in resources); null forgets it. The default
    // shader is left as it is.
    static void SetErrorShader(Shader* shader);
    // The same for the clear shader.
    static void SetClearShader(Shader* shader);

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void UseDefaultShader();
    void ClearShadowCasterPass();
    void ReleaseSubProgramData();

    Tessary::Shader* m_ParsedShader = nullptr;
    Tessary::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    std::string m_ShaderName;
    dynamic_array<uint8_t> m_SubProgramData;
    ShaderDependencyList m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
    bool m_BeingParsed = false;
};

// The built-in error and clear shaders, loaded from the built-in resources
// on first request and remembered; null when they cannot be loaded.
// Loading the error shader also makes its runtime shader the default shader.
Shader* GetErrorShader();
Shader* GetClearShader();
