/*
 * Keeps a procedural material's inputs, output textures and linked graph in step with the
 * substance system that generates the pixels. Loading fills the output records from the textures
 * and queues the material; later input changes only set values and flags until a regeneration is
 * requested. PrepareState hands out a copy of the state, and ApplyGeneratedState takes one back,
 * keeps the newer input values and pushes the output records to the textures. Linked data, package
 * data and input images are reference counted, so copies of the state share them. Cloning, a
 * reload of all materials and the hooks used by the texture code build on the same steps.
 */
#include "Runtime/Materials/ProceduralMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Materials/SubstanceSystem.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Serialize/TransferHash128.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Indexed by internal type. A 0 marks a type without numeric components; type 9, for example, has
// three integers.
constexpr int32_t kSubstanceComponentCounts[11] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};

ProceduralTexture* ResolveProceduralTexture(InstanceID instanceID)
{
    return dynamic_object_cast<ProceduralTexture>(InstanceIDToObject(instanceID));
}

}

bool IsProceduralMaterialReadable(Object& material)
{
    // The cast is unchecked, so the caller must pass a ProceduralMaterial.
    return static_cast<ProceduralMaterial&>(material).IsReadable();
}

// Points the slots that hold the texture's source at the texture itself. The properties must be
// built before the sheet can be searched, and the data is unshared first so that other materials
// using it keep their textures.
void RebindProceduralMaterial(Object& object, ProceduralTexture& texture)
{
    ProceduralMaterial& material = static_cast<ProceduralMaterial&>(object);
    if (!material.GetSharedMaterialData().IsBuilt())
        material.BuildProperties();
    material.UnshareMaterialData();
    material.SetHashesDirty();
    // Names first: setting a texture may grow the sheet under the loop.
    const ShaderPropertySheet& sheet = material.GetSharedMaterialData().properties;
    std::vector<int32_t> names;
    for (int32_t i = sheet.GetRangeStart(kShaderPropertyTexture); i < sheet.GetRangeEnd(kShaderPropertyTexture); ++i)
    {
        const int32_t name = sheet.GetNames()[i];
        const int32_t offset = sheet.FindPropertyOffset(name);
        // Slots are matched by instance ID, so one source bound under several names is replaced in
        // each of them.
        if (offset >= 0 && sheet.GetTextureRecord(offset).textureID == texture.GetSourceTextureID())
            names.push_back(name);
    }
    for (int32_t name : names)
        material.SetTexture(name, &texture, texture.GetInstanceID());
}

int32_t GetSubstanceComponentCount(int32_t internalType)
{
    // Types outside the table count as having no components, which makes SetInputValue leave their
    // numbers unstored.
    return internalType >= 0 && internalType <= 10 ? kSubstanceComponentCounts[internalType] : 0;
}

bool IsSubstanceIntegerType(int32_t internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

// --- Stored forms of the records ----------------------------------------------------------

template<class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer)
{
    // These names and their order are the stored layout, so changing them affects existing data.
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(visibleIf, "visibleIf");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // Loading also drops the hint bit, whatever the stored flags held.
    if constexpr (TransferFunction::kIsReading)
    {
        // Every loaded input is applied at the first generation.
        flags = (flags & ~(kSubstanceInputHint | kSubstanceInputMustApply)) | kSubstanceInputMustApply;
        // Not stored: it starts equal to the internal identifier and is replaced by
        // ApplySubstanceLinkedIdentifier.
        linkedIdentifier = internalIdentifier;
    }
}

// --- State ------------------------------------------------------------------------------

SubstanceImageData* SubstanceImageData::Create()
{
    return TAVIX_NEW(SubstanceImageData, kMemSubstance)();
}

ProceduralMaterialState::ProceduralMaterialState(const ProceduralMaterialState& other)
{
    *this = other;
}

