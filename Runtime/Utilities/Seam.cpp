/*
 * Keeps a process-wide table of seam records and reports which of their function pointers are
 * still null. Registration stores pointers only. The report recovers the entry names from the
 * declaration text and pairs the i-th name with the i-th pointer-sized slot of the record, so the
 * order of the text must match the order in memory.
 */
#include "Runtime/Utilities/Seam.h"

#include <algorithm>
#include <cstring>

namespace
{
struct RegisteredSeam
{
    const char* name;
    const unsigned char* record;
    size_t size;
    const char* declarations;
};

// Fixed storage: seams register during static initialisation, before the
// memory manager exists.
enum { kMaxSeams = 96 };
RegisteredSeam s_Seams[kMaxSeams];
// Constant-initialised, so it is already 0 when the dynamic initialisers of other translation
// units start registering.
int s_SeamCount = 0;

bool IsIdentifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The entry names of a record's text, in declaration (and so memory) order.
std::vector<std::string> EntryNames(const char* declarations)
{
    std::vector<std::string> names;
    for (const char* at = std::strstr(declarations, "(*"); at != nullptr; at = std::strstr(at + 2, "(*"))
    {
        const char* begin = at + 2;
        while (*begin == ' ')
            ++begin;
        const char* end = begin;
        while (IsIdentifierCharacter(*end))
            ++end;
        names.emplace_back(begin, end);
    }
    return names;
}

bool IsEmptyEntry(const unsigned char* entry)
{
    for (size_t i = 0; i < sizeof(void (*)()); ++i)
    {
        if (entry[i] != 0)
            return false;
    }
    return true;
}
}

bool RegisterSeam(const char* name, const void* record, size_t size, const char* declarations)
{
    if (s_SeamCount == kMaxSeams)
        return false;
    // Nothing is copied, so name, record and declarations must outlive the table; TAVIX_SEAMS
    // passes string literals and a function-local static.
    s_Seams[s_SeamCount++] = RegisteredSeam{name, static_cast<const unsigned char*>(record), size, declarations};
    return true;
}

void CollectEmptySeamEntries(std::vector<std::string>& result)
{
    std::vector<const RegisteredSeam*> seams;
    for (int i = 0; i < s_SeamCount; ++i)
        seams.push_back(&s_Seams[i]);
    std::sort(seams.begin(), seams.end(),
              [](const RegisteredSeam* a, const RegisteredSeam* b) { return std::strcmp(a->name, b->name) < 0; });
    for (const RegisteredSeam* seam : seams)
    {
        const std::vector<std::string> names = EntryNames(seam->declarations);
        // The size test keeps every read inside the record, even if the text yields more names
        // than it has slots.
        for (size_t i = 0; i < names.size() && (i + 1) * sizeof(void (*)()) <= seam->size; ++i)
        {
            if (IsEmptyEntry(seam->record + i * sizeof(void (*)())))
                result.push_back(std::string(seam->name) + "." + names[i]);
        }
    }
}
