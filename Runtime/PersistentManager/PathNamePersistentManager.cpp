#include "Runtime/PersistentManager/PathNamePersistentManager.h"

int32_t PathNamePersistentManager::InsertPathName(const char* pathName, bool create)
{
    return InsertPathName(std::string(pathName != nullptr ? pathName : ""), create);
}

int32_t PathNamePersistentManager::InsertPathName(const std::string& pathName, bool create)
{
    TrackedMutex::AutoLock lock(MainMutex());
    std::map<std::string, int32_t>::const_iterator found = m_PathToStreamID.find(pathName);
    if (found != m_PathToStreamID.end())
        return found->second;
    if (!create)
        return -1;
    const int32_t index = int32_t(m_StreamIDToPath.size());
    m_PathToStreamID.emplace(pathName, index);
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