// Shares the reference-counted objects and copies the rest by value. A member added to the state
// must be added here too, or the copies made by PrepareState will lack it.
ProceduralMaterialState& ProceduralMaterialState::operator=(const ProceduralMaterialState& other)
{
    if (this == &other)
        return *this;
    SetLinkedData(other.linkedData);
    SetPackageData(other.packageData);
    materialInstanceID = other.materialInstanceID;
    flags = other.flags;
    inputs = other.inputs;
    imageInputs = other.imageInputs;
    outputs = other.outputs;
    prototypeName = other.prototypeName;
    hash = other.hash;
    loadingBehavior = other.loadingBehavior;
    // References on the source's entries first: the two maps may share some.
    for (const auto& entry : other.inputImages)
        if (entry.second != nullptr)
            entry.second->Retain();
    ReleaseInputImages();
    inputImages = other.inputImages;
    return *this;
}

ProceduralMaterialState::~ProceduralMaterialState()
{
    ReleaseLinkedData();
    ReleaseInputImages();
}

void ProceduralMaterialState::ReleaseLinkedData()
{
    SetLinkedData(nullptr);
    SetPackageData(nullptr);
}

void ProceduralMaterialState::SetInputImage(int32_t key, SubstanceImageData* image)
{
    // Indexing creates a missing entry, so assigning null can leave a null in the map. The loops
    // over inputImages test for that.
    AssignSubstanceReference(inputImages[key], image);
}

void ProceduralMaterialState::ReleaseInputImages()
{
    for (auto& entry : inputImages)
        if (entry.second != nullptr)
            entry.second->Release();
    // Clearing the map keeps a second call, such as the one from the destructor, from releasing
    // the same images twice.
    inputImages.clear();
}

// --- Material ---------------------------------------------------------------------------

ProceduralMaterial::ProceduralMaterial(int32_t memoryLabel, int32_t creationMode) : Material(memoryLabel, creationMode)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_LoadCounterAtCreation = system->GetLoadOperationCount();
}

ProceduralMaterial::~ProceduralMaterial() = default;

// True for a material that shows its baked textures during play. Such a material adds no pending
// generations and makes no textures of its own.
bool ProceduralMaterial::IsBakedWhilePlaying() const
{
    return m_State.loadingBehavior == kSubstanceLoadBaked && IsWorldPlaying();
}

// Makes the next generation apply every input again, not just those modified since the last one.
void ProceduralMaterial::MarkAllInputsMustApply()
{
    for (SubstanceInput& input : m_State.inputs)
        input.flags |= kSubstanceInputMustApply;
    m_State.flags |= kSubstanceRegenerateAll;
}

// The first match wins. The pointer goes into the state's vector, so it must not be kept across
// anything that replaces the inputs, such as ApplyGeneratedState.
SubstanceInput* ProceduralMaterial::FindInput(const char* name)
{
    for (SubstanceInput& input : m_State.inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

// SetupOutputs must come first: ResolveAlphaSources reads the records it fills, and the broken
// flag it may set decides whether the material is queued.
void ProceduralMaterial::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    m_State.materialInstanceID = GetInstanceID();
    SetupOutputs();
    ResolveAlphaSources();
    SubstanceSystem* system = GetSubstanceSystem();
    if (!IsSubstanceRequestOnlyBehavior(m_State.loadingBehavior) && !IsBroken())
    {
        // A baked material during play is still queued below, but it is not counted as waiting for
        // a generation.
        if (!IsBakedWhilePlaying())
            m_PendingGenerationCount = 1;
        if (system != nullptr)
            system->QueueSubstance(*this, false);
    }
    if (system != nullptr && (m_State.flags & kSubstanceAnimated) != 0)
        system->AddAnimatedMaterial(*this);
}

// Takes the material out of the system's registrations, so the system is not left holding the ID
// of a destroyed object.
void ProceduralMaterial::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    InvalidateLinkedData();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && (m_State.flags & kSubstanceAnimated) != 0)
        system->RemoveAnimatedMaterial(GetInstanceID());
}

