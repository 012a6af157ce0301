/*
 * Interns path names as stream indices: the folded name finds its index in a map, the index finds
 * the first spelling in an array, and a new path also adds the base class's stream slot, all under
 * the main mutex.
 */
#include "Runtime/PersistentManager/PathNamePersistentManager.h"

#include "Runtime/Utilities/StringUtilities.h"

int32_t PathNamePersistentManager::InsertPathName(const char* pathName, bool create)
{
    return InsertPathName(std::string(pathName != nullptr ? pathName : ""), create);
}

int32_t PathNamePersistentManager::InsertPathName(const std::string& pathName, bool create)
{
    // One canonical form: spellings that differ only in ASCII case name one
    // file (as remaps and built-in resource paths already compare).
    std::string key(pathName);
    ToLowerASCII(key);
    TrackedMutex::AutoLock lock(MainMutex());
    std::map<std::string, int32_t>::const_iterator found = m_PathToStreamID.find(key);
    if (found != m_PathToStreamID.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the old array size, so path and stream slot must grow together: after three
    // paths the next gets 3.
    const int32_t index = int32_t(m_StreamIDToPath.size());
    m_PathToStreamID.emplace(std::move(key), index);
    m_StreamIDToPath.push_back(pathName);
    AddStreamSlot();
    return index;
}

std::string PathNamePersistentManager::PathIDToPathName(int32_t index)
{
    TrackedMutex::AutoLock lock(MainMutex());
    if (index < 0 || size_t(index) >= m_StreamIDToPath.size())
        return std::string();
    return m_StreamIDToPath[size_t(index)];
}
