#pragma once
// ProceduralMaterial (class 185, base Material): a material whose textures
// are produced at run time by a procedural graph kept in a SubstanceArchive.
// It holds the graph's input values, its output textures (ProceduralTexture),
// the generation settings and a 128-bit hash of its state, and asks the
// processing system (SubstanceSystem.h) to generate, link or regenerate its
// outputs. One input, "$time", can be animated.
//
// ProceduralMaterialState is what travels to the processing worker as a
// copy; copies take references on the linked and package data.
//
// Main thread (the worker sees state copies only).

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SubstanceData.h"
#include "Runtime/Textures/ProceduralTexture.h"
#include "Runtime/Utilities/Hash128.h"

class Texture2D;

// m_Flags bits.
enum ProceduralMaterialFlags : uint32_t
{
    kSubstanceLegacyLoadAtStart = 0x1,
    kSubstanceAnimated = 0x4,
    kSubstanceCreateTextures = 0x8,
    kSubstanceConstantOutputSize = 0x20,
    kSubstanceGenerateAfterLink = 0x40,
    kSubstanceOwnLinkedGraph = 0x80,
    kSubstanceReloaded = 0x200,
    kSubstanceBroken = 0x800,
    kSubstanceReadable = 0x1000,
    kSubstanceHoldsGenerationCounter = 0x8000,
    kSubstanceOutputsCached = 0x10000,
    kSubstanceInputChangedSinceCache = 0x20000,
    kSubstanceFrozen = 0x40000,
    kSubstanceRegenerateAll = 0x80000,
};

// m_LoadingBehavior values.
enum ProceduralLoadingBehavior : int32_t
{
    kSubstanceLoadDoNothing = 0,
    kSubstanceLoadGenerate = 1,
    kSubstanceLoadGenerateAtLoad = 2,
    kSubstanceLoadBaked = 3,
    kSubstanceLoadCache = 4,
    kSubstanceLoadDoNothingAndCache = 5,
};

// Outputs are generated only when asked for (not at load).
inline bool IsSubstanceRequestOnlyBehavior(int32_t loadingBehavior)
{
    return loadingBehavior == kSubstanceLoadDoNothing || loadingBehavior == kSubstanceLoadDoNothingAndCache;
}

// Generated outputs go to the output cache.
inline bool CachesSubstanceOutputs(int32_t loadingBehavior)
{
    return loadingBehavior == kSubstanceLoadCache || loadingBehavior == kSubstanceLoadDoNothingAndCache;
}

// SubstanceInput flags.
enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputNoHint = 0x1,
    kSubstanceInputModified = 0x2,
    kSubstanceInputHint = 0x4,
    kSubstanceInputMustApply = 0x8,
    kSubstanceInputClamp = 0x10,
};

// Display types with a meaning of their own.
constexpr int32_t kSubstanceInputTypeEnum = 7;
constexpr int32_t kSubstanceInputTypeTexture = 8;
// The internal type of image inputs.
constexpr int32_t kSubstanceInternalImage = 5;

// Components of an internal type: 1, 2, 3, 4, 1, -, -, -, 2, 3, 4 for 0..10;
// 0 for types without one (5, 6, 7, above 10 and negative).
int32_t GetSubstanceComponentCount(int32_t internalType);
// Types 4, 8, 9, 10.
bool IsSubstanceIntegerType(int32_t internalType);

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

struct SubstanceInput
{
    std::string name;
    std::string label;
    std::string group;
    std::string visibleIf;
    int32_t type = 0;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0; // not stored: internalIdentifier until linked
    std::vector<std::string> componentLabels;
    float minimum = 0;
    float maximum = 0;
    float step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = 0;
    std::set<uint32_t> alteredTexturesUID;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// An image input: the texture it reads (filled per input of internal type 5).
struct SubstanceImageInput
{
    InstanceID textureID = kInstanceIDNone;
    void* engineDescriptor = nullptr; // filled outside the material
};

// Image data handed to image inputs, reference-counted.
class SubstanceImageData : public SubstanceRefCounted
{
public:
    static SubstanceImageData* Create();
    std::vector<uint8_t> pixels;
};

class ProceduralMaterialState
{
public:
    ProceduralMaterialState() = default;
    ProceduralMaterialState(const ProceduralMaterialState& other);
    ProceduralMaterialState& operator=(const ProceduralMaterialState& other);
    ~ProceduralMaterialState();

    // Releases the linked and package data (either may be null).
    void ReleaseLinkedData();
    void SetLinkedData(SubstanceLinkedData* data) { AssignSubstanceReference(linkedData, data); }
    void SetPackageData(SubstancePackageData* data) { AssignSubstanceReference(packageData, data); }
    // Takes a reference on the image (may be null) and releases the entry's.
    void SetInputImage(int32_t key, SubstanceImageData* image);