// Returns true when the operation may go ahead. For a frozen material it raises a script exception
// naming the operation and returns false, and the caller must stop there.
bool ProceduralMaterial::CheckFrozen(const char* operationName) const
{
    if ((m_State.flags & kSubstanceFrozen) == 0)
        return true;
    RaiseInvalidOperationException("ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() "
                                   "cannot be used anymore.",
                                   GetName(), operationName);
    return false;
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    if (!CheckFrozen("Clone"))
        return nullptr;
    ProceduralMaterial* clone = static_cast<ProceduralMaterial*>(
        Object::Produce(GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (clone == nullptr)
        return nullptr;
    // Awake runs while the clone has no textures, so SetupOutputs marks it broken and it is not
    // queued. The flag assignment further down replaces the whole word and removes that mark.
    clone->Reset();
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_State.prototypeName = m_State.prototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_GenerateMipmaps = m_GenerateMipmaps;
    // The clone refers to the source's textures for now. They act as prototypes until
    // CreateTextures swaps in its own.
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_State.inputs = m_State.inputs;
    clone->m_State.loadingBehavior = m_State.loadingBehavior;
    clone->m_State.SetPackageData(m_State.packageData);
    // The clone links its own graph with ordinary inputs, and makes its own
    // output textures at its first regeneration.
    clone->m_State.flags = (m_State.flags & ~(kSubstanceConstantOutputSize | kSubstanceOwnLinkedGraph |
                                              kSubstanceCreateTextures)) |
                           kSubstanceOwnLinkedGraph | kSubstanceCreateTextures;
    // Run again now that textures and package are set. It must follow the flag assignment, which
    // would otherwise erase a broken mark set here.
    clone->SetupOutputs();
    return clone;
}

// Rebuilds the output records from the textures, index by index, and refreshes the image inputs.
// It stops early with the broken flag when there are no textures, when the package is missing and
// the behavior is not baked, or when a texture is gone. It does not clear a broken flag set
// earlier.
void ProceduralMaterial::SetupOutputs()
{
    if (m_Textures.empty())
    {
        m_State.flags |= kSubstanceBroken;
        return;
    }
    SubstanceArchive* package = m_SubstancePackage;
    if (package == nullptr)
        m_SubstancePackage = PPtr<SubstanceArchive>();
    m_State.SetPackageData(package != nullptr ? package->GetPackageData() : nullptr);
    if (package == nullptr && m_State.loadingBehavior != kSubstanceLoadBaked)
    {
        m_State.flags |= kSubstanceBroken;
        return;
    }

    // Counts image inputs only: for inputs number, image, number, image, the two images go to
    // slots 0 and 1.
    size_t imageIndex = 0;
    for (SubstanceInput& input : m_State.inputs)
    {
        if (input.internalType != kSubstanceInternalImage)
            continue;
        Texture2D* texture = input.value.texture;
        // Clears a reference that no longer resolves, so a stale ID is not kept.
        if (texture == nullptr)
            input.value.texture = PPtr<Texture2D>();
        if (m_State.imageInputs.size() <= imageIndex)
            m_State.imageInputs.resize(imageIndex + 1);
        m_State.imageInputs[imageIndex].textureID = texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone;
        ++imageIndex;
    }

    m_State.outputs.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i];
        SubstanceTextureOutput& output = m_State.outputs[i];
        if (texture == nullptr)
        {
            m_Textures[i] = PPtr<ProceduralTexture>();
            output = SubstanceTextureOutput();
            output.textureFormat = 0;
            m_State.flags |= kSubstanceBroken;
            return;
        }
        // The texture's own record is the source here; PushOutputsToTextures copies the other way
        // after a generation.
        output = texture->GetOutput();
        output.hasContent = texture->GetDataWidth() != 0;
        output.usageMode = texture->GetUsageMode();
        // Only a texture without an owner is claimed, so a clone does not take over the textures
        // it still shares with its source.
        if (texture->GetSubstanceMaterialID() == kInstanceIDNone)
            texture->SetSubstanceMaterialID(GetInstanceID());
    }
}

