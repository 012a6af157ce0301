// UTF-8 to UTF-16 conversion of 1 MiB of text: the engine's conversion
// beside glibc's iconv (which the engine used before) on the same bytes, for
// ASCII and for mixed text (Latin, Greek, CJK, an emoji per line).
// Goal: at least 2x iconv on ASCII, no slower on mixed text.

#include "bench/EngineMemoryMain.h"
#include "Runtime/Utilities/ConvertUTF.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <string>
#include <vector>

namespace
{
const size_t kTextBytes = 1u << 20;

std::string MakeText(bool mixed)
{
    const std::string line = mixed ? "Caf\xc3\xa9 na\xc3\xafve \xce\xb1\xce\xb2\xce\xb3 \xe6\xbc\xa2\xe5\xad\x97 "
                                     "price 12\xe2\x82\xac ok \xf0\x9f\x98\x80\n"
                                   : "The quick brown fox jumps over the lazy dog, 0123456789.\n";
    std::string text;
    while (text.size() + line.size() <= kTextBytes)
        text += line;
    return text;
}

const std::string& Text(bool mixed)
{
    static const std::string ascii = MakeText(false);
    static const std::string mixedText = MakeText(true);
    return mixed ? mixedText : ascii;
}

void Engine(benchmark::State& state, bool mixed)
{
    const std::string& text = Text(mixed);
    std::vector<uint16_t> out(text.size());
    for (auto _ : state)
    {
        int count = 0;
        if (!ConvertUTF8toUTF16(text.data(), static_cast<int>(text.size()), out.data(), &count))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void Iconv(benchmark::State& state, bool mixed)
{
    const std::string& text = Text(mixed);
    std::vector<uint16_t> out(text.size());
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state)
    {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* outBytes = reinterpret_cast<char*>(out.data());
        size_t outLeft = out.size() * sizeof(uint16_t);
        if (iconv(converter, &in, &inLeft, &outBytes, &outLeft) == size_t(-1))
            state.SkipWithError("iconv failed");
        benchmark::ClobberMemory();
    }
    iconv_close(converter);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
}

BENCHMARK_CAPTURE(Iconv, ascii, false);
BENCHMARK_CAPTURE(Engine, ascii, false);
BENCHMARK_CAPTURE(Iconv, mixed, true);
BENCHMARK_CAPTURE(Engine, mixed, true);

int main(int argc, char** argv) { return RunBenchmarksWithEngineMemory(argc, argv); }
