/*
 * Makes a shader pass current on the device, and keeps what repeated applies can reuse.
 * Pass::ApplyPass hands a grab pass to ApplyGrabPass; for other passes it picks one variant per
 * program slot, binds them through BindPrograms, then sets the state objects of the state key. The
 * last choice and the packed values live on the pass and are reused only while keywords, sheet
 * versions and parameter revisions still match. Grab textures live in one static shared with
 * ReleaseGrabTextures, and a named one stays in use until that function runs. WarmUpDraw goes
 * through the same ApplyPass as other draws.
 */
#include "Runtime/Shaders/ShaderPassApply.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/MurmurHash.h"

namespace
{
const uint32_t kHashSeed = 0x9747b28cu;
const int32_t kMaxVariantRestarts = 10;
const int32_t kSlotCount = Tessary::PassState::kProgramSlotCount;
// Arrays indexed by slot are passed to the device as they are, so both sides must count the same
// stages.
static_assert(kSlotCount == kShaderTypeCount, "program slots are device shader stages");

// The values hashed by ComputeValuesHash; kept from call to call, so that
// hashing allocates nothing once warm.
dynamic_array<uint8_t>& GetValueBuffer()
{
    // There is one buffer for all callers, so its contents last only until the next hash is
    // computed.
    static dynamic_array<uint8_t> s_Buffer(kMemShader);
    return s_Buffer;
}

// The device, and whether it takes its programs prepared; remembered for
// the device it was asked of.
GfxThreadableDevice* AsThreadable(GfxDevice& device)
{
    static GfxDevice* s_Device = nullptr;
    static GfxThreadableDevice* s_Threadable = nullptr;
    // The cast is repeated only when the device differs from the last one asked about, because
    // BindPrograms asks on each call.
    if (s_Device != &device)
    {
        s_Device = &device;
        s_Threadable = dynamic_cast<GfxThreadableDevice*>(&device);
    }
    return s_Threadable;
}

// --- Variant choice ---------------------------------------------------------------------

struct ChosenPrograms
{
    Tessary::SubProgram* variants[kSlotCount] = {};
    bool failed = false;  // some variant failed (its keyword sets now fail)
    bool gaveUp = false;  // no working set was found within the restarts
};

// Fills one variant per slot for the keywords and leaves slot 0 null. A single failure throws the
// whole choice away, because the failing sets it adds can change what the other programs return.
void ChooseVariants(Tessary::PassState& state, const ShaderKeywordSet& keywords, ChosenPrograms& chosen)
{
    int32_t restarts = 0;
    for (int32_t slot = 1; slot < kSlotCount; ++slot)
    {
        Tessary::Program* program = state.GetProgram(slot);
        if (program == nullptr)
            continue;
        ShaderKeywordSet used;
        int32_t status = Tessary::kVariantFound;
        Tessary::SubProgram* variant = program->FindVariant(keywords, &used, &status);
        // Any other status counts as an answer, even with a null variant; later code treats a null
        // as an empty slot.
        if (status != Tessary::kVariantFailed)
        {
            chosen.variants[slot] = variant;
            continue;
        }
        chosen.failed = true;
        // Both the requested set and the one the variant really used are marked, and on every
        // program, so that the next round searches all slots with the same knowledge.
        for (int32_t other = 1; other < kSlotCount; ++other)
        {
            if (Tessary::Program* p = state.GetProgram(other))
            {
                p->AddFailingKeywords(keywords);
                p->AddFailingKeywords(used);
            }
        }
        // Slots filled before the failure were chosen without the new failing sets, so they may
        // not be kept.
        for (Tessary::SubProgram*& v : chosen.variants)
            v = nullptr;
        // The test comes before the count goes up: ten failures each lead to a restart, the
        // eleventh gives up with every variant null.
        if (restarts == kMaxVariantRestarts)
        {
            chosen.gaveUp = true;
            return;
        }
        ++restarts;
        // The loop's increment turns this into slot 1.
        slot = 0;
    }
}

// After a failure the pass remembers the failing sets, and a program left
// without a usable variant makes the pass unsupported.
void RecordFailures(Tessary::PassState& state)
{
    for (int32_t slot = 1; slot < kSlotCount; ++slot)
    {
        Tessary::Program* program = state.GetProgram(slot);
        if (program == nullptr)
            continue;
        // Several programs usually report the same sets, as ChooseVariants marks them all; the
        // pass keeps each set once.
        for (const ShaderKeywordSet& failing : program->GetFailingKeywords())
            state.AddFailingKeywords(failing);
    }
    for (int32_t slot = 1; slot < kSlotCount; ++slot)
    {
        Tessary::Program* program = state.GetProgram(slot);
        if (program != nullptr && !program->HasUsableVariants())
            state.SetUnsupported();
    }
}

// The first variant of every program of the error shader's first pass of
// its active subshader; all null without an error shader.
void ChooseErrorShaderPrograms(ChosenPrograms& chosen)
{
    // Clearing first means that each early return below leaves no program of the failed pass
    // behind.
    for (Tessary::SubProgram*& v : chosen.variants)
        v = nullptr;
    Shader* errorShader = GetErrorShader();
    Tessary::Shader* runtime = errorShader != nullptr ? errorShader->GetParsedShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    const Tessary::SubShader& subShader = runtime->GetSubShader(runtime->GetActiveSubShaderIndex());
    if (subShader.GetPassCount() == 0)
        return;
    const Tessary::PassState& state = subShader.GetPass(0)->GetState();
    for (int32_t slot = 1; slot < kSlotCount; ++slot)
    {
        Tessary::Program* program = state.GetProgram(slot);
        // GetVariant(0) needs at least one variant. Keywords play no part in this choice.
        if (program != nullptr && program->HasVariants())
            chosen.variants[slot] = program->GetVariant(0);
    }
}

typedef Tessary::Pass::PackedValues PackedValues;

// Packs the variants' values into the entry and records what they were
// read from.
void PackValues(PackedValues& entry, Tessary::SubProgram* const* variants, const ShaderPropertySheet* material,
                const ShaderPropertySheet* global)
{
    // Kept from pack to pack, so that packing allocates nothing once warm.
    static ParameterPatchList s_Patches;
    s_Patches.Clear();
    entry.values.clear();
    bool missing = false;
    // All slots share one value buffer, and a slot's offset is the buffer's size before its values
    // are added. If slot 1 adds 64 elements, slot 2 starts at offset 64; an empty slot adds
    // nothing.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        entry.variants[slot] = variants[slot];
        entry.offsets[slot] = entry.values.size();
        if (variants[slot] == nullptr)
            continue;
        bool missingHere = false;
        GpuProgramParameters& parameters = variants[slot]->GetParameters();
        parameters.PrepareValues(material, global, entry.values, 0, &s_Patches, &missingHere);
        // HoldsBesideMaterial compares this revision later to notice that the variant's parameters
        // have changed since.
        entry.revisions[slot] = parameters.GetRevision();
        missing = missing || missingHere;
    }
    // A missing value or any patch means the result rests on more than the material sheet. Only
    // then do the global and built-in versions decide whether the entry still holds.
    bool outside = missing;
    for (const dynamic_array<ParameterPatch>& list : s_Patches.patches)
        outside = outside || !list.empty();
    entry.readsOutsideMaterial = outside;
    // All bits set stands for "no sheet". BindPrograms uses the same number for a null material,
    // so such entries can be found again.
    entry.materialVersion = material != nullptr ? material->GetVersion() : ~uint64_t(0);
    entry.globalVersion = global != nullptr ? global->GetVersion() : ~uint64_t(0);
    entry.builtinVersion = BuiltinParamValues::GetVersion();
    entry.usedSlots = 0;
    // Pointers into the buffer are taken only now that it has its final size; taken in the loop
    // above, they could dangle when a later slot made it grow.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        Tessary::SubProgram* variant = variants[slot];
        // One bit per filled slot: variants in slots 1 and 2 give 6.
        entry.usedSlots |= variant != nullptr ? 1u << slot : 0u;
        entry.programs[slot] = variant != nullptr ? variant->GetOrCreateGpuProgram() : nullptr;
        entry.parameters[slot] = variant != nullptr ? &variant->GetParameters() : nullptr;
        entry.valueStarts[slot] = variant != nullptr ? entry.values.data() + entry.offsets[slot] : nullptr;
    }
}