// An output may name its alpha source by type alone. This finds the first output of that type and
// stores its identifier, leaving outputs that already have one untouched.
void ProceduralMaterial::ResolveAlphaSources()
{
    for (SubstanceTextureOutput& output : m_State.outputs)
    {
        if (output.alphaSource == 0 || output.GetAlphaSourceIdentifier() != 0)
            continue;
        for (const SubstanceTextureOutput& source : m_State.outputs)
        {
            if (source.type == output.alphaSource)
            {
                // The identifier goes into the upper half and the lower half is kept: identifier 7
                // with lower half 0x2A gives 0x000000070000002A.
                output.alphaSourceUID = (uint64_t(source.GetOutputIdentifier()) << 32) |
                                        (output.alphaSourceUID & 0xffffffffu);
                break;
            }
        }
    }
}

void ProceduralMaterial::CreateTextures()
{
    // Cleared before anything else, so the next regeneration request does not create the textures
    // again. A baked material during play stops after this and keeps the textures it has.
    m_State.flags &= ~kSubstanceCreateTextures;
    if (IsBakedWhilePlaying())
        return;
    for (PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* prototype = entry;
        ProceduralTexture* created =
            prototype != nullptr ? ProceduralTexture::CreateForMaterial(*prototype, *this) : nullptr;
        // A missing prototype or a failed creation stores null, which SetupOutputs below turns
        // into the broken flag.
        entry = created;
    }
    // The new textures hold no generated result yet, so every input has to be applied. The output
    // records are rebuilt before linking so that they name the new textures.
    MarkAllInputsMustApply();
    SetupOutputs();
    if (IsSubstanceRequestOnlyBehavior(m_State.loadingBehavior))
        m_State.flags |= kSubstanceGenerateAfterLink;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->AddToLinkList(*this);
}

// The first request on a clone goes through CreateTextures, which puts the material on the link
// list; later requests queue it directly.
void ProceduralMaterial::RequestRegeneration()
{
    if (!IsBakedWhilePlaying())
        ++m_PendingGenerationCount;
    if ((m_State.flags & kSubstanceCreateTextures) != 0)
    {
        CreateTextures();
        return;
    }
    // Tested again here because the texture branch above must run for a baked material as well, to
    // clear its flag.
    if (IsBakedWhilePlaying())
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueSubstance(*this, false);
}

// Expects four floats, whatever the input's component count. A broken material or an unknown name
// is ignored. Nothing is queued here; the caller follows with RequestRegeneration.
void ProceduralMaterial::SetInputByName(const char* name, const float values[4])
{
    if (IsBroken())
        return;
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    SubstanceValue value;
    std::memcpy(value.scalar, values, sizeof(value.scalar));
    // Carried over so that setting numbers does not drop the input's texture.
    value.texture = input->value.texture;
    SetInputValue(*input, value);
}

