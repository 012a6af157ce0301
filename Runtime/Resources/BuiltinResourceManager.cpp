/*
 * Maps a (class ID, name) pair to an object in the built-in resources file through a static table
 * of rows. InitializeResources copies the rows, reserves an instance ID for each through the
 * persistent object loader and sorts them; FindInstanceID then bisects that order. GetResource
 * turns the ID into an object and checks its class, while DestroyResources touches only objects
 * that are already live. The sort and the search both go through ResourceLess, so the two always
 * agree on the order.
 */
#include "Runtime/Resources/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentObjectLoader.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/StringUtilities.h"

const char* const kBuiltinResourcesPath = "Library/tavix default resources";
const char* const kBuiltinExtraResourcesPath = "Resources/tavix_builtin_extra";

namespace
{
RuntimeStatic<BuiltinResourceManager> s_BuiltinResourceManager(kMemResource, 16, "BuiltinResourceManager", "",
                                                               kRuntimeStaticCreateAtInitialize);

// The name is a string literal with static lifetime, so the table built from these rows copies the
// pointer and never owns the text.
struct Row
{
    int64_t localIdentifier;
    const char* name;
    ClassID classID;
};

// Registration order; the table is sorted after it is filled.
const Row kRows[] = {
    {17, "Internal-ErrorShader.shader", kClassShader},
    {62, "Camera-DepthNormalTexture.shader", kClassShader},
    {64, "Internal-PrePassCollectShadows.shader", kClassShader},
    {65, "Internal-CombineDepthNormals.shader", kClassShader},
    {66, "Internal-BlitCopy.shader", kClassShader},
    {68, "Internal-Clear.shader", kClassShader},
    {69, "Internal-Colored.shader", kClassShader},
    {102, "Internal-Flare.shader", kClassShader},
    {105, "Internal-Halo.shader", kClassShader},
    {10001, "Soft.psd", kClassTexture2D},
    {9000, "Internal-GUITextureClip.shader", kClassShader},
    {9001, "Internal-GUITextureClipText.shader", kClassShader},
    {9002, "Internal-GUITexture.shader", kClassShader},
    {9003, "Internal-GUITextureBlit.shader", kClassShader},
    {10100, "Arial.ttf", kClassMaterial},
    {10101, "Font.shader", kClassShader},
    {10102, "Arial.ttf", kClassFont},
    {10103, "Arial.ttf", kClassTexture2D},
    {10202, "Cube.fbx", kClassMesh},
    {10206, "New-Cylinder.fbx", kClassMesh},
    {10207, "New-Sphere.fbx", kClassMesh},
    {10208, "New-Capsule.fbx", kClassMesh},
    {10209, "New-Plane.fbx", kClassMesh},
    {10210, "Quad.fbx", kClassMesh},
    {10211, "icosphere.fbx", kClassMesh},
    {10212, "icosahedron.fbx", kClassMesh},
    {10213, "pyramid.fbx", kClassMesh},
    {10200, "Sphere.fbx", kClassMesh},
    {10203, "Cylinder.fbx", kClassMesh},
    {10204, "Plane.fbx", kClassMesh},
    {10205, "Capsule.fbx", kClassMesh},
    {10401, "EscToExit_back.png", kClassTexture2D},
    {10402, "EscToExit_text.png", kClassTexture2D},
    {10411, "WarningSign.psd", kClassTexture2D},
    {10753, "Sprites-Default.shader", kClassShader},
    {10754, "Sprites-Default.mat", kClassMaterial},
    {11000, "GameSkin/GameSkin.guiskin", kClassMonoBehaviour},
    {11001, "GameSkin/box.png", kClassTexture2D},
    {11002, "GameSkin/button active.png", kClassTexture2D},
    {11003, "GameSkin/button hover.png", kClassTexture2D},
    {11004, "GameSkin/button on hover.png", kClassTexture2D},
    {11005, "GameSkin/button on.png", kClassTexture2D},
    {11006, "GameSkin/button.png", kClassTexture2D},
    {11007, "GameSkin/horizontal scrollbar thumb.png", kClassTexture2D},
    {11008, "GameSkin/horizontal scrollbar.png", kClassTexture2D},
    {11009, "GameSkin/horizontalslider.png", kClassTexture2D},
    {11010, "GameSkin/slider thumb active.png", kClassTexture2D},
    {11011, "GameSkin/slider thumb.png", kClassTexture2D},
    {11012, "GameSkin/slidert humb hover.png", kClassTexture2D},
    {11013, "GameSkin/toggle active.png", kClassTexture2D},
    {11014, "GameSkin/toggle hover.png", kClassTexture2D},
    {11015, "GameSkin/toggle on hover.png", kClassTexture2D},
    {11016, "GameSkin/toggle on.png", kClassTexture2D},
    {11017, "GameSkin/toggle on active.png", kClassTexture2D},
    {11018, "GameSkin/toggle.png", kClassTexture2D},
    {11019, "GameSkin/vertical scrollbar thumb.png", kClassTexture2D},
    {11020, "GameSkin/vertical scrollbar.png", kClassTexture2D},
    {11021, "GameSkin/verticalslider.png", kClassTexture2D},
    {11022, "GameSkin/window on.png", kClassTexture2D},
    {11023, "GameSkin/window.png", kClassTexture2D},
    {11024, "GameSkin/textfield.png", kClassTexture2D},
    {11025, "GameSkin/textfield on.png", kClassTexture2D},
    {11026, "GameSkin/textfield hover.png", kClassTexture2D},
    {11998, "DeveloperConsole", kClassMonoScript},
    {11999, "UserAuthorizationDialog", kClassMonoScript},
    {12001, "GUISkin", kClassMonoScript},
};

// Names looked up before the table is filled (they fail, with the message).
const char* const kEarlyNames[] = {
    "Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
    "UI/UI-Default.shader", "UI/UI-DefaultFont.shader", "Normal-Diffuse.shader",
};

// Sort order of the table: name (bytewise), then class ID.
bool ResourceLess(const BuiltinResourceManager::Resource& a, const char* name, ClassID classID)
{
    // strcmp orders by byte value, so "New-Sphere.fbx" comes before "icosphere.fbx" (N is 78, i is
    // 105). The class ID decides only between equal names, such as the three "Arial.ttf" rows.
    const int compare = std::strcmp(a.name, name);
    return compare != 0 ? compare < 0 : a.classID < classID;
}

// Exact, case-sensitive match by linear scan. GetResource asks this only while the table has not
// been filled.
bool IsEarlyName(const char* name)
{
    for (const char* early : kEarlyNames)
    {
        if (std::strcmp(early, name) == 0)
            return true;
    }
    return false;
}
}

