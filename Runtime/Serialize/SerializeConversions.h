#pragma once
// The two tables that extend the versioned read's field lookup:
// - field renames: {enclosing type name, new field name} -> old field names;
//   created at runtime initialisation (with the engine's own renames) and
//   released at runtime clean-up;
// - conversions: {stored type name, requested type name} -> a function that
//   reads the stored value and writes it as the requested type; filled when
//   the persistent manager is created (RegisterBasicTypeConversions) and
//   emptied when it is destroyed.
// Both are written only at start-up and shutdown (main thread) and read
// without locks while objects load.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

class VersionedRead;

// Reads the open stored field and writes the destination as the requested
// type; false when it could not.
typedef bool ConversionFunction(void* destination, VersionedRead& transfer);

struct FieldRenameKeyLess
{
    using is_transparent = void;
    template<class A, class B>
    bool operator()(const A& lhs, const B& rhs) const
    {
        int c = std::string_view(lhs.first).compare(std::string_view(rhs.first));
        if (c != 0)
            return c < 0;
        return std::string_view(lhs.second).compare(std::string_view(rhs.second)) < 0;
    }
};

// {enclosing type, new name} -> old names. A per-read table has this form
// too and is consulted before the global one.
typedef std::map<std::pair<std::string, std::string>, std::set<std::string, std::less<>>, FieldRenameKeyLess> FieldRenameTable;

void RegisterFieldRename(const char* typeName, const char* oldName, const char* newName);
// The old names registered for {type, new name}; null when none.
const std::set<std::string, std::less<>>* FindFieldRenames(const FieldRenameTable* table, const char* typeName, const char* newName);
const FieldRenameTable* GetFieldRenameTable();
// Creates the global table with the engine's renames (runtime
// initialisation; also done on first registration) and releases it.
void InitializeFieldRenames();
void CleanupFieldRenames();

void RegisterConversion(const char* storedType, const char* requestedType, ConversionFunction* function);
ConversionFunction* GetConversion(const char* storedType, const char* requestedType);
void ClearConversions();
// float->double, double->float, int->float, then every pair of the integer
// and bool types (75 entries).
void RegisterBasicTypeConversions();
size_t GetConversionCount();