// Works on a copy: the value is first brought into the input's allowed form, then compared with
// the stored one, and flags are set only for a real change or for a texture input. The input must
// belong to this material's state.
void ProceduralMaterial::SetInputValue(SubstanceInput& input, const SubstanceValue& given)
{
    SubstanceValue value = given;
    const int32_t components = GetSubstanceComponentCount(input.internalType);
    const bool integer = IsSubstanceIntegerType(input.internalType);
    bool comparable = components > 0;
    if (input.type == kSubstanceInputTypeEnum)
    {
        // Without a list of items there is nothing to check the value against, so it is not
        // stored.
        if (input.enumValues.empty())
            comparable = false;
        else
        {
            const int32_t chosen = int32_t(value.scalar[0]);
            const bool known = std::any_of(input.enumValues.begin(), input.enumValues.end(),
                                           [chosen](const SubstanceEnumItem& item) { return item.value == chosen; });
            // An unlisted value falls back to the first item: with items 1, 2 and 4, a given 3
            // becomes 1.
            if (!known)
                value.scalar[0] = float(input.enumValues[0].value);
        }
    }
    else
    {
        const bool clamp = (input.flags & kSubstanceInputClamp) != 0;
        for (int32_t i = 0; i < components; ++i)
        {
            float& x = value.scalar[i];
            if (integer)
            {
                // Non-finite values and values past the int range have no
                // rounding: they take the bounds (or 0 unclamped).
                const float rounded = x + 0.5f;
                // Adding a half and truncating takes 2.6 to 3 and 2.4 to 2. The limit keeps the
                // conversion inside the int range, outside which it is undefined. A value without
                // a usable conversion becomes 0 before clamping, so infinity with bounds 1 to 8
                // ends as 1.
                int32_t n = std::isfinite(rounded) && std::fabs(rounded) < 2.0e9f ? int32_t(rounded) : 0;
                if (clamp)
                {
                    // Bounds are truncated, not rounded: a maximum of 7.9 allows up to 7. An
                    // unusable bound counts as 0.
                    const int32_t low = std::isfinite(input.minimum) && std::fabs(input.minimum) < 2.0e9f
                                            ? int32_t(input.minimum)
                                            : 0;
                    const int32_t high = std::isfinite(input.maximum) && std::fabs(input.maximum) < 2.0e9f
                                             ? int32_t(input.maximum)
                                             : 0;
                    if (n < low)
                        n = low;
                    else if (n > high)
                        n = high;
                }
                x = float(n);
            }
            else if (clamp)
            {
                if (x < input.minimum)
                    x = input.minimum;
                else if (x > input.maximum)
                    x = input.maximum;
            }
        }
    }

    const bool cachesOutputs = CachesSubstanceOutputs(m_State.loadingBehavior);
    if (input.type == kSubstanceInputTypeTexture)
    {
        if (input.value.texture != value.texture)
            input.value.texture = value.texture;
        // Set even when the reference is the same as before, unlike the numeric case below, which
        // needs a difference.
        input.flags |= kSubstanceInputModified;
        if (cachesOutputs)
            m_State.flags |= kSubstanceInputChangedSinceCache;
    }
    else if (comparable && std::memcmp(input.value.scalar, value.scalar, size_t(components) * sizeof(float)) != 0)
    {
        // Only the components in use are compared and copied, 8 bytes for a two-component input.
        // The comparison is by bits, so 0.0 and -0.0 count as different.
        std::memcpy(input.value.scalar, value.scalar, size_t(components) * sizeof(float));
        input.flags |= kSubstanceInputModified;
        if (cachesOutputs)
            m_State.flags |= kSubstanceInputChangedSinceCache;
    }

    if ((m_State.flags & kSubstanceConstantOutputSize) != 0 &&
        (input.name == "$outputsize" || input.name == "$randomseed"))
    {
        // Both are constants of the linked graph: a change re-links it.
        m_State.flags &= ~kSubstanceConstantOutputSize;
        // This releases the package data along with the linked data, so the package has to be set
        // again below before the material can be linked.
        InvalidateLinkedData();
        SubstanceArchive* package = m_SubstancePackage;
        m_State.SetPackageData(package != nullptr ? package->GetPackageData() : nullptr);
        SubstanceSystem* system = GetSubstanceSystem();
        // A request-only material is not put on the link list here.
        if (!IsSubstanceRequestOnlyBehavior(m_State.loadingBehavior) && system != nullptr)
            system->AddToLinkList(*this);
    }
}

// Limits how often time drives a regeneration. The rate is in milliseconds: with a rate of 40 and
// a last update at 2.0, a time of 2.03 is ignored and 2.05 is accepted. A time earlier than the
// last one is accepted at once, so a clock that restarts does not stall the animation.
void ProceduralMaterial::AnimateTimeInput(float time)
{
    if (m_AnimationUpdateRate <= 0 || !std::isfinite(time))
        return;
    const float next = m_LastTimeUpdate + float(m_AnimationUpdateRate) / 1000.0f;
    if (!(time < m_LastTimeUpdate || time > next))
        return;
    m_LastTimeUpdate = time;
    const float values[4] = {time, 0, 0, 0};
    SetInputByName("$time", values);
    RequestRegeneration();
}

// Unregistering needs the engine handle held by the linked data, so it comes before the release.
// All inputs are then marked because a newly linked graph has received none of them. Package data
// is dropped too; a caller that wants to link again must set it.
void ProceduralMaterial::InvalidateLinkedData()
{
    if (m_State.linkedData != nullptr)
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->UnregisterMaterial(m_State.linkedData->engineHandle, GetInstanceID());
    }
    m_State.ReleaseLinkedData();
    MarkAllInputsMustApply();
}

