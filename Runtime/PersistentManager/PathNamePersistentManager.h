#pragma once
// PathNamePersistentManager: the persistent manager that names serialized
// files by path name. Indices are handed out in insertion order and stay
// valid for the manager's life; path names are never forgotten. Path names
// are compared in one canonical form (ASCII letters folded to lower case),
// so "Library/x" and "library/x" share one index; the index keeps the
// spelling it was first inserted with.
//
// Threads: the path tables belong to the main mutex (PersistentManager.h).

#include <map>
#include <string>
#include <vector>

#include "Runtime/PersistentManager/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager() = default;
    ~PathNamePersistentManager() override = default;

    int32_t InsertPathName(const char* pathName, bool create) override;
    int32_t InsertPathName(const std::string& pathName, bool create) override;
    // "" for an index that was never handed out.
    std::string PathIDToPathName(int32_t index) override;

private:
    // Keyed by the canonical (lower-case) path name.
    std::map<std::string, int32_t> m_PathToStreamID;
    std::vector<std::string> m_StreamIDToPath;
};