    InstanceID materialInstanceID = kInstanceIDNone;
    SubstanceLinkedData* linkedData = nullptr;
    SubstancePackageData* packageData = nullptr;
    std::string prototypeName;
    uint32_t flags = 0;
    std::vector<SubstanceInput> inputs;
    std::vector<SubstanceImageInput> imageInputs;
    std::vector<SubstanceTextureOutput> outputs;
    std::map<int32_t, SubstanceImageData*> inputImages;
    Hash128 hash;
    int32_t loadingBehavior = kSubstanceLoadGenerate;

private:
    void ReleaseInputImages();
};

class ProceduralMaterial : public Material
{
    DECLARE_OBJECT_CLASS(ProceduralMaterial, Material, ClassID(185))
public:
    ProceduralMaterial(int32_t memoryLabel, int32_t creationMode);
    ~ProceduralMaterial() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;

    // A new material sharing this one's textures and inputs; null (with an
    // InvalidOperationException) when frozen.
    ProceduralMaterial* Clone();
    // False, raising InvalidOperationException naming the operation, when
    // the source data was released.
    bool CheckFrozen(const char* operationName) const;
    void SetupOutputs();
    void CreateTextures();
    void ResolveAlphaSources();
    void RequestRegeneration();
    // The first input of the name takes the four values; nothing for a
    // broken material or an unknown name.
    void SetInputByName(const char* name, const float values[4]);
    // values: four floats, then the texture reference (SubstanceValue).
    void SetInputValue(SubstanceInput& input, const SubstanceValue& values);
    void AnimateTimeInput(float time);
    void InvalidateLinkedData();
    // Merges a state back from the worker, keeping input values set
    // meanwhile, then PushOutputsToTextures.
    void ApplyGeneratedState(const ProceduralMaterialState& state);
    void PushOutputsToTextures();
    void PrepareState(ProceduralMaterialState& copy);

    // --- Access ---------------------------------------------------------------------
    ProceduralMaterialState& GetState() { return m_State; }
    const ProceduralMaterialState& GetState() const { return m_State; }
    uint32_t GetFlags() const { return m_State.flags; }
    void SetFlags(uint32_t flags) { m_State.flags = flags; }
    bool IsBroken() const { return (m_State.flags & kSubstanceBroken) != 0; }
    bool IsReadable() const { return (m_State.flags & kSubstanceReadable) != 0; }
    int32_t GetLoadingBehavior() const { return m_State.loadingBehavior; }
    void SetLoadingBehavior(int32_t behavior) { m_State.loadingBehavior = behavior; }
    std::vector<SubstanceInput>& GetInputs() { return m_State.inputs; }
    SubstanceInput* FindInput(const char* name);
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    PPtr<SubstanceArchive> GetSubstancePackage() const { return m_SubstancePackage; }
    void SetSubstancePackage(SubstanceArchive* package) { m_SubstancePackage = package; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t milliseconds) { m_AnimationUpdateRate = milliseconds; }
    float GetLastTimeUpdate() const { return m_LastTimeUpdate; }
    int32_t GetPendingGenerationCount() const { return m_PendingGenerationCount; }
    void SetPendingGenerationCount(int32_t count) { m_PendingGenerationCount = count; }
    int32_t GetLoadCounterAtCreation() const { return m_LoadCounterAtCreation; }
    const std::string& GetPrototypeName() const { return m_State.prototypeName; }
    void SetPrototypeName(const std::string& name) { m_State.prototypeName = name; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    bool IsBakedWhilePlaying() const;
    void MarkAllInputsMustApply();

    int32_t m_PendingGenerationCount = 0;
    PPtr<SubstanceArchive> m_SubstancePackage;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    ProceduralMaterialState m_State;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastTimeUpdate = 0;
    int32_t m_LoadCounterAtCreation = 0;
};

// The linker's identifier callback on the state being pushed: kind 0 gives
// the outputs (and alpha sources) whose graph identifier is oldIdentifier
// newIdentifier as their linked half; kind 1 gives the first input whose
// internalIdentifier is oldIdentifier its linked identifier. Other kinds do
// nothing.
void ApplySubstanceLinkedIdentifier(ProceduralMaterialState& state, int32_t kind, uint32_t oldIdentifier,
                                    uint32_t newIdentifier);

// Rebuilds every procedural material's outputs: unloading what they show
// first (unloadOutputs) and regenerating them (regenerate); waits for the
// processing system before and after.
void ReloadAllProceduralMaterials(bool unloadOutputs, bool regenerate);

// Registers ProceduralMaterial, ProceduralTexture and SubstanceArchive with
// the class registry. The player's class list does not call it.
void RegisterProceduralMaterialClasses();

// The entries of ProceduralTextureSeams (the player's start-up fills them;
// Install/Uninstall fill and empty all three, for tools and tests).
bool IsProceduralMaterialReadable(Object& material);
void RebindProceduralMaterial(Object& material, ProceduralTexture& texture);
void InstallProceduralTextureSeams();
void UninstallProceduralTextureSeams();
