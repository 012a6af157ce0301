// Writes the seeds of fuzz/corpus/fuzz_gui_skin/: the default skin's script
// fields as the data builder writes them (null references), with no, one
// and three custom styles (two named "button"), in both byte orders, read
// on either thread; and three damaged ones: cut inside the custom styles, a
// custom-style count far past the data, and a slot name's count past it.
//   gui_skin_fuzz_seeds fuzz/corpus
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tools/DataBuilder/DefaultGUISkin.h"

namespace
{
bool WriteGUISkinSeed(const std::string& folder, const char* name, uint8_t mode, const std::vector<uint8_t>& fields)
{
    std::vector<uint8_t> input = {mode};
    input.insert(input.end(), fields.begin(), fields.end());
    const std::string path = folder + "/fuzz_gui_skin/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool ok = file != nullptr && std::fwrite(input.data(), 1, input.size(), file) == input.size();
    if (file != nullptr)
        std::fclose(file);
    return ok;
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: gui_skin_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    InitializeMemory();
    ExecuteRuntimeInitializations();
    const std::string folder = argv[1];
    std::vector<uint8_t> plain, one, three, swapped;
    if (!PlayerData::WriteDefaultGUISkinFields(false, 0, plain) ||
        !PlayerData::WriteDefaultGUISkinFields(false, 1, one) ||
        !PlayerData::WriteDefaultGUISkinFields(false, 3, three) ||
        !PlayerData::WriteDefaultGUISkinFields(true, 3, swapped))
        return 1;
    // The custom-style count follows the twenty slots: the three-style
    // skin's count sits where the plain skin's data minus settings ends.
    const size_t settingsSize = 4 + 4 + 16 + 4 + 16;
    const size_t countAt = plain.size() - settingsSize - 4;
    std::vector<uint8_t> cut(three.begin(), three.begin() + countAt + 4 + 100);
    std::vector<uint8_t> hugeCount = three;
    PutWord(hugeCount, countAt, 0x7fffffffu);
    std::vector<uint8_t> longName = plain;
    PutWord(longName, 12, 0x10000000u);  // the box style's name, after the font reference
    const bool ok = WriteGUISkinSeed(folder, "default", 0, plain) && WriteGUISkinSeed(folder, "one_custom", 0, one) &&
                    WriteGUISkinSeed(folder, "three_custom_loading_thread", 1, three) &&
                    WriteGUISkinSeed(folder, "three_custom_swapped", 2, swapped) &&
                    WriteGUISkinSeed(folder, "cut_custom_styles", 0, cut) &&
                    WriteGUISkinSeed(folder, "huge_custom_count", 0, hugeCount) &&
                    WriteGUISkinSeed(folder, "long_slot_name", 0, longName);
    return ok ? 0 : 1;
}