std::string CanonicalResourcePathName(const std::string& pathName)
{
    // Works on a copy, so the caller's string keeps its spelling.
    std::string canonical(pathName);
    ToLowerASCII(canonical);
    return canonical;
}

void BuiltinResourceManager::InitializeResources()
{
    m_ResourcePath = kBuiltinResourcesPath;
    // From here on GetResource looks up every name, so a miss logs an error instead of giving null
    // silently. DestroyResources leaves the flag set.
    m_AllowAll = true;
    // Starting from an empty table keeps a repeated call from doubling the rows.
    m_Resources.clear();
    m_Resources.reserve(sizeof(kRows) / sizeof(kRows[0]));
    const std::string pathName = CanonicalResourcePathName(m_ResourcePath);
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    // The rows are still added without a loader, each with kInstanceIDNone, so later requests end
    // in GetResource's error rather than here.
    if (loader == nullptr)
        ErrorString("Built-in resources need the persistent manager; every request will fail.");
    for (const Row& row : kRows)
    {
        // The pair of file path and local identifier names the object: "Cube.fbx" is asked for as
        // 10202 in "library/tavix default resources". Only an ID comes back, and the object is
        // loaded later by GetResource.
        const InstanceID instanceID =
            loader != nullptr ? loader->LookupInstanceID(pathName.c_str(), row.localIdentifier) : kInstanceIDNone;
        m_Resources.push_back(Resource{row.name, row.classID, row.localIdentifier, instanceID});
    }
    // The rows above are not in name order, and the bisection in FindInstanceID is valid only on a
    // sorted table.
    std::sort(m_Resources.begin(), m_Resources.end(), [](const Resource& a, const Resource& b) {
        return ResourceLess(a, b.name, b.classID);
    });
}

InstanceID BuiltinResourceManager::FindInstanceID(ClassID classID, const char* name) const
{
    if (name == nullptr)
        return kInstanceIDNone;
    // The search key is the pair (name, class ID): the class ID travels as the value and the name
    // in the capture.
    auto it = std::lower_bound(m_Resources.begin(), m_Resources.end(), classID,
                               [name](const Resource& resource, ClassID id) { return ResourceLess(resource, name, id); });
    // lower_bound gives the first row that is not less than the key, which may be a different one.
    // Asking for "Arial.ttf" as a mesh lands on a neighbouring row or the end, so both parts of
    // the key are compared again.
    if (it == m_Resources.end() || it->classID != classID || std::strcmp(it->name, name) != 0)
        return kInstanceIDNone;
    // This can still be kInstanceIDNone if the table was filled without a loader.
    return it->cachedInstanceID;
}

Object* BuiltinResourceManager::GetResource(ClassID classID, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Before the table is filled, a name outside kEarlyNames returns quietly; a listed one goes
    // on, misses in the empty table and logs the error.
    if (!m_AllowAll && !IsEarlyName(name))
        return nullptr;
    Object* object = InstanceIDToObject(FindInstanceID(classID, name));
    // An object of a derived class is accepted too. The typed GetResource template casts with
    // static_cast and relies on this check.
    if (object != nullptr && IsDerivedFrom(object->GetClassID(), classID))
        return object;
    ErrorString(FormatString("The resource %s could not be loaded from the resource file!", name));
    return nullptr;
}

void BuiltinResourceManager::DestroyResources()
{
    for (const Resource& resource : m_Resources)
    {
        // FindLiveObject is used so that shutdown does not load a resource merely to destroy it.
        Object* object = resource.cachedInstanceID != kInstanceIDNone ? FindLiveObject(resource.cachedInstanceID) : nullptr;
        if (object != nullptr)
            Object::DestroySingleObject(object);
    }
    // With the rows gone, each lookup misses until InitializeResources runs again.
    m_Resources.clear();
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return *s_BuiltinResourceManager.GetOrCreate();
}
