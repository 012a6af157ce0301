/*
 * Turns keyword variants into GPU programs on demand and picks the variant that serves a requested
 * keyword set. A program owns its variants; a lookup that misses the cache scores them, creates
 * the winner's device program, then either caches the winner's index or puts the keyword sets on
 * the failing list. That list steers later choices, but cached answers are not recomputed, so
 * variants need to be added before lookups begin. Destruction goes through the device where
 * possible and otherwise deletes directly.
 */
#include "Runtime/Shaders/ShaderProgram.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace Tessary
{
namespace
{
bool IsNullRenderer()
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererNull;
}

bool HasShadowKeyword(const ShaderKeywordSet& keywords)
{
    return keywords.IsEnabled(kKeywordShadowsDepth) || keywords.IsEnabled(kKeywordShadowsScreen) ||
           keywords.IsEnabled(kKeywordShadowsCube);
}

// Keywords in both minus 16 per keyword only in the variant.
int32_t ScoreVariant(const ShaderKeywordSet& requested, const ShaderKeywordSet& variant)
{
    // For a request of {A, B}, variant {A, B} scores 2, {A} scores 1, the empty set 0 and {A, C} 1
    // - 16 = -15. A requested keyword the variant lacks costs nothing, so a plainer variant beats
    // one with an unrequested keyword unless the latter matches more than 16 further keywords.
    int32_t score = 0;
    for (int32_t word = 0; word < 2; ++word)
    {
        const uint64_t want = requested.GetWord(word);
        const uint64_t have = variant.GetWord(word);
        score += __builtin_popcountll(want & have) - 16 * __builtin_popcountll(have & ~want);
    }
    return score;
}
}

// --- SubProgram -------------------------------------------------------------------------

SubProgram::SubProgram(int32_t programType, const char* text, size_t length, const std::string& shaderName)
    : m_ProgramType(programType), m_Source(kMemShader), m_ShaderName(shaderName), m_UsedNames(kMemShader)
{
    if (text != nullptr && length > 0)
        m_Source.assign(text, text + length);
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram == nullptr)
        return;
    // The variant can outlive the device, in which case the free function has to release the
    // program.
    if (IsGfxDevice())
        GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
    else
        ::DestroyGpuProgram(m_GpuProgram);
    m_GpuProgram = nullptr;
}

GpuProgram* SubProgram::GetOrCreateGpuProgram()
{
    // Having no device does not count as an attempt, so a later call can still create the program.
    if (m_GpuProgram != nullptr || m_CreationTried || !IsGfxDevice())
        return m_GpuProgram;
    // Set before the attempt so that a failure is remembered and later lookups do not repeat it.
    m_CreationTried = true;
    GfxDevice& device = GetGfxDevice();
    GpuProgramCreationOutput output;
    output.usedNames = &m_UsedNames;
    output.shaderName = m_ShaderName.c_str();
    m_GpuProgram = device.CreateGpuProgram(m_ProgramType, m_Source.data(), uint32_t(m_Source.size()), output);
    if (m_GpuProgram == nullptr)
        return nullptr;
    device.SetGpuProgramName(m_GpuProgram, m_ShaderName.c_str());
    if (output.parameters != nullptr)
        m_Parameters = std::move(*output.parameters);
    if (output.channelAssigns != nullptr)
        SetChannels(*output.channelAssigns);
    // The program is kept but marked, which makes a lookup treat this variant as failed. With a
    // limit of 16 units, 16 texture parameters pass and 17 do not.
    if (int32_t(m_Parameters.GetTextureParams().size()) > GetGraphicsCaps().maxTexImageUnits)
        m_GpuProgram->SetNotSupported();
    m_Source.clear_dealloc();
    return m_GpuProgram;
}

bool SubProgram::IsGpuProgramSupported() const
{
    return m_GpuProgram != nullptr && m_GpuProgram->IsSupported();
}

void DeleteSubProgram(SubProgram* subProgram)
{
    TAVIX_DELETE(subProgram, kMemShader);
}

