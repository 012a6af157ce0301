// Binary transfer against hand-written code of the same layout, in one run:
// - 64 MiB of mixed fields (a vector of records) read and written through
//   BinaryRead / BinaryWrite, beside a decoder and encoder written by hand
//   for exactly that layout over one contiguous buffer (goal: at most 2x
//   the hand-written time);
// - a 64 MiB byte blob read and written through the typeless-data transfer,
//   beside one memcpy (goal: at least 0.9x its throughput).
// The streams use 7168-byte blocks (the serialized-file block size) over
// contiguous memory, so only the transfer path is measured.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/EngineMemoryMain.h"
#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
constexpr size_t kStreamBytes = 64u << 20;
constexpr size_t kBlockSize = 7168;

// The order in Transfer is the stored layout: id 0, x 4, y 8, active 12, padding 13-15, stamp 16,
// value 24, kind 32, delta 34. HandEncode and HandDecode repeat it field by field, so a change
// here must be made in both as well.
struct Record
{
    int32_t id;
    float x, y;
    bool active;
    int64_t stamp;
    double value;
    uint16_t kind;
    int16_t delta;

    static const char* GetTypeString() { return "Record"; }
    template<class T> void Transfer(T& transfer)
    {
        TRANSFER(id);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(active);
        // Pads the one-byte flag to a multiple of four, so stamp starts at 16 and not 13.
        transfer.Align();
        TRANSFER(stamp);
        TRANSFER(value);
        TRANSFER(kind);
        TRANSFER(delta);
    }
};
// Stored size of a record including the three padding bytes. It is not sizeof(Record), which
// alignment can make larger.
constexpr size_t kRecordBytes = 36;
// The 4 bytes are the element count in front. (67,108,864 - 4) / 36 = 1,864,135 records, which
// fill the 64 MiB exactly.
constexpr size_t kRecordCount = (kStreamBytes - 4) / kRecordBytes;

struct Records
{
    std::vector<Record> records;
    static const char* GetTypeString() { return "Records"; }
    template<class T> void Transfer(T& transfer) { TRANSFER(records); }
};

// One Transfer serves both directions: writing sends the size and bytes out, reading replaces the
// local size with the stored one first.
struct Blob
{
    std::vector<uint8_t> bytes;
    static const char* GetTypeString() { return "Blob"; }
    template<class T> void Transfer(T& transfer)
    {
        int32_t size = static_cast<int32_t>(bytes.size());
        transfer.TransferTypelessDataSize(size, "bytes");
        // The resize has to come before data() is taken below, as it may move the buffer. If the
        // vector already has the right size, it costs nothing.
        if constexpr (T::kIsReading)
            bytes.resize(static_cast<size_t>(size));
        transfer.TransferTypelessDataBytes(size, bytes.data());
    }
};

// A sink over one preallocated contiguous buffer.
class ContiguousSink : public CacheWriterBase
{
public:
    // The extra block is needed because blocks are handed out whole. 64 MiB touches 9,363 blocks,
    // or 67,113,984 bytes, 5,120 past the requested capacity.
    explicit ContiguousSink(size_t capacity) : m_Buffer(capacity + kBlockSize) {}
    // The length is known only from here on. Code that fills the buffer through Data() never sets
    // it and must keep its own size.
    bool CompleteWriting(size_t size) override { m_Size = size; return true; }
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override
    {
        *begin = m_Buffer.data() + size_t(block) * kBlockSize;
        *end = *begin + kBlockSize;
    }
    // Nothing to flush: a locked block is the final memory itself.
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return kBlockSize; }
    const char* GetPathName() const override { return "bench"; }
    size_t GetDataLength() const override { return m_Size; }
    uint8_t* Data() { return m_Buffer.data(); }

private:
    std::vector<uint8_t> m_Buffer;
    size_t m_Size = 0;
};

