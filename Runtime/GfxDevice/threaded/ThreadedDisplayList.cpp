/*
 * Keeps a recorded run of device commands together with its patch records and replays it with
 * up-to-date shader values. Call either puts the list, property sheet and built-in block into the
 * client's stream, or, when the client is not serializing, computes each value, writes it into the
 * bytes and has the worker play them at once. Both paths then bring the client's stage flags and
 * stencil bits in line with the recording. The list takes over the references its context gathered
 * on nested lists.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
bool IsBuiltinPatchName(int32_t name)
{
    // The unsigned compare tests both top bits at once, so names that are negative as int32_t
    // count as built-in too. The uninitialized name is excluded by itself and takes the property
    // sheet path.
    return name != ShaderPropertyName::kNotInitialized && uint32_t(name) >= 0x40000000u;
}

// The sheet's value offset for the patch: its recorded offset, else (not
// for textures) the name's; -1 when the sheet has none or the offset does
// not leave room for the value.
int32_t PatchSheetOffset(int32_t kind, const ParameterPatch& patch, const ShaderPropertySheet& sheet,
                         uint32_t valueSize)
{
    int32_t offset = patch.sourceIndex;
    if (offset < 0)
    {
        switch (kind)
        {
        case ParameterPatchList::kFloats: offset = sheet.FindFloatIndex(patch.name); break;
        case ParameterPatchList::kVectors: offset = sheet.FindVectorIndex(patch.name); break;
        case ParameterPatchList::kMatrices: offset = sheet.FindMatrixIndex(patch.name); break;
        case ParameterPatchList::kBuffers: offset = sheet.FindBufferIndex(patch.name); break;
        default: return -1;
        }
    }
    // The sum is made in 64 bits so that it cannot wrap. A matrix (64 bytes) at offset 80 needs a
    // sheet of at least 144 bytes.
    if (offset < 0 || uint64_t(offset) + valueSize > sheet.GetValueBufferSize())
        return -1;
    return offset;
}

void WriteTextureBinding(const ParameterPatch& patch, TextureID texture, int32_t dimension, uint8_t* out)
{
    if (texture == 0)
        texture = GetDefaultTextureID(dimension);
    // Three 4-byte words make up the 12 bytes that a texture patch occupies in the data; memcpy
    // puts no alignment demand on out.
    const int32_t binding[3] = {patch.word0, patch.word1, int32_t(texture)};
    std::memcpy(out, binding, 12);
}
}

// The name alone picks the source, and there is no second try: a built-in name that cannot be
// served goes straight to the default and is never looked up in the sheet. Buffers use the sheet
// whatever their name's top bits are.
void ComputeDisplayListPatchValue(int32_t kind, const ParameterPatch& patch, const ShaderPropertySheet* properties,
                                  const BuiltinParamValues* builtins, uint8_t* out)
{
    const uint32_t size = kDisplayListPatchValueSize[kind];
    if (kind != ParameterPatchList::kBuffers && IsBuiltinPatchName(patch.name))
    {
        // The mask strips the two marker bits, so 0x40000005 gives index 5. It also clears the
        // sign bit, which is why only the upper bound is tested below.
        const int32_t index = patch.name & ShaderPropertyName::kBuiltinIndexMask;
        if (builtins != nullptr)
        {
            switch (kind)
            {
            case ParameterPatchList::kFloats:
            case ParameterPatchList::kVectors:
                if (index < kShaderVecCount)
                {
                    // Floats share this copy with vectors: size is 4 for a float, which takes just
                    // the first component, and 16 for a vector.
                    std::memcpy(out, &builtins->GetVectorParam(BuiltinShaderVectorParam(index)), size);
                    return;
                }
                break;
            case ParameterPatchList::kMatrices:
                if (index < kShaderMatCount)
                {
                    std::memcpy(out, &builtins->GetMatrixParam(BuiltinShaderMatrixParam(index)), 64);
                    return;
                }
                break;
            default:
                if (index < kShaderTexCount)
                {
                    const BuiltinTextureRecord& entry = builtins->GetTextureParam(BuiltinShaderTextureParam(index));
                    WriteTextureBinding(patch, entry.textureID, entry.dimension, out);
                    return;
                }
                break;
            }
        }
    }
    else if (properties != nullptr)
    {
        // For a texture the sheet is read as a whole record, so the bounds check has to cover the
        // record's size and not the 12 bytes written to out.
        const uint32_t sheetSize = kind == ParameterPatchList::kTextures ? sizeof(TexturePropertyRecord) : size;
        const int32_t offset = PatchSheetOffset(kind, patch, *properties, sheetSize);
        if (offset >= 0)
        {
            if (kind != ParameterPatchList::kTextures)
            {
                std::memcpy(out, properties->GetValueBuffer() + offset, size);
                return;
            }
            const TexturePropertyRecord& record = properties->GetTextureRecord(offset);
            // A record without a texture has no dimension of its own: the
            // one the shader asks for picks the default.
            WriteTextureBinding(patch, record.textureID,
                                record.dimension != kTexDimNone ? record.dimension : record.requiredDimension, out);
            return;
        }
    }
    // Not found.
    std::memset(out, 0, size);
    // All-zero bytes are the default of the other kinds; a texture then gets unit and sampler 0 as
    // well, not the words of its patch. A matrix defaults to identity, which leaves what it
    // multiplies unchanged.
    if (kind == ParameterPatchList::kMatrices)
    {
        static const Matrix4x4f identity = Matrix4x4f::identity();
        std::memcpy(out, identity.m_Data, 64);
    }
}

// --- Context --------------------------------------------------------------------------------

void DisplayListContext::Reset()
{
    failed = false;
    shadersSet = false;
    stencilRefBits = 0;
    stream.ResetGrowable();
    patches.Clear();
    // The pointers go without a Release, because the list built from this context copied them and
    // drops the references in its destructor.
    calledLists.clear();
}

// --- List -------------------------------------------------------------------------------------

ThreadedDisplayList* ThreadedDisplayList::Create(GfxDeviceClient& client, const void* data, uint32_t size,
                                                 const DisplayListContext& context)
{
    return TAVIX_NEW(ThreadedDisplayList, kMemGfxDevice)(client, data, size, context);
}

// Must run before the context is reset, since everything is copied out of it here. The nested
// lists are copied as bare pointers without AddRef, so one context may feed only one list; a
// second would release the same references again.
ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* data, uint32_t size,
                                         const DisplayListContext& context)
    : m_Client(client), m_Data(kMemGfxDevice), m_CalledLists(context.calledLists, kMemGfxDevice),
      m_ShadersSet(context.shadersSet),
      m_StencilRefBits(context.stencilRefBits)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes != nullptr && size != 0)
        m_Data.assign(bytes, bytes + size);
    // Patch positions are byte offsets into the recorded data, so they stay valid only because the
    // bytes were copied unchanged.
    for (int32_t kind = 0; kind < ParameterPatchList::kKindCount; ++kind)
        m_Patches.patches[kind] = context.patches.patches[kind];
    std::memcpy(m_StageActive, context.stageActive, sizeof(m_StageActive));
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* called : m_CalledLists)
        called->Release();
}

void ThreadedDisplayList::DeleteSelf()
{
    TAVIX_DELETE(this, kMemGfxDevice);
}

void ThreadedDisplayList::PatchValue(int32_t kind, const ParameterPatch& patch, const void* value)
{
    const uint32_t size = kDisplayListPatchValueSize[kind];
    // The first test keeps the subtraction from wrapping. With 100 bytes of data, a vector (16
    // bytes) at position 84 just fits, while one at 90 has only 10 bytes left and is skipped.
    if (patch.position > m_Data.size() || m_Data.size() - patch.position < size)
        return;
    std::memcpy(m_Data.data() + patch.position, value, size);
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    GfxDeviceClient& client = m_Client;
    const BuiltinParamValues* builtins = &client.GetBuiltinParamValues();
    if (client.IsSerializing())
    {
        // Threaded, the render thread drops this reference at the list's
        // end. Recorded into another list, the outer list keeps it, and
        // the render thread takes one of its own at every replay.
        AddRef();
        if (client.IsRecording())
            client.KeepCalledList(this);
        // The list's own bytes are not touched on this path: earlier calls of the same list may
        // still wait in the stream, and patching now would change what they play.
        client.GetWriter().CallDisplayList(*this, properties, builtins);
    }
    else
    {
        // Large enough for the biggest kind, a matrix; smaller kinds use only the first bytes.
        uint8_t value[64];
        for (int32_t kind = 0; kind < ParameterPatchList::kKindCount; ++kind)
        {
            for (const ParameterPatch& patch : m_Patches.patches[kind])
            {
                ComputeDisplayListPatchValue(kind, patch, properties, builtins, value);
                PatchValue(kind, patch, value);
            }
        }
        // The worker runs after the last patch is in place. Each call rewrites every patch,
        // defaults included, so no value from the previous replay survives.
        if (GfxDeviceWorker* worker = client.GetWorker())
            worker->CallDisplayList(this);
    }
    // A list that set no shaders leaves the client's stage flags as they were, whereas the stencil
    // bits are taken over in either case.
    if (m_ShadersSet)
        client.SetRecordedStageFlags(m_StageActive);
    client.SetGlobalStencilRefBits(m_StencilRefBits);
}
