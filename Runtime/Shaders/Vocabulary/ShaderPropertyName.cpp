/*
 * Gives each distinct shader property text one integer ID and finds the text again from the ID. A
 * ShaderPropertyName built before start-up is queued with the address of its ID;
 * InitializeShaderPropertyNames creates the table and interns the queue, and later names are
 * interned at once. Type bits in the ID tell built-in vectors, matrices and textures from ordinary
 * names, whose ID is their position in the list. Clean-up drops the table but keeps the queue, so
 * the same variables are filled again at the next start-up.
 */
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const char kNotInitializedName[] = "<noninit>";

char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(TAVIX_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Names interned before start-up. Plain zero-initialised storage: static
// initialisers of other files may queue before any constructor of this one
// has run. The first block holds 392 entries, enough for the engine's own
// static names; past that the queue grows instead of running over.
struct QueuedName
{
    // Written at each start-up and clean-up, so the variable must stay at this address for as long
    // as either can run.
    int32_t* id;
    char* text;
};
struct PreStartQueue
{
    QueuedName* entries;
    uint32_t count;
    uint32_t capacity;
};
constexpr uint32_t kPreStartQueueFirstCapacity = 392;
PreStartQueue s_Queue;

void Enqueue(int32_t* id, const char* text)
{
    if (s_Queue.count == s_Queue.capacity)
    {
        // Capacity runs 392, 784, 1568 and so on. Entries are plain pointers, so moving them
        // bytewise is enough.
        const uint32_t capacity = s_Queue.capacity == 0 ? kPreStartQueueFirstCapacity : s_Queue.capacity * 2;
        s_Queue.entries = static_cast<QueuedName*>(TAVIX_REALLOC(kMemShader, s_Queue.entries, capacity * sizeof(QueuedName)));
        s_Queue.capacity = capacity;
    }
    // The text is copied because the caller's string need not live until start-up.
    s_Queue.entries[s_Queue.count++] = QueuedName{id, CopyText(text)};
}

struct TextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct NameEntry
{
    int32_t id;
    uint32_t hash;
};

// The interning table: text -> ID (every interned name, built-ins included)
// and the texts of the ordinary names by index. The map owns the copied texts.
struct NameTable
{
    std::map<const char*, NameEntry, TextLess, StlAllocator<std::pair<const char* const, NameEntry>, kMemShader>> map;
    std::vector<const char*, StlAllocator<const char*, kMemShader>> list;
};
NameTable* s_Table;

int32_t Intern(const char* text)
{
    const auto found = s_Table->map.find(text);
    if (found != s_Table->map.end())
        return found->second.id;

    // The built-in tables are asked first, so a built-in name never takes a list position.
    // Built-in vector 5 becomes 5 | kBuiltinVectorMask, while the first ordinary name gets 0 and
    // the second 1.
    int32_t builtinIndex = 0;
    int32_t id;
    if (FindBuiltinVector(text, &builtinIndex))
        id = builtinIndex | ShaderPropertyName::kBuiltinVectorMask;
    else if (FindBuiltinMatrix(text, &builtinIndex))
        id = builtinIndex | ShaderPropertyName::kBuiltinMatrixMask;
    else if (FindBuiltinTexture(text, &builtinIndex))
        id = builtinIndex | ShaderPropertyName::kBuiltinTextureMask;
    else
        id = static_cast<int32_t>(s_Table->list.size());

    char* copy = CopyText(text);
    // The ID was taken from the list's size before this push, which is what makes it the index of
    // the text. Built-ins go into the map only.
    if ((id & ShaderPropertyName::kBuiltinTypeMask) == 0)
        s_Table->list.push_back(copy);
    s_Table->map.emplace(copy, NameEntry{id, ComputeShaderPropertyNameHash(copy)});
    return id;
}

void InitializeCallback(void*) { InitializeShaderPropertyNames(); }
void CleanupCallback(void*) { CleanupShaderPropertyNames(); }
// Before the shader-language module (-2) and the global pass context (-1).
RuntimeInitializeAndCleanup s_PropertyNamesInit(InitializeCallback, CleanupCallback, -3);
}

