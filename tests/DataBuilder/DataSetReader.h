#pragma once
// Reads built files back the way the engine will: every file opened through
// the serialized-file reader, one live object produced per entry (class from
// the file's table) and filled by the reader, with file-form references
// resolved to those objects (same file and external references alike).

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializedFile.h"

class DataSetReader
{
public:
    // name -> bytes. Every file must open; object reads follow.
    explicit DataSetReader(const std::map<std::string, std::vector<uint8_t>>& files);
    ~DataSetReader();
    DataSetReader(const DataSetReader&) = delete;
    DataSetReader& operator=(const DataSetReader&) = delete;

    bool AllOpened() const { return m_AllOpened; }
    SerializedFile* GetFile(const std::string& name) const;
    // The object read from (file, local identifier), or null.
    Object* Find(const std::string& name, int64_t localIdentifier) const;
    template<class T> T* Find(const std::string& name, int64_t localIdentifier) const
    {
        return dynamic_object_cast<T>(Find(name, localIdentifier));
    }
    // Reads every object of the class (or derived from it) once more. The
    // player loads a referenced object on demand, so a script object that
    // references a script object stored after it gets that one's instance;
    // this reader does not: a second read of the script objects gives them.
    void ReadAgain(ClassID classID);

    // Where an object read here came from; false for others.
    bool Locate(const Object* object, std::string& name, int64_t& localIdentifier) const;

private:
    friend class DataSetLoader;
    struct File
    {
        SerializedFile* file = nullptr;
        std::map<int64_t, Object*> objects;
    };
    Object* Resolve(const std::string& fromFile, int32_t fileID, int64_t pathID) const;

    std::map<std::string, File> m_Files;
    std::vector<Object*> m_Objects;
    bool m_AllOpened = true;
};
