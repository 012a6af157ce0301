#pragma once
// Shared pieces of the shader asset tests: a recording device for the
// duration of a test (renderer 4 unless given, with the capabilities kept
// and restored), shader assets made from text and compiled programs, and a
// fake GLSL program type for devices that create programs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuild.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/Support/LogCapture.h"

// A compiled program: a GPU program blob of the type, keywords and text.
struct TestProgram
{
    std::vector<std::string> keywords;
    std::string text = "program";
    uint32_t type = 5;
};

// The blob the asset stores for its programs (entry i = program i), or for
// entries of any bytes.
std::vector<uint8_t> MakeSubProgramBlob(const std::vector<TestProgram>& programs);
std::vector<uint8_t> MakeSubProgramBlob(const std::vector<std::vector<uint8_t>>& entries);
std::vector<uint8_t> MakeGpuProgramBlob(const TestProgram& program);

// A pass whose vertex and fragment programs are GpuProgramIndex vertex and
// fragment (both as "gles" and "gles3" subprograms); extra goes first.
std::string CompiledPass(int32_t vertex, int32_t fragment, const std::string& extra = "");
// A shader of that name with the given subshader bodies (and fallback
// text, e.g. "Fallback Off").
std::string ShaderText(const std::string& name, const std::vector<std::string>& subShaders,
                       const std::string& tail = "");

// Destroys the asset at the end of the scope.
struct ShaderAssetDelete
{
    void operator()(Shader* shader) const;
};
typedef std::unique_ptr<Shader, ShaderAssetDelete> ShaderAssetPtr;
// A new asset holding the programs, then parsed from the text.
ShaderAssetPtr MakeShaderAsset(const std::string& text, const std::vector<TestProgram>& programs = {});
// A new, unparsed asset with the text and the blob's entries (none: no data).
Shader* MakeUnparsedShaderAsset(const std::string& text, const std::vector<std::vector<uint8_t>>& entries);

struct RuntimeShaderDelete
{
    void operator()(Tessary::Shader* shader) const;
};
typedef std::unique_ptr<Tessary::Shader, RuntimeShaderDelete> RuntimeShaderPtr;

// Every test runs with a recording device of its renderer; the graphics
// capabilities are restored afterwards.
class RecordingDeviceTest : public testing::Test
{
protected:
    explicit RecordingDeviceTest(GfxDeviceRenderer renderer = kGfxRendererNull);
    ~RecordingDeviceTest() override;

    // Builds without an asset.
    RuntimeShaderPtr Build(const std::string& text);

    RecordingGfxDevice device;
    GraphicsCaps savedCaps;
    ShaderErrors errors;
    ShaderDependencyList dependencies;
};

// An OpenGL ES 2 recording device that creates GLSL (type 5) programs
// through a fake factory: a program whose text contains "unsupported" says
// it cannot run; one whose text contains "fail" is not created.
class FakeGlslDeviceTest : public RecordingDeviceTest
{
protected:
    FakeGlslDeviceTest();
    ~FakeGlslDeviceTest() override;

    static int32_t CreatedPrograms();
};
