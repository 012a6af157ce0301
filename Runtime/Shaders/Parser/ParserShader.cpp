/*
 * Fills in what plain member initialisers can't: vertex channel bindings, the lookup from a
 * channel's name to its source index, and fog values read from named properties.
 */
#include "Runtime/Shaders/Parser/ParserShader.h"

#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace Tessary
{
void ParserChannelBindings::Bind(int32_t sourceChannel, int32_t slot)
{
    // Checked first because the slot is both an array index and a shift count; binding source 3 to
    // slot 12 sets bit 12 of boundSlots and bit 3 of usedSources.
    if (slot < 0 || slot >= kSlotCount)
        return;
    source[slot] = sourceChannel;
    boundSlots |= 1u << slot;
    if (sourceChannel >= 0 && sourceChannel < kSourceCount)
        usedSources |= 1u << sourceChannel;
}

int32_t FindParserChannelSource(const char* name)
{
    static const char* const kSourceNames[ParserChannelBindings::kSourceCount] = {
        "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT",
    };
    for (int32_t i = 0; i < ParserChannelBindings::kSourceCount; ++i)
    {
        if (StrICmp(name, kSourceNames[i]) == 0)
            return i;
    }
    return -1;
}

ParserShaderState ParserShaderState::MakeDefault()
{
    static const char* const kFogNames[4] = {"tavix_FogStart", "tavix_FogEnd", "tavix_FogDensity", "tavix_FogColor"};
    ParserShaderState state;
    // Before the names have started Init would queue these locals.
    if (!AreShaderPropertyNamesInitialized())
        return state;
    ShaderPropertyName names[4];
    for (int32_t i = 0; i < 4; ++i)
        names[i].Init(kFogNames[i]);

    state.fogStart = FloatVal::Property(names[0].GetID());
    state.fogEnd = FloatVal::Property(names[1].GetID());
    state.fogDensity = FloatVal::Property(names[2].GetID());
    // Only the colour's own name is set; its components stay literal 0, since a name other than -1
    // stands for the whole colour.
    state.fogColor.name = names[3].GetID();
    return state;
}
}