// In the copy, hasContent is recomputed to mean that the output's texture still resolves, rather
// than that it has data. Outputs without an ID are excluded, or they would match an empty texture
// reference.
void ProceduralMaterial::PrepareState(ProceduralMaterialState& copy)
{
    copy = m_State;
    for (SubstanceTextureOutput& output : copy.outputs)
    {
        bool found = false;
        for (const PPtr<ProceduralTexture>& texture : m_Textures)
            if (texture.GetInstanceID() == output.textureID && output.textureID != kInstanceIDNone)
                found = static_cast<ProceduralTexture*>(texture) != nullptr;
        output.hasContent = found;
    }
}

// Takes over the whole returned state except for the input values. Those are matched by position,
// so the inputs must keep their order while a copy is out; the smaller count guards against lists
// of different length.
void ProceduralMaterial::ApplyGeneratedState(const ProceduralMaterialState& state)
{
    // Values set on the main thread while the copy was away win.
    std::vector<SubstanceValue> kept;
    kept.reserve(m_State.inputs.size());
    for (const SubstanceInput& input : m_State.inputs)
        kept.push_back(input.value);
    m_State = state;
    const size_t count = std::min(kept.size(), m_State.inputs.size());
    for (size_t i = 0; i < count; ++i)
        m_State.inputs[i].value = kept[i];
    PushOutputsToTextures();
}

// The whole record is copied, then the texture's own flags and upload state are put back, since
// the texture's values take precedence over the copy's. hasContent is recomputed from the data
// width, replacing the meaning PrepareState gave it. Textures that no longer resolve are skipped.
void ProceduralMaterial::PushOutputsToTextures()
{
    for (SubstanceTextureOutput& output : m_State.outputs)
    {
        ProceduralTexture* texture = ResolveProceduralTexture(output.textureID);
        if (texture == nullptr)
            continue;
        SubstanceTextureOutput& block = texture->GetOutput();
        const uint32_t flags = block.flags;
        const int32_t uploadState = block.uploadState;
        block = output;
        block.flags = flags;
        block.uploadState = uploadState;
        block.hasContent = texture->GetDataWidth() != 0;
        output.hasContent = block.hasContent;
    }
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Data up to version 2 holds one size for both sides: a stored 512 becomes 512x512.
    if (transfer.IsStoredVersionAtMost(2))
    {
        int32_t maximumSize = m_Width;
        transfer.Transfer(maximumSize, "m_MaximumSize");
        m_Width = maximumSize;
        m_Height = maximumSize;
    }
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    // Set before the transfer, so data without this field ends up with mipmaps on.
    if constexpr (TransferFunction::kIsReading)
        m_GenerateMipmaps = true;
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_State.flags, "m_Flags");
    if constexpr (TransferFunction::kIsReading)
    {
        // The old flag chooses a behavior of 1 or 0 before the stored behavior is read below, so a
        // stored value overrides it. The old bit is then removed from the flags.
        m_State.loadingBehavior = (m_State.flags & kSubstanceLegacyLoadAtStart) != 0 ? 1 : 0;
        m_State.flags = (m_State.flags & ~(kSubstanceLegacyLoadAtStart | kSubstanceInputChangedSinceCache)) |
                        kSubstanceRegenerateAll;
    }
    m_State.flags &= ~kSubstanceInputChangedSinceCache;
    transfer.Transfer(m_State.loadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_State.inputs, "m_Inputs");
    transfer.Transfer(m_State.prototypeName, "m_PrototypeName");
    // Falls back to the material's own name, which Clone later passes on as the clone's prototype
    // name.
    if (m_State.prototypeName.empty())
        m_State.prototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    TransferWrapped<Hash128Field>(transfer, m_State.hash, "m_Hash");
}

IMPLEMENT_OBJECT_CLASS(ProceduralMaterial, false)

