// The game-services store's text (outside input: a file under the user's
// documents folder): any bytes through the reader; what it accepts must
// write out and read back equal, and write out the same text again.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Platform/GameKit/GameKitStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (InitializeMemory(), true);
    (void)s_Ready;
    GameKitStore store;
    std::string error;
    if (!ParseGameKitStore(reinterpret_cast<const char*>(data), size, store, error))
    {
        if (error.empty())
            abort();
        return 0;
    }
    for (const GameKitStoredPlayer& player : store.players)
        if (!IsGameKitStoreFileName(player.photo))
            abort();
    for (const GameKitStoredDescription& description : store.descriptions)
        if (!IsGameKitStoreFileName(description.image))
            abort();
    const std::string text = FormatGameKitStore(store);
    GameKitStore again;
    if (!ParseGameKitStore(text.data(), text.size(), again, error) || !(again == store) ||
        FormatGameKitStore(again) != text)
        abort();
    return 0;
}
