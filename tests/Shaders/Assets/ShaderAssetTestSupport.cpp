/*
 * Builds the inputs of the shader tests and sets up the device they run on. Test programs become
 * GPU program blobs, which are packed into one indexed blob, compressed and stored in a shader
 * asset together with generated shader text; parsing the asset then resolves each GpuProgramIndex
 * against that blob. The fixtures install a recording device and save the global graphics
 * capabilities, which their destructors put back. The fake GLSL fixture also registers a program
 * factory and shares a file-level counter with it, reset for each test.
 */
#include "ShaderAssetTestSupport.h"

#include <cstring>

#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/SubProgramBlob.h"
#include "tests/Shaders/GpuProgramBlobWriter.h"

namespace
{
// Counts the programs the fake factory returned, including unsupported ones; a refused creation is
// not counted.
int32_t s_CreatedPrograms = 0;

class FakeGlslProgram : public GpuProgram
{
public:
    explicit FakeGlslProgram(bool supported)
    {
        if (!supported)
            SetNotSupported();
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

GpuProgram* CreateFakeGlsl(int32_t, const GpuProgramSource& source, GpuProgramCreationOutput&)
{
    const std::string text(source.data != nullptr ? source.data : "", source.size);
    if (text.find("fail") != std::string::npos)
        return nullptr;
    ++s_CreatedPrograms;
    return TAVIX_NEW(FakeGlslProgram, kMemGfxDevice)(text.find("unsupported") == std::string::npos);
}

// Writes the low byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void AppendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}
}

std::vector<uint8_t> MakeGpuProgramBlob(const TestProgram& program)
{
    GpuProgramBlobWriter writer;
    writer.Header(program.type, program.keywords, program.text).Bindings(0, 0).U32(0).U32(0);
    return writer.bytes;
}

std::vector<uint8_t> MakeSubProgramBlob(const std::vector<TestProgram>& programs)
{
    std::vector<std::vector<uint8_t>> entries;
    for (const TestProgram& program : programs)
        entries.push_back(MakeGpuProgramBlob(program));
    return MakeSubProgramBlob(entries);
}

// The layout is a count, then an (offset, size) pair for each entry, then the entries back to back
// without padding. Offsets count from the start of the blob.
std::vector<uint8_t> MakeSubProgramBlob(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> blob;
    AppendWord(blob, uint32_t(entries.size()));
    // The first entry follows the table: with two entries of 10 and 6 bytes the offsets are 4 + 16
    // = 20 and 30, and the blob ends at 36.
    uint32_t offset = uint32_t(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        AppendWord(blob, offset);
        AppendWord(blob, uint32_t(entry.size()));
        offset += uint32_t(entry.size());
    }
    for (const std::vector<uint8_t>& entry : entries)
        blob.insert(blob.end(), entry.begin(), entry.end());
    return blob;
}

// Each program kind names its index twice, as "gles" and as "gles3", so one pass holds four
// references. Tests that count messages per missing entry rely on this.
std::string CompiledPass(int32_t vertex, int32_t fragment, const std::string& extra)
{
    auto program = [](const char* kind, int32_t index) {
        const std::string i = std::to_string(index);
        return std::string("Program \"") + kind + "\" { SubProgram \"gles\" { GpuProgramIndex " + i +
               " } SubProgram \"gles3\" { GpuProgramIndex " + i + " } }\n";
    };
    return "Pass {\n" + extra + "\n" + program("vp", vertex) + program("fp", fragment) + "}\n";
}

std::string ShaderText(const std::string& name, const std::vector<std::string>& subShaders, const std::string& tail)
{
    std::string text = "Shader \"" + name + "\" {\n";
    for (const std::string& subShader : subShaders)
        text += "SubShader {\n" + subShader + "}\n";
    return text + tail + "\n}\n";
}

void ShaderAssetDelete::operator()(Shader* shader) const
{
    Object::DestroySingleObject(shader);
}

// The caller owns the result and must destroy it through Object, as ShaderAssetDelete does. The
// program data is stored before any parse, because parsing is what looks the indices up.
Shader* MakeUnparsedShaderAsset(const std::string& text, const std::vector<std::vector<uint8_t>>& entries)
{
    Shader* shader =
        static_cast<Shader*>(Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (!entries.empty())
    {
        const std::vector<uint8_t> blob = MakeSubProgramBlob(entries);
        dynamic_array<uint8_t> compressed;
        EXPECT_TRUE(CompressSubProgramBlob(blob.data(), uint32_t(blob.size()), compressed));
        EXPECT_TRUE(shader->SetCompressedSubProgramData(compressed.data(), uint32_t(compressed.size()),
                                                        uint32_t(blob.size())));
    }
    shader->AssignScript(text);
    return shader;
}

ShaderAssetPtr MakeShaderAsset(const std::string& text, const std::vector<TestProgram>& programs)
{
    std::vector<std::vector<uint8_t>> entries;
    for (const TestProgram& program : programs)
        entries.push_back(MakeGpuProgramBlob(program));
    ShaderAssetPtr shader(MakeUnparsedShaderAsset(text, entries));
    shader->ParseIfNeeded();
    return shader;
}

void RuntimeShaderDelete::operator()(Tessary::Shader* shader) const
{
    TAVIX_DELETE(shader, kMemShader);
}

RecordingDeviceTest::RecordingDeviceTest(GfxDeviceRenderer renderer)
    : device(renderer, renderer == kGfxRendererNull ? 0 : 1), savedCaps(GetGraphicsCaps())
{
    SetGfxDevice(&device);
    InstallShaderServices();
}

// The device is a member, so the global pointer is cleared before the member is destroyed.
// Restoring the capabilities also undoes changes made in a test's body.
RecordingDeviceTest::~RecordingDeviceTest()
{
    SetGfxDevice(nullptr);
    GetGraphicsCaps() = savedCaps;
}

// Null means that no runtime shader could be built. Messages collect in the fixture's error list
// over several calls until a test clears it.
RuntimeShaderPtr RecordingDeviceTest::Build(const std::string& text)
{
    return RuntimeShaderPtr(Tessary::BuildRuntimeShader(text.data(), text.size(), dependencies, 0, nullptr, errors,
                                                        device.GetRenderer(), nullptr));
}

// The base constructor has already saved the capabilities, so what is changed here is undone by
// the base destructor.
FakeGlslDeviceTest::FakeGlslDeviceTest() : RecordingDeviceTest(kGfxRendererOpenGLES20)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gles.featureLevel = 1;
    caps.gles.shaderProgramTypes = "gles ";
    caps.maxTexImageUnits = 8;
    SetGpuProgramFactory(5, &CreateFakeGlsl);
    s_CreatedPrograms = 0;
}

FakeGlslDeviceTest::~FakeGlslDeviceTest()
{
    SetGpuProgramFactory(5, nullptr);
}

int32_t FakeGlslDeviceTest::CreatedPrograms()
{
    return s_CreatedPrograms;
}
