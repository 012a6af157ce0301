/*
 * Sets up and tears down the state the procedural material tests share, and builds the material
 * many of them start from. The constructor makes sure the classes are registered, fills the
 * texture seams and installs the recording system, and the destructor takes the system and seams
 * away again. A built material belongs to the caller, while the package and texture it points at
 * stay with the fixture.
 */
#include "tests/Materials/ProceduralTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

ProceduralTest::ProceduralTest()
{
    if (!HasClassRegistrationCallbacks(ProceduralMaterial::GetClassIDStatic()))
        RegisterProceduralMaterialClasses();
    // The player registers neither class: the suite does, once.
    if (Object::ClassIDToRTTI(ProceduralMaterial::GetClassIDStatic()) == nullptr)
    {
        ProceduralMaterial::RegisterClass();
        ProceduralTexture::RegisterClass();
        SubstanceArchive::RegisterClass();
        Object::CalculateDerivedFromMatrix();
    }
    InstallProceduralTextureSeams();
    GetGraphicsCaps().maxTextureSize = 4096;
    SetSubstanceSystem(&system);
    device.ClearLog();
}

ProceduralTest::~ProceduralTest()
{
    SetSubstanceSystem(nullptr);
    // Goes before the seams are removed, because destroying a texture still deletes its device
    // copy.
    owned.clear();
    UninstallProceduralTextureSeams();
}

ProceduralPtr<ProceduralMaterial> ProceduralTest::MaterialWithOutput(const char* name)
{
    ProceduralPtr<SubstanceArchive> package = Produce<SubstanceArchive>();
    ProceduralPtr<ProceduralTexture> texture = Produce<ProceduralTexture>();
    texture->GetOutput().format = 1;
    texture->GetOutput().substanceTextureUID = uint64_t(0x11) << 32;
    texture->AwakeFromLoad(kDidLoadFromDisk);
    ProceduralPtr<ProceduralMaterial> material = Produce<ProceduralMaterial>();
    material->SetName(name);
    material->SetSubstancePackage(package.get());
    material->GetTextures().push_back(texture.get());
    material->SetLoadingBehavior(kSubstanceLoadGenerate);
    texture->SetSubstanceMaterialID(material->GetInstanceID());
    // The material holds plain pointers to both, so the fixture keeps them alive until after the
    // test body has dropped the material.
    owned.emplace_back(package.release());
    owned.emplace_back(texture.release());
    return material;
}

std::vector<std::string> ProceduralTest::Logged(const std::string& prefix) const
{
    std::vector<std::string> lines;
    for (const std::string& line : device.GetLog())
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}