void ShaderPropertyName::Init(const char* text)
{
    if (text == nullptr)
        return;
    // Until the queue is worked off, the variable keeps the value it had.
    if (s_Table == nullptr)
    {
        Enqueue(&index, text);
        return;
    }
    index = Intern(text);
}

const char* ShaderPropertyName::GetName(int32_t id)
{
    if (id == kNotInitialized)
        return kNotInitializedName;
    const int32_t builtinIndex = id & kBuiltinIndexMask;
    const char* name = "";
    switch (id & kBuiltinTypeMask)
    {
        case 0:
            // The unsigned comparison also turns away negative values. An ordinary ID that is past
            // the list, or asked for without a table, ends up as "<noninit>"; built-in names need
            // no table.
            if (s_Table != nullptr && static_cast<size_t>(id) < s_Table->list.size())
                name = s_Table->list[id];
            break;
        case kBuiltinVectorMask: name = GetBuiltinVectorName(builtinIndex); break;
        case kBuiltinMatrixMask: name = GetBuiltinMatrixName(builtinIndex); break;
        default: name = GetBuiltinTextureName(builtinIndex); break;
    }
    return *name != '\0' ? name : kNotInitializedName;
}

uint32_t ComputeShaderPropertyNameHash(const char* text)
{
    // Keeps the low 28 bits: 0x9ABCDEF1 becomes 0x0ABCDEF1. FindShaderPropertyNameByHash compares
    // against this form, so an unmasked checksum with high bits set finds nothing.
    return ComputeCrc32(text, std::strlen(text)) & 0x0FFFFFFFu;
}

int32_t FindShaderPropertyNameByHash(uint32_t hash)
{
    if (s_Table == nullptr)
        return ShaderPropertyName::kNotInitialized;
    int32_t id = ShaderPropertyName::kNotInitialized;
    // A linear scan of all names without an early exit: if two texts share a hash, the one later
    // in strcmp order wins.
    for (const auto& entry : s_Table->map)
        if (entry.second.hash == hash)
            id = entry.second.id;
    return id;
}

int32_t InternShaderPropertyName(const char* text)
{
    if (text == nullptr)
        return ShaderPropertyName::kNotInitialized;
    // Unlike Init, there is no variable to fill in later, so the name cannot be queued and the
    // call fails with an error.
    if (s_Table == nullptr)
    {
        ErrorString(FormatString("Shader property name \"%s\" used before the engine started", text));
        return ShaderPropertyName::kNotInitialized;
    }
    return Intern(text);
}

int32_t PropertyToID(const char* utf8Name)
{
    if (utf8Name == nullptr)
        return ShaderPropertyName::kNotInitialized;
    if (s_Table == nullptr)
    {
        ErrorString(FormatString("Shader.PropertyToID(\"%s\") called before the engine started", utf8Name));
        return ShaderPropertyName::kNotInitialized;
    }
    return Intern(utf8Name);
}

void InitializeShaderPropertyNames()
{
    if (s_Table != nullptr)
        return;
    // Must be set before the loop, since Intern works on s_Table. Queued duplicates receive the
    // same ID.
    s_Table = TAVIX_NEW(NameTable, kMemShader)();
    for (uint32_t i = 0; i < s_Queue.count; ++i)
        *s_Queue.entries[i].id = Intern(s_Queue.entries[i].text);
}

// Only queued variables are reset. IDs obtained after start-up must not be carried into the next
// one, where list positions are handed out afresh.
void CleanupShaderPropertyNames()
{
    if (s_Table == nullptr)
        return;
    // The list holds the same pointers as the map, so freeing through the map alone releases each
    // copy once.
    for (const auto& entry : s_Table->map)
        TAVIX_FREE(kMemShader, const_cast<char*>(entry.first));
    TAVIX_DELETE(s_Table, kMemShader);
    s_Table = nullptr;
    // The queued variables keep their place for the next start-up.
    for (uint32_t i = 0; i < s_Queue.count; ++i)
        *s_Queue.entries[i].id = ShaderPropertyName::kNotInitialized;
}

bool AreShaderPropertyNamesInitialized() { return s_Table != nullptr; }

// Counts ordinary names only; interned built-ins are left out.
int32_t GetShaderPropertyNameCount() { return s_Table != nullptr ? static_cast<int32_t>(s_Table->list.size()) : 0; }
