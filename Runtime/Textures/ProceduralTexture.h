#pragma once
// ProceduralTexture (class 186, base Texture): one output texture of a
// procedural material. It carries the description of the graph output that
// fills it (SubstanceTextureOutput), optional baked pixels used instead of
// generating, and the size, mip count and format of what is on the device.
// Until data arrives it shows a 1x1 placeholder; it uploads baked data, or
// the pixels the processing system generated. When its material is readable
// it keeps a CPU copy of generated RGBA data for read-back.
//
// The owning material sits in the area above: the texture keeps only its
// instance ID and reaches it through ProceduralTextureSeams, which the
// materials area fills.
//
// Main thread.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Seam.h"

class ProceduralTexture;

TAVIX_SEAMS(ProceduralTextureSeams,
    // Rebuilds every procedural material's outputs (unloading them first
    // with unloadOutputs, regenerating with regenerate); global reloads of
    // textures call it for the textures they skip.
    void (*reloadAllProceduralMaterials)(bool unloadOutputs, bool regenerate);
    // Whether the live procedural material keeps CPU copies of its outputs.
    bool (*isMaterialReadable)(Object& material);
    // Points the material's texture properties that show the texture's
    // prototype at the texture.
    void (*rebindMaterial)(Object& material, ProceduralTexture& texture);
)

// Stand-in type of the owner reference: the stored type name of the field,
// without the material's class in this layer. Never dereferenced.
struct ProceduralMaterialReference
{
    static const char* GetClassStringStatic() { return "ProceduralMaterial"; }
};

// Upload states of an output.
enum ProceduralUploadState : int32_t
{
    kProceduralUploadNone = 0,
    kProceduralUploadPlaceholder = 1,
    kProceduralUploadBaked = 3,
    kProceduralUploadGenerated = 4,
};

// Output flags.
constexpr uint32_t kSubstanceOutputOnDevice = 0x2;
constexpr uint32_t kSubstanceOutputRebind = 0x4;

// The texture format of device copies never uploaded.
constexpr int32_t kProceduralNoFormat = 62;

// One graph output (the same record is kept per output in the material's
// state).
struct SubstanceTextureOutput
{
    int32_t textureID = 0;
    int32_t type = 0;
    uint32_t flags = 0;
    int32_t alphaSource = 0;
    uint32_t linkedOutputIdentifier = 0;
    int32_t textureFormat = 33;
    int32_t format = 0;
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    int32_t mipmaps = 0;
    uint64_t substanceTextureUID = 0;
    uint64_t alphaSourceUID = 0;
    int32_t uploadState = kProceduralUploadNone;
    bool hasContent = false;
    int32_t usageMode = 0;

    uint32_t GetOutputIdentifier() const { return uint32_t(substanceTextureUID >> 32); }
    uint32_t GetAlphaSourceIdentifier() const { return uint32_t(alphaSourceUID >> 32); }
};

// What m_BakedData holds.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = kProceduralNoFormat;

    static const char* GetTypeString() { return "TextureParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// Pixels of one output as the generator produced them (also the record of
// the output cache). The pixels stay the caller's.
struct SubstanceGeneratedTexture
{
    const uint8_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t formatBytes[2] = {0, 0};
    uint8_t mipCount = 0; // 0: the full chain
};

// Output Format 0..3 to texture format: 0 -> 33, 1 -> 4 (RAW), 2 -> 32, 3 -> 4.
int32_t GetProceduralTextureFormat(int32_t format);

class ProceduralTexture : public Texture
{
    DECLARE_OBJECT_CLASS(ProceduralTexture, Texture, ClassID(186))
public:
    ProceduralTexture(int32_t memoryLabel, int32_t creationMode);
    ~ProceduralTexture() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    bool ClassFlagQuery() const override { return false; }

    int32_t GetDimension() const override { return kTextureDimension2D; }
    int32_t GetDataWidth() const override { return m_UploadedWidth; }
    int32_t GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int32_t GetMipmapCount() const override { return m_UploadedMipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& destination, int32_t blitMode, int32_t imageIndex) const override;

    // A new texture replacing the prototype in the material (instance ID
    // and object of class 185); null when the factory makes none.
    static ProceduralTexture* CreateForMaterial(const ProceduralTexture& prototype, Object& material);

    // Texture format from Format; usage mode 3 becomes 4; the output takes
    // the usage mode.
    void UpdateTextureFormat();
    void UploadPlaceholder();
    // Falls back to the placeholder, with an error, when the baked bytes
    // cannot hold what the baked parameters describe.
    void UploadBakedData();
    void UploadGeneratedData(const SubstanceGeneratedTexture& record);
    void RebindMaterial();
    // The CPU copy as RGBA32 into destination (baked width x height);
    // warnings when the output is not RAW or the material not readable.
    bool CopyReadablePixels(ImageReference& destination) const;

    // Forgets the device copy's size and format (a global reload).
    void ForgetUploadedSize();

    SubstanceTextureOutput& GetOutput() { return m_Output; }
    const SubstanceTextureOutput& GetOutput() const { return m_Output; }
    InstanceID GetSubstanceMaterialID() const { return m_SubstanceMaterial.GetInstanceID(); }
    void SetSubstanceMaterialID(InstanceID material) { m_SubstanceMaterial.SetInstanceID(material); }
    // The live material (class 185 or derived), else null.
    Object* GetMaterialObject() const;
    int32_t GetUploadedFormat() const { return m_UploadedFormat; }
    int32_t GetSourceTextureID() const { return m_SourceTextureID; }
    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // Applies the settings with or without mips.
    void ApplyUploadSettings(bool mips);
    void DeleteDeviceTexture();

    PPtr<ProceduralMaterialReference> m_SubstanceMaterial;
    int32_t m_UploadedWidth = 0;
    int32_t m_UploadedHeight = 0;
    int32_t m_UploadedMipCount = 0;
    int32_t m_UploadedFormat = kProceduralNoFormat;
    size_t m_UploadedByteSize = 0; // the chain of the uploaded shape
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    int32_t m_SourceTextureID = 0;
    SubstanceTextureOutput m_Output;
};
