#pragma once
// Display lists: a pass's device calls recorded once by the client into a
// growable stream and replayed many times, with the shader values that may
// change between replays patched in at each call.
//
// DisplayListContext is one of the client's two contexts: context 0 writes
// to the render thread's ring, context 1 records. Beside its stream it
// gathers, while recording, the patch records SetShadersMainThread adds
// (where in the recorded bytes each value not taken from the material
// sits), whether the recording is replayable, whether it set shaders (and
// the stages it left active) and the global stencil reference bits.
//
// A ThreadedDisplayList owns a copy of the recorded bytes (closed by the
// end-of-list command) and of the patch records. Call computes the current
// value of every patch from the pass's property sheet and the client's
// built-in block:
//   - a name with one of its two top bits set reads the built-in block
//     (index = name & 0x3fffffff; floats read the x of vector i; an index
//     past the block reads the default below);
//   - else the sheet's value at the record's offset, or, for a negative
//     offset, the value found by name (textures are never looked up by
//     name);
//   - else 0, zero vector, identity, buffer 0, the zero texture binding.
// A texture value is the binding {unit, sampler, texture}; texture 0 is
// replaced by the default texture of the entry's dimension.
// Threaded, the values follow the call command in the ring and the render
// thread patches and plays the list; without a thread they are written
// into the list in place and the worker plays it on the calling thread.
//
// Threads: recorded and called on the client's thread; the reference count
// is atomic (each threaded call holds one until the render thread reaches
// the list's end); the bytes are changed only by patching, which happens
// in stream order.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

class BuiltinParamValues;
class GfxDeviceClient;
class ThreadedDisplayList;
class ShaderPropertySheet;

// Bytes of one patched value per patch list (floats, vectors, matrices,
// texture bindings, buffers).
constexpr uint32_t kDisplayListPatchValueSize[ParameterPatchList::kKindCount] = {4, 16, 64, 12, 4};

struct DisplayListContext
{
    ThreadedStreamBuffer stream;
    ParameterPatchList patches;
    bool failed = false;      // a recorded command cannot be replayed
    bool shadersSet = false;  // the recording set shader programs
    bool stageActive[kShaderTypeCount] = {};
    int32_t stencilRefBits = 0;
    // Lists called while recording, one reference each: the recorded list
    // takes them over and drops them when it goes (its bytes name them).
    dynamic_array<ThreadedDisplayList*> calledLists;

    // After a list was taken: flags and bits cleared, the stream and the
    // patch lists emptied, their storage kept for the next recording.
    void Reset();
};

// A recorded list a pass replays (the device's side of it).
class GfxDisplayList : public ThreadSharedObject
{
public:
    // Plays the list with values from the pass's property sheet (may be null).
    virtual void Call(const ShaderPropertySheet* properties) = 0;
};

class alignas(16) ThreadedDisplayList : public GfxDisplayList
{
public:
    // Copies size bytes of recorded data and the context's patch lists,
    // flags, stage flags and stencil reference bits (reference count 1).
    static ThreadedDisplayList* Create(GfxDeviceClient& client, const void* data, uint32_t size,
                                       const DisplayListContext& context);

    void Call(const ShaderPropertySheet* properties) override;

    uint8_t* GetData() { return m_Data.data(); }
    uint32_t GetSize() const { return uint32_t(m_Data.size()); }
    const ParameterPatchList& GetPatches() const { return m_Patches; }
    bool SetsShaders() const { return m_ShadersSet; }
    const bool* GetStageFlags() const { return m_StageActive; }
    int32_t GetStencilRefBits() const { return m_StencilRefBits; }
    // Writes one value (kDisplayListPatchValueSize[kind] bytes) at its
    // record's offset in the data; an offset whose value would end past
    // the data is skipped.
    void PatchValue(int32_t kind, const ParameterPatch& patch, const void* value);

    // Released through ThreadSharedObject::Release only.
    ThreadedDisplayList(GfxDeviceClient& client, const void* data, uint32_t size, const DisplayListContext& context);
    ~ThreadedDisplayList() override;

protected:
    void DeleteSelf() override;

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Data;
    ParameterPatchList m_Patches;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
    bool m_ShadersSet;
    bool m_StageActive[kShaderTypeCount];
    int32_t m_StencilRefBits;
};

// The current value of one patch (kDisplayListPatchValueSize[kind] bytes
// at out); properties and builtins may be null.
void ComputeDisplayListPatchValue(int32_t kind, const ParameterPatch& patch, const ShaderPropertySheet* properties,
                                  const BuiltinParamValues* builtins, uint8_t* out);
