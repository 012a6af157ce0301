// Random sequences of 50 device calls written through the threaded
// device's command stream (a 512-byte ring read by a worker on a second
// thread) and made directly on a second recording device: whatever the
// arguments (data blocks inline and streamed, names of any length, texture
// and compute lists, buffer writes inside and outside their buffers), the
// two call logs read the same and the reader never loses step.
// Input: per call one operation byte, then the bytes its arguments take.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// Hands out the input byte by byte and yields zeros once it is used up, so a call whose arguments
// are cut short still completes with defined values.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Empty() const { return m_At >= m_Size; }
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    // Little-endian: the bytes 01 02 00 00 give 0x0201. Missing bytes count as zero.
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    // Gives -125 to 125 in steps of 1/8, all exact in a float. A raw 0 gives -125 and 3 gives
    // -124.625; NaN and infinity cannot occur.
    float Float() { return float(int32_t(U32() % 2001) - 1000) / 8.0f; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// Replaces each lower-case hex address with "@", so "f(0x7f10, 4)" becomes "f(@, 4)". Entries keep
// their number and order, which the comparison by index relies on.
std::vector<std::string> Normalized(const std::vector<std::string>& log)
{
    static const std::regex address("0x[0-9a-f]+");
    std::vector<std::string> out;
    for (const std::string& entry : log)
    {
        std::string result;
        size_t last = 0;
        for (auto it = std::sregex_iterator(entry.begin(), entry.end(), address); it != std::sregex_iterator(); ++it)
        {
            result += entry.substr(last, size_t(it->position()) - last);
            // Data blocks arrive at addresses of the stream's or the
            // worker's: addresses are left out, contents compared apart.
            result += "@";
            last = size_t(it->position() + it->length());
        }
        // Adds the text after the last address; an entry without one is copied whole, as last is
        // still 0.
        out.push_back(result + entry.substr(last));
    }
    return out;
}

// What both sides keep between calls: two buffers each.
struct FuzzObjects
{
    // Handles for the writer; the worker's device holds the real buffers behind them. They must
    // not be passed to a device directly.
    GfxBuffer* proxies[2] = {};
    // Owned by the direct device. The same index on both sides stands for the same logical buffer.
    GfxBuffer* direct[2] = {};
};

// Draws the arguments of one call into locals and passes the same values to both sides. Drawing
// them separately for each side would consume different bytes and make the logs differ. Except for
// by-pointer updates it returns without waiting, so the worker may still be several calls behind.
void OneCall(FuzzInput& in, GfxCommandWriter& w, GfxDeviceWorker& worker, GfxDevice& d, FuzzObjects& objects,
             std::vector<uint8_t>& data)
{
    // Operations 6 and 7 share a case, and 15 lands in the default branch.
    const uint8_t op = in.Byte() % 16;
    switch (op)
    {
    case 0:
    {
        const RectInt rect(int32_t(in.U32() % 512), int32_t(in.U32() % 512), int32_t(in.U32() % 512),
                           int32_t(in.U32() % 512));
        w.SetViewport(rect);
        d.SetViewport(rect);
        break;
    }
    case 1:
    {
        const ColorRGBAf color{in.Float(), in.Float(), in.Float(), in.Float()};
        const uint32_t flags = in.Byte() & 7u;
        const float depth = in.Float();
        const int32_t stencil = int32_t(in.Byte());
        w.Clear(flags, color, depth, stencil);
        d.Clear(flags, color, depth, stencil);
        break;
    }
    case 2:
    {
        Matrix4x4f m;
        for (float& value : m.m_Data)
            value = in.Float();
        w.SetWorldMatrix(m);
        d.SetWorldMatrix(m);
        break;
    }
    case 3:
    {
        GfxTextureBinding bindings[8];
        // 0 to 8 bindings, the array's full size. Only the first count entries are filled, so
        // neither side may read beyond them.
        const int32_t count = in.Byte() % 9;
        for (int32_t i = 0; i < count; ++i)
            bindings[i] = GfxTextureBinding{int32_t(in.Byte()), int32_t(in.Byte()) - 1, int32_t(in.U32() % 100)};
        const ShaderType stage = ShaderType(in.Byte() % 6);
        w.SetTextures(stage, count, bindings);
        d.SetTextures(stage, count, bindings);
        break;
    }
    case 4:
    {
        const bool flag = (in.Byte() & 1) != 0;
        w.SetOddNegativeScale(flag);
        d.SetOddNegativeScale(flag);
        break;
    }
    case 5:
    {
        char name[80];
        // At most 69 characters, so the terminator fits in the 80 bytes; an empty name is
        // possible.
        const uint32_t length = in.Byte() % 70;
        for (uint32_t i = 0; i < length; ++i)
            name[i] = char('a' + in.Byte() % 26);
        name[length] = 0;
        const TextureID texture = TextureID(in.U32() % 1000);
        w.SetTextureName(texture, name);
        d.SetTextureName(texture, name);
        break;
    }
    case 6:
    case 7:
    {
        // A buffer update inline, streamed or by pointer.
        const int32_t which = in.Byte() & 1;
        // 1 to 700 bytes. Blocks over 512 are larger than the whole ring and cannot lie in it in
        // one piece.
        const uint32_t size = (in.U32() % 700) + 1;
        const bool byPointer = (in.Byte() & 3) == 0;
        data.resize(size);
        // The pattern depends on the operation: 6 gives 6, 37, 68 and 7 gives 7, 38, 69. A block
        // left over from the other operation therefore shows up when contents are compared.
        for (uint32_t i = 0; i < size; ++i)
            data[i] = uint8_t(i * 31 + op);
        // Unless passed by pointer, the bytes must be copied before this returns, because the next
        // call may refill the shared vector while the worker is still reading.
        w.UpdateBuffer(objects.proxies[which], 0, 0, size, data.data(), byPointer ? 1u : 0u);
        // A by-pointer block must stay unchanged until the worker read it.
        if (byPointer)
        {
            w.FinishRendering();
            worker.WaitForReply();
        }
        d.UpdateBuffer(objects.direct[which], 0, 0, size, data.data(), byPointer ? 1u : 0u);
        // The wait above put a FinishRendering into the streamed log, so the direct device needs
        // one as well to keep the logs in step.
        if (byPointer)
            d.FinishRendering();
        break;
    }
    case 8:
    {
        const int32_t which = in.Byte() & 1;
        // Half the offsets are small (0-63) and often fall inside the buffer; the rest take any
        // 32-bit value and mostly fall outside.
        const uint64_t offset = (in.Byte() & 1) != 0 ? uint64_t(in.U32()) : in.U32() % 64;
        const uint64_t size = in.U32() % 300;
        std::vector<uint8_t> staged(size_t(size), uint8_t(in.Byte()));
        w.EndBufferWrite(objects.proxies[which], offset, size, staged.data());
        GfxBuffer* buffer = objects.direct[which];
        const uint64_t bufferSize = buffer->GetBufferSize();
        // The direct side spells out the range rule that the streamed write must follow. With a
        // 64-byte buffer, offset 60 and size 4 fit (64 >= 64), while size 5 makes no device call
        // at all.
        if (size != 0 && offset + size >= offset && bufferSize >= offset + size)
        {
            if (void* target = d.BeginBufferWrite(buffer, size_t(offset), size_t(size)))
            {
                std::memcpy(target, staged.data(), size_t(size));
                d.EndBufferWrite(buffer, size_t(size));
            }
        }
        else if (size == 0 && bufferSize >= offset)
        {
            // An empty write inside the buffer maps and unmaps nothing.
            if (d.BeginBufferWrite(buffer, size_t(offset), 0) != nullptr)
                d.EndBufferWrite(buffer, 0);
        }
        break;
    }
    case 9:
    {
        ComputeTextureBinding textures[4];
        ComputeBufferBinding buffers[4];
        ComputeRandomWriteBinding writes[4];
        ComputeResourceBindings bindings;
        bindings.textureCount = in.Byte() % 5;
        bindings.bufferCount = in.Byte() % 5;
        bindings.randomWriteCount = in.Byte() % 5;
        // All four entries are filled whatever the counts are, so this operation takes the same
        // number of input bytes each time.
        for (int i = 0; i < 4; ++i)
        {
            textures[i] = {int32_t(in.U32()), int32_t(in.U32()), int32_t(in.U32())};
            buffers[i] = {in.U32(), int32_t(in.U32()), int64_t(uint64_t(in.U32()) << 32 | in.U32())};
            writes[i] = {in.U32(), int32_t(in.U32()), int64_t(in.U32())};
        }
        // The bindings point at local arrays that end with this call, so the writer has to copy
        // the lists before it returns.
        bindings.textures = textures;
        bindings.buffers = buffers;
        bindings.randomWrites = writes;
        w.UpdateComputeResources(bindings);
        d.UpdateComputeResources(bindings);
        break;
    }
    case 10:
    {
        const float a = in.Float(), b = in.Float(), c = in.Float();
        w.ImmediateVertex(a, b, c);
        d.ImmediateVertex(a, b, c);
        break;
    }
    case 11:
    {
        // 0 to 899 bytes, so both empty blocks and blocks larger than the ring occur.
        const uint32_t size = in.U32() % 900;
        data.assign(size, uint8_t(in.Byte()));
        const uint32_t id = in.U32() % 16;
        w.SetComputeBufferData(id, data.data(), size);
        d.SetComputeBufferData(id, data.data(), size);
        break;
    }
    case 12:
    {
        const int32_t option = int32_t(in.U32());
        w.SetStoredOption(option);
        d.SetStoredOption(option);
        break;
    }
    case 13:
    {
        const bool enable = (in.Byte() & 1) != 0;
        w.SetInvertProjectionMatrix(enable);
        d.SetInvertProjectionMatrix(enable);
        break;
    }
    case 14:
    {
        const float bias = in.Float(), slope = in.Float();
        w.SetGlobalDepthBias(bias, slope);
        d.SetGlobalDepthBias(bias, slope);
        break;
    }
    default:
    {
        // 0 to 19 matrices; with none, the pointer comes from an empty vector and must not be
        // read.
        const uint32_t bones = in.Byte() % 20;
        std::vector<Matrix4x4f> matrices(bones);
        w.UpdateSkinPoseBuffer(nullptr, matrices.data(), int32_t(bones));
        d.UpdateSkinPoseBuffer(nullptr, matrices.data(), int32_t(bones));
        break;
    }
    }
}

}