// Blocks pointing into one contiguous buffer.
struct ContiguousSource
{
    // Must stay declared before `source`: members are initialised in declaration order, and the
    // reader is given blocks.data(). The blocks point into the caller's buffer, which has to
    // outlive this object.
    std::vector<uint8_t*> blocks;
    MemoryCacherReadBlocks source;
    ContiguousSource(uint8_t* data, size_t size) : blocks(MakeBlocks(data, size)), source(blocks.data(), size, kBlockSize) {}
    static std::vector<uint8_t*> MakeBlocks(uint8_t* data, size_t size)
    {
        std::vector<uint8_t*> result;
        // The last block may be only partly filled, which is why the reader also gets the exact
        // size.
        for (size_t at = 0; at < size; at += kBlockSize)
            result.push_back(data + at);
        return result;
    }
};

Records MakeRecords()
{
    Records r;
    r.records.resize(kRecordCount);
    // kind wraps at 65,536 (record 65,537 stores 1), while the mask keeps delta between -32,767
    // and 0. active alternates, so the flag is not constant.
    for (size_t i = 0; i < kRecordCount; ++i)
        r.records[i] = {int32_t(i), float(i) * 0.5f, -float(i), (i & 1) != 0, int64_t(i) << 20, double(i) / 3.0,
                        uint16_t(i), int16_t(-int(i & 0x7fff))};
    return r;
}

// memcpy allows any address, which matters because fields are not always aligned in the buffer:
// the first 8-byte stamp lies at offset 20.
template<class T> inline void Put(uint8_t*& p, const T& v) { std::memcpy(p, &v, sizeof(T)); p += sizeof(T); }
template<class T> inline void Get(const uint8_t*& p, T& v) { std::memcpy(&v, p, sizeof(T)); p += sizeof(T); }

// Returns the bytes written, count included. There is no bounds check, so `out` must have room for
// the whole encoding.
size_t HandEncode(const Records& r, uint8_t* out)
{
    uint8_t* p = out;
    Put(p, int32_t(r.records.size()));
    for (const Record& rec : r.records)
    {
        // Padding is measured from the start of the stream, not from the address. In the first
        // record the flag ends at offset 4 + 13 = 17, so three zeros follow.
        Put(p, rec.id); Put(p, rec.x); Put(p, rec.y); Put(p, rec.active);
        while ((p - out) & 3) *p++ = 0;
        Put(p, rec.stamp); Put(p, rec.value); Put(p, rec.kind); Put(p, rec.delta);
    }
    return size_t(p - out);
}

void HandDecode(const uint8_t* in, Records& r)
{
    const uint8_t* p = in;
    int32_t count;
    Get(p, count);
    r.records.resize(size_t(count));
    for (Record& rec : r.records)
    {
        Get(p, rec.id); Get(p, rec.x); Get(p, rec.y);
        // Read as a byte and compared, since a bool holding anything but 0 or 1 is undefined
        // behaviour.
        uint8_t active; Get(p, active); rec.active = active != 0;
        // Rounds the offset up to a multiple of four, the counterpart of the encoder's zero loop:
        // (17 + 3) & ~3 = 20.
        p = in + ((p - in + 3) & ~ptrdiff_t(3));
        Get(p, rec.stamp); Get(p, rec.value); Get(p, rec.kind); Get(p, rec.delta);
    }
}

// Built on the first call, then shared, so all mixed-field benchmarks work on the same values.
const Records& SampleRecords()
{
    static const Records s_Records = MakeRecords();
    return s_Records;
}