// An entry packed at the material sheet's current version still holds (the
// caller compared that version).
bool HoldsBesideMaterial(const PackedValues& entry, Tessary::SubProgram* const* variants,
                         const ShaderPropertySheet* global)
{
    if (entry.readsOutsideMaterial &&
        (entry.globalVersion != (global != nullptr ? global->GetVersion() : ~uint64_t(0)) ||
         entry.builtinVersion != BuiltinParamValues::GetVersion()))
        return false;
    // One test for all slots: this runs for every pass applied.
    uintptr_t differs = 0;
    // XOR leaves zero only for equal pointers and OR gathers the results, so the loop needs no
    // branch per slot.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        differs |= reinterpret_cast<uintptr_t>(variants[slot]) ^ reinterpret_cast<uintptr_t>(entry.variants[slot]);
    if (differs != 0)
        return false;
    // Clearing the lowest set bit steps through the filled slots: 6 gives slot 1, then 4 gives
    // slot 2, then 0 ends the loop. The loop condition also keeps zero away from __builtin_ctz,
    // whose result is undefined for it.
    for (uint32_t slots = entry.usedSlots; slots != 0; slots &= slots - 1)
    {
        const int32_t slot = __builtin_ctz(slots);
        // The variant cannot be null here: it equals the entry's pointer, and the slot's bit was
        // set only for a non-null one.
        if (variants[slot]->GetParameters().GetReadyRevision() != entry.revisions[slot])
            return false;
    }
    return true;
}

