#pragma once
// BuiltinResourceManager: the fixed table of the engine's own assets in the
// built-in resources file (default shaders, meshes, the default font and GUI
// skin), asked for by (class ID, exact name).
//
// InitializeResources (graphics start-up) reserves an instance ID for every
// row without loading anything; GetResource loads a row's object on its
// first request; DestroyResources (graphics shutdown) destroys what was
// loaded and empties the table. Name and class ID together are unique: one
// name may stand for several classes ("Arial.ttf" is a material, a font
// and a texture), and a row is found only with its own class ID.
//
// Path names: the file's name is asked of the persistent manager in its
// canonical form, lower case ("library/tavix default resources"), whatever
// spelling a caller uses, so the file never gets two serialized file
// indices (and its objects never two instance IDs).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

// As written in the table; lower-cased for every lookup.
extern const char* const kBuiltinResourcesPath; // "Library/tavix default resources"
extern const char* const kBuiltinExtraResourcesPath; // "Resources/tavix_builtin_extra"

// The canonical path name of a built-in resource file: ASCII A-Z lower-cased.
std::string CanonicalResourcePathName(const std::string& pathName);

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        ClassID classID;
        int64_t localIdentifier;
        InstanceID cachedInstanceID;
    };

    BuiltinResourceManager() = default;

    // Fills the table (reserving an instance ID per row) and sorts it by
    // (name, class ID). Needs the persistent manager.
    void InitializeResources();
    // The row's instance ID, 0 when (class ID, name) is not in the table.
    InstanceID FindInstanceID(ClassID classID, const char* name) const;
    // The row's object, loaded on first use; null with the error "The
    // resource <name> could not be loaded from the resource file!" when the
    // row is missing, cannot be read or holds an object of another class.
    // Before the table is filled only a few names are looked up (and fail
    // with the message); any other name gives null silently.
    Object* GetResource(ClassID classID, const char* name);
    template<class T> T* GetResource(const char* name)
    {
        return static_cast<T*>(GetResource(T::GetClassIDStatic(), name));
    }
    // Destroys the loaded rows' objects and empties the table.
    void DestroyResources();

    const std::string& GetResourcePath() const { return m_ResourcePath; }
    const std::vector<Resource>& GetResources() const { return m_Resources; }
    bool IsInitialized() const { return m_AllowAll; }

private:
    std::vector<Resource> m_Resources;
    std::string m_ResourcePath;
    bool m_AllowAll = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();