void BM_MixedFieldsRead_HandWrittenBaseline(benchmark::State& state)
{
    ContiguousSink sink(kStreamBytes);
    size_t size = HandEncode(SampleRecords(), sink.Data());
    Records read;
    // Sized in advance, so the resize in HandDecode does not allocate inside the timed loop.
    read.records.resize(kRecordCount);
    for (auto _ : state)
    {
        HandDecode(sink.Data(), read);
        benchmark::DoNotOptimize(read.records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}

void BM_MixedFieldsRead_BinaryRead(benchmark::State& state)
{
    ContiguousSink sink(kStreamBytes);
    // The input comes from the hand-written encoder, so this case depends on both layouts agreeing
    // byte for byte.
    size_t size = HandEncode(SampleRecords(), sink.Data());
    ContiguousSource source(sink.Data(), size);
    Records read;
    read.records.resize(kRecordCount);
    for (auto _ : state)
    {
        BinaryRead transfer(0, kMemSerialization);
        // The transfer is new in each iteration and starts again at offset 0; the block list is
        // reused.
        transfer.GetCachedReader().InitRead(source.source, 0, size);
        read.Transfer(transfer);
        benchmark::DoNotOptimize(transfer.GetCachedReader().End());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}

void BM_MixedFieldsWrite_HandWrittenBaseline(benchmark::State& state)
{
    ContiguousSink sink(kStreamBytes);
    size_t size = 0;
    for (auto _ : state)
    {
        size = HandEncode(SampleRecords(), sink.Data());
        benchmark::DoNotOptimize(sink.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}

void BM_MixedFieldsWrite_BinaryWrite(benchmark::State& state)
{
    ContiguousSink sink(kStreamBytes);
    // Transfer is not const because the same function also reads into the fields. Writing only
    // takes values from them, so the shared sample stays unchanged.
    Records& records = const_cast<Records&>(SampleRecords());
    for (auto _ : state)
    {
        BinaryWrite transfer(0, sink);
        records.Transfer(transfer);
        // Reports the final length to the sink, which the byte count after the loop relies on.
        transfer.CompleteWriting();
        benchmark::DoNotOptimize(sink.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * sink.GetDataLength()));
}

void BM_BlobRead_MemcpyBaseline(benchmark::State& state)
{
    // Filling both vectors touches their memory before the timing starts, so first-use page faults
    // are not measured.
    std::vector<uint8_t> in(kStreamBytes, 0x5A), out(kStreamBytes);
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), kStreamBytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kStreamBytes));
}

void BM_BlobRead_TypelessData(benchmark::State& state)
{
    // The 8 extra bytes leave room for the size stored ahead of the blob.
    ContiguousSink sink(kStreamBytes + 8);
    Blob blob;
    blob.bytes.assign(kStreamBytes, 0x5A);
    {
        // The blob is written once, untimed, and completed before the sink's length is read.
        BinaryWrite write(0, sink);
        blob.Transfer(write);
        write.CompleteWriting();
    }
    size_t size = sink.GetDataLength();
    ContiguousSource source(sink.Data(), size);
    Blob read;
    read.bytes.resize(kStreamBytes);
    for (auto _ : state)
    {
        BinaryRead transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source.source, 0, size);
        read.Transfer(transfer);
        benchmark::DoNotOptimize(transfer.GetCachedReader().End());
    }
    // Counts the blob's bytes without its size field, the same number as the memcpy case, so the
    // throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations() * kStreamBytes));
}

void BM_BlobWrite_MemcpyBaseline(benchmark::State& state)
{
    // A plain copy is the reference in both directions; running it again under this name places a
    // fresh measurement beside the write case.
    BM_BlobRead_MemcpyBaseline(state);
}

void BM_BlobWrite_TypelessData(benchmark::State& state)
{
    ContiguousSink sink(kStreamBytes + 8);
    Blob blob;
    blob.bytes.assign(kStreamBytes, 0x5A);
    for (auto _ : state)
    {
        BinaryWrite transfer(0, sink);
        blob.Transfer(transfer);
        transfer.CompleteWriting();
        benchmark::DoNotOptimize(sink.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kStreamBytes));
}
}

// Each baseline is registered just before the transfer it is compared with.
BENCHMARK(BM_MixedFieldsRead_HandWrittenBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedFieldsRead_BinaryRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedFieldsWrite_HandWrittenBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedFieldsWrite_BinaryWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlobRead_MemcpyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlobRead_TypelessData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlobWrite_MemcpyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlobWrite_TypelessData)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) { return RunBenchmarksWithEngineMemory(argc, argv); }
