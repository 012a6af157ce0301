// A stored Shader object: any bytes read as one (its text, the LZ4 block of
// its compiled programs, its dependencies), then awakened, which parses the
// text and builds the runtime shader on a recording device. The input's size
// picks the device (the null renderer, or OpenGL ES 2 with a stand-in GLSL
// program type whose programs of odd size cannot run) and the read (plain,
// or versioned under the class's own type tree). Then every program's
// variants are looked up, every pass's state objects made for a few keys,
// and the shader queued as changed and processed. Each input starts from
// fresh property names, keywords and tags.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderLanguageModule.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Corrupt shaders print on nearly every run; printing would dominate.
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

// Applying it does nothing, so no shader code from the input is ever run through it. What varies
// between instances is the supported state, which the constructor settles before the factory hands
// the program out.
class FuzzGlslProgram : public GpuProgram
{
public:
    explicit FuzzGlslProgram(bool supported)
    {
        if (!supported)
            SetNotSupported();
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

GpuProgram* CreateFuzzGlsl(int32_t, const GpuProgramSource& source, GpuProgramCreationOutput&)
{
    // A source of 10 bytes gives a supported program and one of 11 bytes an unsupported one; a
    // source of 0 bytes counts as even and so is supported.
    return TAVIX_NEW(FuzzGlslProgram, kMemGfxDevice)(source.size % 2 == 0);
}

// Indexed by the input size modulo 2, so the order set in SetUp matters: 0 is the null renderer, 1
// is OpenGL ES 2. Both are kept for the life of the process.
RecordingGfxDevice* s_Devices[2];
// Made once by SetUp and shared by all versioned reads.
TypeTree* s_ShaderTree;

// Runs once per process. Memory comes up first, and the classes are registered and initialized
// before Object::Produce is asked for a Shader at the end.
void SetUp()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();
    SetConsoleHook(&DropConsoleLine);
    InstallShaderServices();
    SetGpuProgramFactory(5, &CreateFuzzGlsl);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gles.featureLevel = 1;
    caps.gles.shaderProgramTypes = "gles ";
    caps.hasRenderTextures = caps.hasBlendOwnColorFactors = caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = caps.hasBlendReverseSubtract = caps.hasBlendMinMax = true;
    s_Devices[0] = new RecordingGfxDevice(kGfxRendererNull);
    s_Devices[1] = new RecordingGfxDevice(kGfxRendererOpenGLES20, 1);
    for (RecordingGfxDevice* device : s_Devices)
        device->SetLogging(false);
    // This shader only serves as a sample for generating the type tree and is destroyed right
    // after.
    Shader* shader =
        static_cast<Shader*>(Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    s_ShaderTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*shader, *s_ShaderTree, 0);
    Object::DestroySingleObject(shader);
}

// The whole input is handed over as one block whose block size is also size, so size must be at
// least 1; the entry point guarantees this by replacing empty input with a single zero byte.
void Read(Shader& shader, const uint8_t* data, size_t size, bool versioned)
{
    uint8_t* block = const_cast<uint8_t*>(data);
    MemoryCacherReadBlocks source(&block, size, size);
    if (versioned)
    {
        VersionedRead transfer;
        // The first InitRead sets the stored layout and returns the cached reader, on which the
        // second sets the bytes to read.
        transfer.InitRead(s_ShaderTree->Root(), 0, size, 0, kMemSerialization).InitRead(source, 0, size);
        TransferObjectVersioned(shader, transfer);
        return;
    }
    BinaryRead transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, size);
    shader.VirtualRedirectTransfer(transfer);
}

void Exercise(Tessary::Shader& parsed)
{
    const int32_t count = parsed.GetSubShaderCount();
    // With 3 subshaders the active index must be 0 to 2. With none there is no valid index, so the
    // check is skipped.
    if (count > 0 && (parsed.GetActiveSubShaderIndex() < 0 || parsed.GetActiveSubShaderIndex() >= count))
        abort();
    for (int32_t path = 0; path < Tessary::Shader::kRenderingPathCount; ++path)
    {
        // Only the upper bound is checked: a negative index is accepted for a path, and with no
        // subshaders nothing else is.
        if (parsed.GetPathSubShaderIndex(path) >= count)
            abort();
    }
    ShaderPropertySheet& global = GetDefaultPassContext().properties;
    for (int32_t s = 0; s < count; ++s)
    {
        Tessary::SubShader& subShader = parsed.GetSubShader(s);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            Tessary::PassState& state = subShader.GetPass(p)->GetState();
            for (uint32_t key = 1; key < 3; ++key)
                state.CreateStateObjects(key, &parsed.GetDefaultProperties(), &global);
            for (int32_t slot = 0; slot < Tessary::PassState::kProgramSlotCount; ++slot)
            {
                Tessary::Program* program = state.GetProgram(slot);
                if (program == nullptr)
                    continue;
                // Union of the keywords of all variants, over words 0 and 1: variants with 1 and 4
                // in word 0 give 5.
                ShaderKeywordSet all;
                for (int32_t v = 0; v < program->GetVariantCount(); ++v)
                {
                    const ShaderKeywordSet& keywords = program->GetVariant(v)->GetKeywords();
                    all.SetWord(0, all.GetWord(0) | keywords.GetWord(0));
                    all.SetWord(1, all.GetWord(1) | keywords.GetWord(1));
                }
                // The two extremes are requested: no keywords at all, then every keyword any
                // variant uses.
                for (const ShaderKeywordSet& requested : {ShaderKeywordSet(), all})
                {
                    // A lookup that reports kVariantFailed is repeated, up to three times in all;
                    // any other status ends the loop. Three failures in a row are accepted.
                    for (int attempt = 0; attempt < 3; ++attempt)
                    {
                        int32_t status = 0;
                        Tessary::SubProgram* variant = program->FindVariant(requested, nullptr, &status);
                        // Null is a valid answer. Anything else must be the very pointer of one of
                        // this program's variants, and this is checked before the status, so
                        // failed lookups are covered too.
                        bool listed = variant == nullptr;
                        for (int32_t v = 0; v < program->GetVariantCount(); ++v)
                            listed |= program->GetVariant(v) == variant;
                        if (!listed)
                            abort();
                        if (status != Tessary::kVariantFailed)
                            break;
                    }
                }
            }
        }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    static const uint8_t kEmpty = 0;
    if (data == nullptr || size == 0)
    {
        data = &kEmpty;
        size = 1;
    }
    SetGfxDevice(s_Devices[size % 2]);
    InitializeShaderPropertyNames();
    InitializeShaderLanguage();

    Shader* shader =
        static_cast<Shader*>(Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // Sizes 4 and 5 read plainly, 6 and 7 versioned. Together with the device choice, four
    // consecutive sizes cover all four combinations.
    Read(*shader, data, size, (size / 2) % 2 == 1);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    if (Tessary::Shader* parsed = shader->GetParsedShader())
    {
        Exercise(*parsed);
        // Done after Exercise, and the parsed pointer is not used again once the queue has been
        // processed.
        Shader::AddToChangedQueue(shader);
        Shader::ProcessDirtyShaders();
    }
    // The shader goes first, while the property names, keywords and device it was built with are
    // still in place; these are then taken down in the reverse of their setup order.
    Object::DestroySingleObject(shader);

    CleanupShaderLanguage();
    CleanupShaderPropertyNames();
    SetGfxDevice(nullptr);
    return 0;
}
