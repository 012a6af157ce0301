#include "Runtime/Serialize/CommonString.h"

#include <cstring>

#include "Runtime/Utilities/RuntimeStatic.h"

// The texts one after another, each with its terminator. Stored type trees
// refer to these bytes by offset: never reorder or change them.
alignas(8) const char kCommonStringBuffer[kCommonStringBufferSize] =
    "AABB\0"
    "AnimationClip\0"
    "AnimationCurve\0"
    "AnimationState\0"
    "Array\0"
    "Base\0"
    "BitField\0"
    "bitset\0"
    "bool\0"
    "char\0"
    "ColorRGBA\0"
    "Component\0"
    "data\0"
    "deque\0"
    "double\0"
    "dynamic_array\0"
    "FastPropertyName\0"
    "first\0"
    "float\0"
    "Font\0"
    "GameObject\0"
    "Generic Mono\0"
    "GradientNEW\0"
    "GUID\0"
    "GUIStyle\0"
    "int\0"
    "list\0"
    "long long\0"
    "map\0"
    "Matrix4x4f\0"
    "MdFour\0"
    "MonoBehaviour\0"
    "MonoScript\0"
    "m_ByteSize\0"
    "m_Curve\0"
    "m_EditorClassIdentifier\0"
    "m_EditorHideFlags\0"
    "m_Enabled\0"
    "m_ExtensionPtr\0"
    "m_GameObject\0"
    "m_Index\0"
    "m_IsArray\0"
    "m_IsStatic\0"
    "m_MetaFlag\0"
    "m_Name\0"
    "m_ObjectHideFlags\0"
    "m_PrefabInternal\0"
    "m_PrefabParentObject\0"
    "m_Script\0"
    "m_StaticEditorFlags\0"
    "m_Type\0"
    "m_Version\0"
    "Object\0"
    "pair\0"
    "PPtr<Component>\0"
    "PPtr<GameObject>\0"
    "PPtr<Material>\0"
    "PPtr<MonoBehaviour>\0"
    "PPtr<MonoScript>\0"
    "PPtr<Object>\0"
    "PPtr<Prefab>\0"
    "PPtr<Sprite>\0"
    "PPtr<TextAsset>\0"
    "PPtr<Texture>\0"
    "PPtr<Texture2D>\0"
    "PPtr<Transform>\0"
    "Prefab\0"
    "Quaternionf\0"
    "Rectf\0"
    "RectInt\0"
    "RectOffset\0"
    "second\0"
    "set\0"
    "short\0"
    "size\0"
    "SInt16\0"
    "SInt32\0"
    "SInt64\0"
    "SInt8\0"
    "staticvector\0"
    "string\0"
    "TextAsset\0"
    "TextMesh\0"
    "Texture\0"
    "Texture2D\0"
    "Transform\0"
    "TypelessData\0"
    "UInt16\0"
    "UInt32\0"
    "UInt64\0"
    "UInt8\0"
    "unsigned int\0"
    "unsigned long long\0"
    "unsigned short\0"
    "vector\0"
    "Vector2f\0"
    "Vector3f\0"
    "Vector4f\0"
    "m_ScriptingClassIdentifier\0"
    "";

static_assert(sizeof(kCommonStringBuffer) == kCommonStringBufferSize, "common-string block size");

uint32_t CommonStringHash(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        // Each byte counts as a signed value, as the stored tables were made.
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
        // Clearing the top four bits after folding them in is h ^= g; short
        // texts never reach them.
        if (const uint32_t g = h & 0xF0000000u)
            h ^= g ^ (g >> 24);
    }
    return h;
}

CommonStringTable::CommonStringTable()
{
    // Count first, so that every bucket gets exactly the room it needs.
    size_t counts[kBucketCount] = {};
    for (const char* text = kCommonStringBuffer; text < kCommonStringBuffer + kCommonStringBufferSize;
         text += std::strlen(text) + 1)
        ++counts[CommonStringHash(text) % kBucketCount];
    for (int i = 0; i < kBucketCount; ++i)
    {
        m_Buckets[i] = dynamic_array<Entry>(kMemString);
        m_Buckets[i].reserve(counts[i]);
    }
    uint32_t indexed = 0;
    for (const char* text = kCommonStringBuffer; text < kCommonStringBuffer + kCommonStringBufferSize;
         text += std::strlen(text) + 1)
    {
        const uint32_t hash = CommonStringHash(text);
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, text});
        const size_t length = std::strlen(text);
        if (length < 32)
        {
            // Find looks up only texts the filter lets through, all shorter
            // than 32 bytes; the index holds those.
            m_LengthsByFirstByte[static_cast<unsigned char>(text[0])] |= 1u << length;
            uint32_t slot = IndexSlot(text, length);
            while (m_IndexSlots[slot] != 0)
                slot = (slot + 1) % kIndexSlots;
            m_IndexTexts[indexed] = text;
            m_IndexLengths[indexed] = static_cast<uint8_t>(length);
            m_IndexSlots[slot] = static_cast<uint8_t>(++indexed);
        }
    }
}

