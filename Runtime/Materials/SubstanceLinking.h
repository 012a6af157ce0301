#pragma once
// Linking procedural graphs: the materials waiting in the link list are
// linked together, through the graph kit's linker, into one linked graph
// they share (SubstanceLinkedData), from which the generator makes a handle.
// ShuffleOutputs describes each output's channel layout and format.
//
// The processing worker, one batch at a time: the linker's identifier
// callback finds its state through the one current-state pointer.

#include <cstdint>
#include <vector>

#include "Runtime/Platform/Substance/SubstanceKit.h"
#include "Runtime/Textures/ProceduralTexture.h"

class ProceduralMaterialState;
struct SubstanceInput;

// The linker's format code of a texture format: DXT1 1, DXT5 17, PVRTC 7,
// ETC 11, anything else 0.
uint32_t GetSubstanceLinkerFormatCode(int32_t textureFormat);
// "$outputsize" and "$randomseed": the inputs a linked graph can hold as
// constants.
bool IsSubstanceLinkedGraphConstant(const SubstanceInput& input);
// The shuffle record of an output (id: its linked identifier).
SubstanceLinkerShuffle MakeSubstanceOutputShuffle(const SubstanceTextureOutput& output, uint32_t id);
// Sets every output's shuffle and format; 0 or the linker's first error.
int32_t ShuffleOutputs(SubstanceLinkerHandle* handle, std::vector<SubstanceTextureOutput>& outputs,
                       std::vector<SubstanceInput>& inputs);
// Links the states (generator handles made in engineContext): each gets its
// linked data, input indices and 0x8000, or is marked broken (0x800).
void PackSubstances(std::vector<ProceduralMaterialState*>& states, SubstanceContext* engineContext);