void ApplySubstanceLinkedIdentifier(ProceduralMaterialState& state, int32_t kind, uint32_t oldIdentifier,
                                    uint32_t newIdentifier)
{
    // Kind 0 updates outputs and kind 1 inputs; other kinds change nothing.
    if (kind == 0)
    {
        for (SubstanceTextureOutput& output : state.outputs)
        {
            // Matches on the upper half and replaces the lower: 0x0000000500000005 with old 5 and
            // new 9 becomes 0x0000000500000009. The upper half stays, so the same output can be
            // matched again at a later link. The loop does not stop at a match because several
            // outputs may share one alpha source.
            if (output.GetOutputIdentifier() == oldIdentifier)
                output.substanceTextureUID = (output.substanceTextureUID & ~uint64_t(0xffffffffu)) | newIdentifier;
            if (output.GetAlphaSourceIdentifier() == oldIdentifier)
                output.alphaSourceUID = (output.alphaSourceUID & ~uint64_t(0xffffffffu)) | newIdentifier;
        }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : state.inputs)
        {
            if (input.internalIdentifier == oldIdentifier)
            {
                // The internal identifier is left alone for the same reason. Only the first
                // matching input is updated.
                input.linkedIdentifier = newIdentifier;
                break;
            }
        }
    }
}

// --- Global reload ------------------------------------------------------------------------

void ReloadAllProceduralMaterials(bool unloadOutputs, bool regenerate)
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjects(ProceduralMaterial::GetClassIDStatic(), objects, true);
    if (objects.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Waits for work in progress, so no generation is running while textures are unloaded below.
    if (system != nullptr)
        system->WaitForAll();
    for (Object* object : objects)
    {
        ProceduralMaterial& material = *static_cast<ProceduralMaterial*>(object);
        bool regenerateMaterial = true;
        if (unloadOutputs)
        {
            for (const PPtr<ProceduralTexture>& entry : material.GetTextures())
            {
                ProceduralTexture* texture = entry;
                if (texture == nullptr)
                    continue;
                // A single texture in another upload state is enough to keep the whole material
                // from being regenerated.
                const int32_t state = texture->GetOutput().uploadState;
                if (state == kProceduralUploadBaked || state == kProceduralUploadGenerated)
                {
                    texture->ForgetUploadedSize();
                    texture->UnloadFromGfxDevice(false);
                }
                else
                    regenerateMaterial = false;
            }
        }
        // Set even for materials that are skipped by the next test.
        material.SetFlags(material.GetFlags() | kSubstanceReloaded);
        if (!regenerateMaterial || !regenerate)
            continue;
        // Baked materials upload the data their textures already hold; the others have every input
        // marked and are generated anew.
        if (material.GetLoadingBehavior() == kSubstanceLoadBaked)
        {
            for (const PPtr<ProceduralTexture>& entry : material.GetTextures())
                if (ProceduralTexture* texture = entry)
                    texture->UploadToGfxDevice();
        }
        else
        {
            for (SubstanceInput& input : material.GetInputs())
                input.flags |= kSubstanceInputMustApply;
            material.SetFlags(material.GetFlags() | kSubstanceRegenerateAll | kSubstanceReloaded);
            material.RequestRegeneration();
        }
    }
    // Waits again, so the queued regenerations are finished when the call returns.
    if (system != nullptr)
        system->WaitForAll();
}

// --- Registration -------------------------------------------------------------------------

void InstallProceduralTextureSeams()
{
    // The texture code reaches materials through these pointers, so they must be installed before
    // it uses them.
    ProceduralTextureSeams& seams = Seam<ProceduralTextureSeams>();
    seams.reloadAllProceduralMaterials = &ReloadAllProceduralMaterials;
    seams.isMaterialReadable = &IsProceduralMaterialReadable;
    seams.rebindMaterial = &RebindProceduralMaterial;
}

void UninstallProceduralTextureSeams()
{
    // A fresh default set replaces the pointers, so none of them leads back to these functions.
    Seam<ProceduralTextureSeams>() = ProceduralTextureSeams{};
}

void RegisterProceduralMaterialClasses()
{
    // Registers the texture and archive classes along with the material, whose stored data refers
    // to both.
    AddClassRegistration<ProceduralMaterial>();
    AddClassRegistration<ProceduralTexture>();
    AddClassRegistration<SubstanceArchive>();
}