// Builds both devices, the stream and the worker thread anew for each input, so no state carries
// over. Until the worker has replied, the streamed device belongs to its thread alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 512);
    RecordingGfxDevice streamed;
    RecordingGfxDevice direct;
    GfxDeviceWorker worker(4, &stream);
    worker.SetRealDevice(&streamed);
    GfxCommandWriter writer(&stream);
    // Started only after the worker has its device. The thread holds a reference to worker, so it
    // must be joined before this function returns.
    std::thread reader([&worker] { worker.Run(); });

    FuzzObjects objects;
    // Both sides start with two 64-byte buffers without initial data, created by the same sequence
    // of calls so that the logs begin alike.
    for (int32_t i = 0; i < 2; ++i)
    {
        objects.proxies[i] = ThreadedBuffer::Create(kGfxBufferKindVertex);
        writer.CreateVertexBuffer(objects.proxies[i]);
        writer.UpdateBuffer(objects.proxies[i], 0, 0, 64, nullptr, 0);
        objects.direct[i] = direct.CreateVertexBuffer();
        direct.UpdateBuffer(objects.direct[i], 0, 0, 64, nullptr, 0);
    }
    FuzzInput in(data, size);
    std::vector<uint8_t> scratch;
    // Each call takes at least its operation byte, so the loop also ends on short inputs.
    for (int32_t call = 0; call < 50 && !in.Empty(); ++call)
        OneCall(in, writer, worker, direct, objects, scratch);
    // The reply shows that the worker has carried out everything written so far; without it the
    // log could be read while still growing.
    writer.FinishRendering();
    worker.WaitForReply();
    direct.FinishRendering();
    // The worker now waits for commands: its device may be read here.
    const std::vector<std::string> a = Normalized(streamed.GetLog());
    const std::vector<std::string> b = Normalized(direct.GetLog());
    if (a != b)
    {
        // Reports only the first difference, since later ones usually follow from it. If one log
        // is shorter, its side prints as "(none)".
        for (size_t i = 0; i < a.size() || i < b.size(); ++i)
        {
            const std::string left = i < a.size() ? a[i] : "(none)";
            const std::string right = i < b.size() ? b[i] : "(none)";
            if (left != right)
            {
                std::fprintf(stderr, "call %zu: streamed %s, direct %s\n", i, left.c_str(), right.c_str());
                break;
            }
        }
        std::fprintf(stderr, "The streamed calls' log differs from the direct calls'\n");
        std::abort();
    }
    // The logs had their addresses removed, so differing block contents would go unnoticed there;
    // the buffers' bytes are compared here instead.
    for (int32_t i = 0; i < 2; ++i)
    {
        GfxBuffer* real = ThreadedBuffer::Real(objects.proxies[i]);
        const size_t bytes = objects.direct[i]->GetBufferSize();
        // Sizes are compared first, so memcmp never runs past the shorter buffer. The logs were
        // copied earlier, so these extra device calls cannot affect them.
        if (real->GetBufferSize() != bytes ||
            std::memcmp(streamed.BeginBufferWrite(real, 0, 0), direct.BeginBufferWrite(objects.direct[i], 0, 0),
                        bytes) != 0)
        {
            std::fprintf(stderr, "The streamed buffers' contents differ from the direct ones'\n");
            std::abort();
        }
    }
    // The proxies are deleted through the stream, which needs the worker running, so this comes
    // before Quit.
    for (int32_t i = 0; i < 2; ++i)
    {
        writer.DeleteBuffer(objects.proxies[i]);
        direct.DeleteBuffer(objects.direct[i]);
    }
    // Quit must be the last command: the worker answers it and leaves Run, and only then can the
    // join finish.
    writer.Quit();
    worker.WaitForReply();
    reader.join();
    // Detached after the join, when no other thread can still be using the device.
    worker.SetRealDevice(nullptr);
    return 0;
}