// Binds the variants with their values. A threadable device is given a packed entry, either one
// that still holds or the next one in turn, packed afresh.
void BindPrograms(GfxDevice& device, PackedValues* entries, uint32_t& nextEntry, Tessary::SubProgram* const* variants, const ShaderPropertySheet* material,
                  const ShaderPropertySheet* global)
{
    GfxThreadableDevice* threadable = AsThreadable(device);
    // Such a device is given the sheets themselves, and the packed entries stay untouched.
    if (threadable == nullptr)
    {
        device.SetShadersMainThread(variants, material, global);
        return;
    }
    // Only an entry packed at the material sheet's current version can
    // hold (an empty one's 0 is no sheet's version).
    const uint64_t materialVersion = material != nullptr ? material->GetVersion() : ~uint64_t(0);
    PackedValues* entry = nullptr;
    for (int32_t i = 0; i < Tessary::Pass::kPackedValueEntries && entry == nullptr; ++i)
    {
        if (entries[i].materialVersion == materialVersion && HoldsBesideMaterial(entries[i], variants, global))
            entry = &entries[i];
    }
    if (entry == nullptr)
    {
        // Entries are replaced in turn, so the one overwritten is the one packed longest ago,
        // however recently it was used.
        entry = &entries[nextEntry];
        nextEntry = (nextEntry + 1) % Tessary::Pass::kPackedValueEntries;
        PackValues(*entry, variants, material, global);
    }
    // These arrays belong to the entry and keep their contents until it is packed again.
    threadable->SetShadersThreadable(entry->programs, entry->parameters, entry->valueStarts);
}

// --- Grab passes ------------------------------------------------------------------------

struct NamedGrab
{
    // The shader property the texture is bound to, also the key of the list. It is never -1, since
    // unnamed grabs use the shared texture.
    int32_t name;
    Texture* texture;
};

struct GrabTextures
{
    // The texture of the latest unnamed grab; the next unnamed grab gives it back and takes
    // another.
    Texture* shared = nullptr;
    dynamic_array<NamedGrab> named{kMemShader};
};

GrabTextures& GetGrabTextures()
{
    static GrabTextures s_Textures;
    return s_Textures;
}

// Accepts null, because a grab for which no texture could be made stores one.
void ReleaseTempBuffer(Texture* texture)
{
    if (texture != nullptr && Seam<GrabPassSeams>().releaseTempBuffer != nullptr)
        Seam<GrabPassSeams>().releaseTempBuffer(texture);
}

// Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
int32_t RoundToInt(float value) { return int32_t(std::floor(value + 0.5f)); }

void GrabInto(const GrabPassSeams& seams, const GrabPassCamera& camera, Texture* texture)
{
    if (seams.grabPixels == nullptr)
        return;
    // The render rectangle's edges, rounded to whole pixels.
    const int32_t x0 = RoundToInt(camera.renderX);
    const int32_t y0 = RoundToInt(camera.renderY);
    // Rounding the far edge instead of the width keeps neighbouring rectangles touching. With x =
    // 0.4 and width 10.2 the edges are 0 and 11, so 11 pixels are copied, although 10.2 alone
    // rounds to 10.
    const int32_t x1 = RoundToInt(camera.renderX + camera.renderWidth);
    const int32_t y1 = RoundToInt(camera.renderY + camera.renderHeight);
    seams.grabPixels(texture, x0, y0, x1 - x0, y1 - y0);
}

