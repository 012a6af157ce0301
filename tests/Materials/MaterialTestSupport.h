#pragma once
// Shared pieces of the material tests: a recording device with an error
// shader and a test shader (colour, floats, a texture, a render state read
// from a property), materials destroyed at the end of the scope, and the
// three reads of a material's written bytes.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"

struct MaterialDelete
{
    void operator()(Material* material) const { Object::DestroySingleObject(material); }
};
typedef std::unique_ptr<Material, MaterialDelete> MaterialPtr;

inline int32_t Name(const char* text)
{
    return InternShaderPropertyName(text);
}

class MaterialTest : public RecordingDeviceTest
{
protected:
    MaterialTest();
    ~MaterialTest() override;

    // Made with Material::Create, then given the shader (when not null).
    MaterialPtr NewMaterial(Shader* materialShader = nullptr);
    // Produced, not awoken (what a load reads into).
    MaterialPtr ProducedMaterial();

    ShaderAssetPtr errorShader;
    ShaderAssetPtr shader;
};

std::vector<uint8_t> WriteMaterial(Material& material);
// Reads bytes into a new produced material through the binary read, the
// byte-swapped read of the same data in the other order, or the versioned
// read under the material's own tree.
enum class MaterialRead
{
    kBinary,
    kSwapped,
    kVersioned,
};
void ReadMaterial(const std::vector<uint8_t>& bytes, Material& material, MaterialRead kind);