void DestroySubProgram(SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    // A device hands the variant back to the program services; without
    // them (or a device) nothing else would free it.
    if (IsGfxDevice() && Seam<GpuProgramServices>().destroySubProgram != nullptr)
        GetGfxDevice().DestroySubProgram(subProgram);
    else
        DeleteSubProgram(subProgram);
}

// --- Program ----------------------------------------------------------------------------

Program::Program(int32_t kind, int32_t gpuProgramID) : m_Kind(kind), m_GpuProgramID(gpuProgramID) {}

Program* Program::Create(int32_t kind, int32_t gpuProgramID)
{
    return TAVIX_NEW(Program, kMemShader)(kind, gpuProgramID);
}

Program::~Program()
{
    for (SubProgram* variant : m_Variants)
        DestroySubProgram(variant);
}

void Program::DeleteSelf()
{
    TAVIX_DELETE(this, kMemShader);
}

void Program::AddVariant(SubProgram* variant, bool supported)
{
    if (variant == nullptr)
        return;
    if (!supported)
    {
        // The keyword set has to be recorded first, because the reference points into the variant
        // destroyed next.
        AddFailingKeywords(variant->GetKeywords());
        DestroySubProgram(variant);
        return;
    }
    m_Variants.push_back(variant);
    // Runs parallel to m_Variants: an index chosen here selects the variant there. The set is a
    // copy, so a later SetKeywords on the variant does not affect scoring.
    m_VariantKeywords.push_back(variant->GetKeywords());
    if (HasShadowKeyword(variant->GetKeywords()))
        m_ShadowVariants = true;
}

bool Program::IsFailing(const ShaderKeywordSet& keywords) const
{
    // Only an exact match counts: a failing {A} leaves {A, B} usable.
    return std::find(m_FailingKeywords.begin(), m_FailingKeywords.end(), keywords) != m_FailingKeywords.end();
}

void Program::AddFailingKeywords(const ShaderKeywordSet& keywords)
{
    if (!IsFailing(keywords))
        m_FailingKeywords.push_back(keywords);
}

bool Program::HasUsableVariants() const
{
    for (const ShaderKeywordSet& keywords : m_VariantKeywords)
    {
        if (!IsFailing(keywords))
            return true;
    }
    return false;
}

int32_t Program::ChooseVariant(const ShaderKeywordSet& requested) const
{
    int32_t best = -1;
    int32_t bestScore = 0;
    for (size_t i = 0; i < m_VariantKeywords.size(); ++i)
    {
        if (!m_FailingKeywords.empty() && IsFailing(m_VariantKeywords[i]))
            continue;
        const int32_t score = ScoreVariant(requested, m_VariantKeywords[i]);
        // The -1 test lets the first candidate win even with a negative score, so a lone variant
        // at -16 is still chosen. The strict comparison keeps the earliest variant on a tie.
        if (best == -1 || score > bestScore)
        {
            best = int32_t(i);
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::FindUncachedVariant(const ShaderKeywordSet& requested, ShaderKeywordSet* used,
                                         int32_t* status)
{
    if (status != nullptr)
        *status = kVariantFound;
    if (m_Variants.empty() && m_GpuProgramID == -1)
        return nullptr;
    const int32_t answer = ChooseVariant(requested);
    if (answer != -1)
    {
        SubProgram* winner = m_Variants[size_t(answer)];
        winner->GetOrCreateGpuProgram();
        if (!winner->IsGpuProgramSupported() && !IsNullRenderer())
        {
            // Nothing is cached on this path. The winner's set is now skipped by ChooseVariant, so
            // repeated calls move on to another variant and finally to -1.
            AddFailingKeywords(requested);
            AddFailingKeywords(winner->GetKeywords());
            m_HadFailedVariants = true;
            if (used != nullptr)
                *used = winner->GetKeywords();
            if (status != nullptr)
                *status = kVariantFailed;
            return winner;
        }
    }
    // An answer of -1 is cached as well, which spares a set without a usable variant from being
    // scored again.
    m_Cache.Insert(requested, answer);
    if (answer == -1)
        return nullptr;
    if (used != nullptr)
        *used = m_VariantKeywords[size_t(answer)];
    return m_Variants[size_t(answer)];
}
}