void ApplyGrabPass(const Tessary::Pass& pass, ShaderPassContext& context)
{
    const GrabPassSeams& seams = Seam<GrabPassSeams>();
    GrabPassCamera camera;
    // Without a camera nothing is bound, and the property keeps whatever texture it had.
    if (seams.getCurrentCamera == nullptr || !seams.getCurrentCamera(&camera))
        return;
    int32_t width = 0;
    int32_t height = 0;
    // The active render texture decides the size; the camera's viewport, rounded to whole pixels,
    // is used only when there is none.
    if (seams.getActiveRenderTextureSize == nullptr || !seams.getActiveRenderTextureSize(&width, &height))
    {
        width = int32_t(camera.viewportWidth + 0.5f);
        height = int32_t(camera.viewportHeight + 0.5f);
    }
    auto takeTexture = [&]() -> Texture* {
        if (seams.getTempBuffer == nullptr)
            return nullptr;
        return seams.getTempBuffer(width, height, 2, camera.hdr ? 9 : 7, 1, "GrabPass Temp");
    };

    GrabTextures& textures = GetGrabTextures();
    const int32_t name = pass.GetGrabTextureName();
    Texture* texture = nullptr;
    if (name == -1)
    {
        // Giving the old texture back first means that at most one shared texture is held at a
        // time.
        ReleaseTempBuffer(textures.shared);
        textures.shared = texture = takeTexture();
        if (texture != nullptr)
            GrabInto(seams, camera, texture);
    }
    else
    {
        NamedGrab* entry = nullptr;
        // Names are unique in this list, as an entry is added only when this search finds none.
        for (NamedGrab& grab : textures.named)
        {
            if (grab.name == name)
                entry = &grab;
        }
        if (entry != nullptr && entry->texture != nullptr)
            texture = entry->texture;  // filled earlier this frame
        else if (entry != nullptr)
            texture = entry->texture = takeTexture();
        else
        {
            texture = takeTexture();
            textures.named.push_back(NamedGrab{name, texture});
            if (texture != nullptr)
                GrabInto(seams, camera, texture);
        }
    }
    if (texture == nullptr)
        return;
    static ShaderPropertyName s_GrabTexture("_GrabTexture");
    // A named grab needs no lookup: the pass's texture name is itself the property index.
    const int32_t property = name == -1 ? s_GrabTexture.index : name;
    // The texture goes into the context's global properties, which is how the passes applied after
    // this one get to see it.
    context.properties.SetTextureWithScaleAndOffset(property, texture, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}
}

void ReleaseGrabTextures()
{
    GrabTextures& textures = GetGrabTextures();
    ReleaseTempBuffer(textures.shared);
    // Without this the next unnamed grab would release the same texture a second time.
    textures.shared = nullptr;
    for (const NamedGrab& grab : textures.named)
        ReleaseTempBuffer(grab.texture);
    // With the list empty, the next grab of each name takes a new texture and copies the target
    // again.
    textures.named.clear();
}

namespace Tessary
{
// Returns the vertex channels the draw must supply. Null comes back for a grab pass, without a
// device, or when the bound programs include no vertex variant; WarmUpDraw then draws nothing.
const VertexChannelBindings* Pass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material,
                                             ShaderPassContext& context, const ::Shader* shader, int32_t passIndex)
{
    (void)passIndex;
    if (m_Kind == kPassGrab)
    {
        ApplyGrabPass(*this, context);
        return nullptr;
    }
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const ShaderPropertySheet* global = &context.properties;
    PassState& state = m_State;

    ChosenPrograms chosen;
    // Applying a pass again with unchanged keywords skips the variant search altogether.
    if (m_LastChoice.valid && m_LastChoice.keywords == context.keywords)
    {
        // Slot by slot: a copy call costs more than the six pointers.
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            chosen.variants[slot] = m_LastChoice.variants[slot];
    }
    else
    {
        ChooseVariants(state, context.keywords, chosen);
        if (chosen.failed)
            RecordFailures(state);
        // A choice that met a failure is not reused, even if a restart found working variants; the
        // next apply searches again with the longer failing lists.
        m_LastChoice.valid = !chosen.failed;
        m_LastChoice.keywords = context.keywords;
        std::copy(std::begin(chosen.variants), std::end(chosen.variants), m_LastChoice.variants);
    }
    // Only the local choice is replaced by the error shader's programs. m_LastChoice was stored
    // above and keeps the pass's own variants.
    if (state.IsUnsupported() || chosen.gaveUp)
    {
        ChooseErrorShaderPrograms(chosen);
        // The flag speaks of this call's search alone: a choice taken from m_LastChoice leaves it
        // false, so an unsupported pass then goes to the unsupported queue.
        if (chosen.failed)
            ::Shader::AddToChangedQueue(shader);
        else
            ::Shader::AddToUnsupportedQueue(shader);
    }
    BindPrograms(device, m_PackedValues, m_NextPackedValues, chosen.variants, material, global);

    const uint32_t callerStates = context.callerStates;
    // When the caller sets all four states itself, even the key is not computed. A value of 3
    // leaves out blend and depth but still sets raster and stencil.
    if ((callerStates & kPassCallerAllStates) != kPassCallerAllStates)
    {
        uint32_t key = stateKey;
        // The caller's key is ignored here, and the values current in the sheets give the key
        // instead. CreateStateObjects returns at once for a key it already has, so device objects
        // are made only for new values.
        if (state.NeedsEvaluation())
        {
            const ShaderList<int32_t>& names = state.GetReferencedNames();
            key = ComputeStateKey(names.data(), names.size(), material, global);
            state.CreateStateObjects(key, material, global);
        }
        const StateObjectRecord& record = state.FindStateObjects(key);
        if ((callerStates & kPassCallerBlend) == 0)
            device.SetBlendState(record.blendState);
        if ((callerStates & kPassCallerDepth) == 0)
            device.SetDepthState(record.depthState);
        if ((callerStates & kPassCallerRaster) == 0)
            device.SetRasterState(record.rasterState);
        if ((callerStates & kPassCallerStencil) == 0)
        {
            // The reference is evaluated on each apply because it is not part of the state record;
            // an animated reference therefore creates no new state objects.
            const float stencilRef = EvaluateFloatVal(state.GetStencilRef(), material, global);
            if (context.applyPassStencil)
                device.SetStencilState(record.stencilState, int32_t(stencilRef));
            else
                device.SetGlobalStencilRefBits(int32_t(stencilRef));
        }
    }

    const SubProgram* vertex = chosen.variants[kShaderVertex];
    return vertex != nullptr ? &vertex->GetChannels() : nullptr;
}

