// Reading an AnimatorController of one state machine with 20 states and 40
// transitions (each on a condition, a one-leaf tree per state) through the
// binary read, with its check, against a memcpy of the same stored bytes.
// Goal: the read within 20x of the memcpy.

#include "bench/BenchEngineStart.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tools/DataBuilder/ControllerBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Each benchmark calls this for itself and gets a stream from the same description. The controller
// is needed only to produce the bytes and is destroyed before they are returned.
std::vector<uint8_t> MakeControllerStream()
{
    bench_engine::StartBenchEngine({.quietConsole = true});
    // The argument 20 is the number of states in the ring.
    AnimatorController* controller = controller_builder::NewAnimatorController(controller_builder::MakeRingController(20),
                                                                              "Bench", 1);
    std::vector<uint8_t> bytes = controller_builder::WriteAnimatorController(*controller);
    Object::DestroySingleObject(controller);
    return bytes;
}

void BM_ControllerRead_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = MakeControllerStream();
    // Sized before the loop, so the timed part is the copy alone, without an allocation.
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

// Reads the same stream again and again into one controller. Setting up the block source and the
// reader is part of each timed iteration.
void BM_ControllerRead_BinaryRead(benchmark::State& state)
{
    std::vector<uint8_t> bytes = MakeControllerStream();
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::Produce(kClassAnimatorController, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    for (auto _ : state)
    {
        // Drops what the previous iteration read, so every read starts from a controller without
        // data. The release is timed along with the read.
        controller->ReleaseControllerData();
        // The stream is handed over as a table with one block that is as long as the whole stream.
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks source(&block, bytes.size(), bytes.size());
        BinaryRead transfer(0, kMemSerialization);
        // Starts at offset 0 and covers the full length, so each iteration reads the complete
        // controller.
        transfer.GetCachedReader().InitRead(source, 0, bytes.size());
        controller->VirtualRedirectTransfer(transfer);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(controller->GetControllerConstant());
    }
    // The read leaves no constant when its check turns the data down. Such a read could finish
    // early and look fast, so the run is reported as an error instead. Checking after the loop is
    // enough because every iteration reads the same bytes.
    if (controller->GetControllerConstant() == nullptr)
        state.SkipWithError("the controller was refused");
    // Uses the stream's size, as the memcpy does, so the two byte rates can be divided directly.
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
    Object::DestroySingleObject(controller);
}
}

BENCHMARK(BM_ControllerRead_Memcpy);
BENCHMARK(BM_ControllerRead_BinaryRead);

BENCHMARK_MAIN();