const char* CommonStringTable::Find(const char* text) const
{
    return Find(text, std::strlen(text));
}

uint32_t CommonStringTable::IndexSlot(const char* text, size_t length)
{
    // Length, first, middle and last byte: the block's texts differ in these
    // often enough that a walk is one or two slots long.
    const uint32_t key = static_cast<uint32_t>(length) << 24 |
                         static_cast<uint32_t>(static_cast<unsigned char>(text[length / 2])) << 16 |
                         static_cast<uint32_t>(static_cast<unsigned char>(text[length > 0 ? length - 1 : 0])) << 8 |
                         static_cast<unsigned char>(text[0]);
    return (key * 0x9e3779b9u) >> 24;
}

namespace
{
uint64_t LoadWord64(const char* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

uint32_t LoadWord32(const char* p)
{
    uint32_t word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

// Whether the first length bytes of a and b agree, reading no byte past
// them: names are short, and a call to memcmp costs more than the compare.
bool SameBytes(const char* a, const char* b, size_t length)
{
    if (length >= 8)
    {
        for (size_t i = 0; i + 8 <= length; i += 8)
            if (LoadWord64(a + i) != LoadWord64(b + i))
                return false;
        return LoadWord64(a + length - 8) == LoadWord64(b + length - 8);
    }
    if (length >= 4)
        return LoadWord32(a) == LoadWord32(b) && LoadWord32(a + length - 4) == LoadWord32(b + length - 4);
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
}

const char* CommonStringTable::FindIndexed(const char* text, size_t length) const
{
    for (uint32_t slot = IndexSlot(text, length);; slot = (slot + 1) % kIndexSlots)
    {
        const uint32_t index = m_IndexSlots[slot];
        if (index == 0)
            return nullptr;
        // Both texts end at length, so the comparison reads no further.
        const char* candidate = m_IndexTexts[index - 1];
        if (m_IndexLengths[index - 1] == length && SameBytes(candidate, text, length))
            return candidate;
    }
}

CommonStringTable::~CommonStringTable()
{
    for (const HeldBlock& held : m_HeldBlocks)
        FreeMemory(held.block, held.label);
}

void CommonStringTable::FreeAtCleanup(void* block, int32_t label)
{
    Mutex::AutoLock lock(m_HeldMutex);
    m_HeldBlocks.push_back(HeldBlock{block, label});
}

namespace
{
RuntimeStatic<CommonStringTable> s_CommonStringTable(kMemString, 16, "CommonStringTable", "String",
                                                     kRuntimeStaticCreateAtInitialize);
// The table for readers on any thread: published once it exists, withdrawn
// at clean-up before the run-time static destroys it (clean-ups run in
// reverse order of registration).
CommonStringTable* s_PublishedTable = nullptr;
void WithdrawTable(void*)
{
    __atomic_store_n(&s_PublishedTable, nullptr, __ATOMIC_RELEASE);
}
RuntimeInitializeAndCleanup s_WithdrawTable(nullptr, &WithdrawTable, 0);

Mutex& CreationMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}
}

CommonStringTable& GetCommonStringTable()
{
    if (CommonStringTable* table = __atomic_load_n(&s_PublishedTable, __ATOMIC_ACQUIRE))
        return *table;
    // The first use after run-time initialisation, or a use before it
    // (static initialisers, programs that do not start the engine).
    Mutex::AutoLock lock(CreationMutex());
    CommonStringTable* table = s_CommonStringTable.GetOrCreate();
    __atomic_store_n(&s_PublishedTable, table, __ATOMIC_RELEASE);
    return *table;
}

const char* FindCommonString(const CommonStringTable& table, const char* text)
{
    if (text == nullptr)
        return nullptr;
    if (IsCommonString(text))
        return text;
    return table.Find(text);
}

int32_t FindCommonStringOffset(const char* text)
{
    const char* common = FindCommonString(GetCommonStringTable(), text);
    if (common == nullptr)
        return -1;
    return static_cast<int32_t>(common - kCommonStringBuffer);
}