// Uses the same hash as ApplyPass, but over the caller's list. Two keys can agree only if both
// lists give the same values in the same order.
uint32_t Shader::UpdateRenderStateKey(const PropertyNameList& names, const ShaderPropertySheet* material,
                                      const ShaderPropertySheet* global)
{
    return ComputeStateKey(names.data(), names.size(), material, global);
}
}

namespace ShaderPrograms
{
uint32_t ComputeValuesHash(const Tessary::Pass& pass, const ShaderKeywordSet& keywords,
                           const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                           const Shader* shader)
{
    (void)shader;
    dynamic_array<uint8_t>& buffer = GetValueBuffer();
    buffer.clear();
    // The address is hashed, not the pass's contents, so a hash means nothing in another run or
    // after the pass is gone.
    const Tessary::Pass* passPointer = &pass;
    const uint64_t words[2] = {keywords.GetWord(0), keywords.GetWord(1)};
    // The new bytes start unset, and the two copies below fill them exactly: with 8-byte pointers,
    // 8 for the pass and 16 for the keywords.
    buffer.resize_uninitialized(sizeof(passPointer) + sizeof(words));
    std::memcpy(buffer.data(), &passPointer, sizeof(passPointer));
    std::memcpy(buffer.data() + sizeof(passPointer), words, sizeof(words));
    const Tessary::PassState& state = pass.GetState();
    for (int32_t slot = 1; slot < kSlotCount; ++slot)
    {
        Tessary::Program* program = state.GetProgram(slot);
        if (program == nullptr)
            continue;
        Tessary::SubProgram* variant = program->FindVariant(keywords, nullptr, nullptr);
        // Values are appended behind the header bytes in slot order; a slot without a variant adds
        // nothing.
        if (variant != nullptr)
            variant->GetParameters().PrepareValues(material, global, buffer, 0, nullptr, nullptr);
    }
    // Different values can share a 32-bit hash, so equal hashes do not prove equal values.
    return MurmurHash2(buffer.data(), buffer.size(), kHashSeed);
}
}

void WarmUpDraw(const Shader& shader, Tessary::Pass& pass, const ShaderKeywordSet& keywords, DynamicVBO& vbo,
                const DynamicVBOChunkHandle& chunk)
{
    ShaderPassContext& context = GetDefaultPassContext();
    // The keywords stay in the default context after the draw; a caller that needs the old ones
    // must save and restore them.
    context.keywords = keywords;
    const Tessary::Shader* runtime = shader.GetParsedShader();
    const ShaderPropertySheet* defaults = runtime != nullptr ? &runtime->GetDefaultProperties() : nullptr;
    // Key 0 is the one PassState::Convert creates its record under, so a pass that needs no
    // evaluation finds its objects.
    const VertexChannelBindings* channels = pass.ApplyPass(0, defaults, context, &shader, 0);
    if (channels != nullptr)
        vbo.DrawChunk(chunk, *channels, channels->channelMask, nullptr);
}
