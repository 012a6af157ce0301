/*
 * Builds the shaders that the material tests start from, and carries a material to bytes and back.
 * The fixture installs the error shader before it makes the test shader, and on the way out it
 * cleans up the material class and then clears the error shader. WriteMaterial yields the bytes
 * that ReadMaterial feeds to one of three readers, with the caller's material as the target.
 */
#include "tests/Materials/MaterialTestSupport.h"

#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
const std::vector<TestProgram> kSupportTwoPrograms = {TestProgram{}, TestProgram{}};
}

MaterialTest::MaterialTest()
{
    errorShader = MakeShaderAsset("Shader \"Hidden/Error\" { Properties { _ErrorColor (\"C\", Color) = (1, 0.5, 1, 1) }\n"
                                  "SubShader { " + CompiledPass(0, 1) + "} }",
                                  kSupportTwoPrograms);
    // The global takes a raw pointer while the errorShader member keeps the ownership, so the
    // pointer has to be cleared before that member goes.
    Shader::SetErrorShader(errorShader.get());
    shader = MakeShaderAsset("Shader \"Test/Material\" { Properties {\n"
                             " _Tint (\"Tint\", Color) = (1, 0, 0, 1)\n"
                             " _Amount (\"Amount\", Float) = 0.25\n"
                             " _ZWrite (\"ZWrite\", Float) = 1\n"
                             " _MainTex (\"Texture\", 2D) = \"white\" {}\n"
                             "}\nSubShader { Tags { \"RenderType\" = \"Opaque\" } " +
                                 CompiledPass(0, 1, "ZWrite [_ZWrite]") + "} }",
                             kSupportTwoPrograms);
}

MaterialTest::~MaterialTest()
{
    Material::CleanupClass();
    // A destructor's body runs before the members are destroyed, so errorShader still owns the
    // shader at this point.
    Shader::SetErrorShader(nullptr);
}

MaterialPtr MaterialTest::NewMaterial(Shader* materialShader)
{
    MaterialPtr material(Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject));
    // With a null shader SetShader is not called at all, which leaves the material as Create made
    // it.
    if (materialShader != nullptr)
        material->SetShader(materialShader);
    return material;
}

MaterialPtr MaterialTest::ProducedMaterial()
{
    return MaterialPtr(static_cast<Material*>(
        Object::Produce(kClassMaterial, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault)));
}

std::vector<uint8_t> WriteMaterial(Material& material)
{
    return WriteBytes(material, "Material");
}

void ReadMaterial(const std::vector<uint8_t>& bytes, Material& material, MaterialRead kind)
{
    switch (kind)
    {
    case MaterialRead::kBinary:
        // The count must equal the whole input: a reader that stops early fails here even if the
        // fields look right.
        EXPECT_EQ(ReadBytes<BinaryRead>(bytes, material), bytes.size());
        break;
    case MaterialRead::kSwapped:
    {
        TypeTree tree;
        GenerateTypeTree(material, tree, 0);
        // The swap works in place and needs the layout, so a copy is swapped under a tree
        // generated from the target material.
        std::vector<uint8_t> swapped = bytes;
        EXPECT_EQ(SwapStreamByTree(swapped, tree.Root(), 0), bytes.size());
        ReadBytes<BinaryReadSwapped>(swapped, material);
        break;
    }
    case MaterialRead::kVersioned:
    {
        TypeTree tree;
        GenerateTypeTree(material, tree, 0);
        VectorCacheReader source(bytes, 7168);
        VersionedRead transfer;
        // The first InitRead sets up the tree side and the chained one the byte source, both
        // before the transfer starts.
        transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
        TransferObjectVersioned(material, transfer);
        break;
    }
    }
}
