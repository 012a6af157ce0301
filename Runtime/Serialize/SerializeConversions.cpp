/*
 * Keeps two process-wide tables that let a versioned read cope with changed code: the old names of
 * a renamed field, and functions that turn a stored basic type into the requested one. The rename
 * table is built by the runtime initialisation callback or by the first registration, whichever
 * comes first, and released at clean-up. The conversion table is allocated on first registration,
 * and clearing it keeps the allocation. Nothing here locks, so registration and clean-up must not
 * overlap lookups.
 */
#include "Runtime/Serialize/SerializeConversions.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
FieldRenameTable* s_FieldRenames = nullptr;

typedef std::map<std::pair<std::string, std::string>, ConversionFunction*, FieldRenameKeyLess> ConversionTable;
ConversionTable* s_Conversions = nullptr;

ConversionTable& GetConversionTable()
{
    if (s_Conversions == nullptr)
        s_Conversions = TAVIX_NEW(ConversionTable, kMemSerialization)();
    return *s_Conversions;
}

// Renames registered by the engine's classes (enclosing type, old, new).
const char* const kEngineFieldRenames[][3] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
    {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
    {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"CharacterInfo", "width", "advance"},
};

void InitializeFieldRenamesCallback(void*) { InitializeFieldRenames(); }
void CleanupFieldRenamesCallback(void*) { CleanupFieldRenames(); }
RuntimeInitializeAndCleanup s_FieldRenameInit(InitializeFieldRenamesCallback, CleanupFieldRenamesCallback, 0);

// Basic conversions: the stored value at the open field's position, with
// the stored width and signedness, converted as C++ converts numbers.
template<class Stored, class Requested>
bool ConvertBasic(void* destination, VersionedRead& transfer)
{
    // A stored bool is its byte value.
    typedef std::conditional_t<std::is_same_v<Stored, bool>, uint8_t, Stored> StoredValue;
    // Read as a byte, a stored bool of 2 stays 2 when an int is requested; loading it into a real
    // bool would be undefined.
    StoredValue value;
    transfer.ReadStoredValue(value);
    // Compared with zero rather than narrowed: a stored UInt16 of 256 gives true although its low
    // byte is zero.
    if constexpr (std::is_same_v<Requested, bool>)
        *static_cast<bool*>(destination) = value != 0;
    else if constexpr (std::is_same_v<Stored, double> && std::is_same_v<Requested, float>)
    {
        // Out of float's range gives infinity, as IEEE conversion does.
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
            *static_cast<float*>(destination) = std::copysign(INFINITY, static_cast<float>(value > 0 ? 1 : -1));
        else
            *static_cast<float*>(destination) = static_cast<float>(value);
    }
    else
        *static_cast<Requested*>(destination) = static_cast<Requested>(value);
    // Narrowing between integers keeps the low bits and still counts as success: a stored int of
    // 300 requested as UInt8 gives 44, and -1 requested as UInt16 gives 65535.
    return true;
}

// Stored decides how many bytes are read, so it must be the C++ type that storedName stands for;
// the pair is not checked.
template<class Stored>
void RegisterIntegerTargets(const char* storedName)
{
    RegisterConversion(storedName, "UInt64", &ConvertBasic<Stored, uint64_t>);
    RegisterConversion(storedName, "SInt64", &ConvertBasic<Stored, int64_t>);
    RegisterConversion(storedName, "int", &ConvertBasic<Stored, int32_t>);
    RegisterConversion(storedName, "unsigned int", &ConvertBasic<Stored, uint32_t>);
    RegisterConversion(storedName, "UInt16", &ConvertBasic<Stored, uint16_t>);
    RegisterConversion(storedName, "SInt16", &ConvertBasic<Stored, int16_t>);
    RegisterConversion(storedName, "UInt8", &ConvertBasic<Stored, uint8_t>);
    RegisterConversion(storedName, "SInt8", &ConvertBasic<Stored, int8_t>);
    RegisterConversion(storedName, "bool", &ConvertBasic<Stored, bool>);
}
}

void InitializeFieldRenames()
{
    // A registration may have built the table before the callback runs; building it again would
    // lose those entries.
    if (s_FieldRenames != nullptr)
        return;
    s_FieldRenames = TAVIX_NEW(FieldRenameTable, kMemSerialization)();
    // The source rows are {type, old, new}, but the key is {type, new}: the Camera row becomes
    // {Camera, orthographic} holding "is ortho graphic". A field renamed more than once collects
    // all its old names in one set.
    for (const auto& rename : kEngineFieldRenames)
        (*s_FieldRenames)[{rename[0], rename[2]}].insert(rename[1]);
}

void CleanupFieldRenames()
{
    TAVIX_DELETE(s_FieldRenames, kMemSerialization);
    // Null lets a later initialisation build a fresh table.
    s_FieldRenames = nullptr;
}

void RegisterFieldRename(const char* typeName, const char* oldName, const char* newName)
{
    // Makes registration independent of start-up order, with the engine's own renames already in
    // place.
    InitializeFieldRenames();
    (*s_FieldRenames)[{typeName, newName}].insert(oldName);
}

const std::set<std::string, std::less<>>* FindFieldRenames(const FieldRenameTable* table, const char* typeName, const char* newName)
{
    // Only typeName may be null here; newName is turned into a view unchecked.
    if (table == nullptr || table->empty() || typeName == nullptr)
        return nullptr;
    // The transparent key order accepts views, so a lookup builds no strings. The returned set
    // lives inside the table and is valid until the table is released.
    auto it = table->find(std::pair<std::string_view, std::string_view>(typeName, newName));
    return it == table->end() ? nullptr : &it->second;
}

const FieldRenameTable* GetFieldRenameTable()
{
    return s_FieldRenames;
}

void RegisterConversion(const char* storedType, const char* requestedType, ConversionFunction* function)
{
    // Registering the same pair again replaces the earlier function.
    GetConversionTable()[{storedType, requestedType}] = function;
}

ConversionFunction* GetConversion(const char* storedType, const char* requestedType)
{
    // A lookup does not create the table, unlike a registration.
    if (s_Conversions == nullptr || s_Conversions->empty())
        return nullptr;
    auto it = s_Conversions->find(std::pair<std::string_view, std::string_view>(storedType, requestedType));
    return it == s_Conversions->end() ? nullptr : it->second;
}

void ClearConversions()
{
    if (s_Conversions != nullptr)
        s_Conversions->clear();
}

size_t GetConversionCount()
{
    return s_Conversions == nullptr ? 0 : s_Conversions->size();
}

void RegisterBasicTypeConversions()
{
    // Pairs that are not listed, such as float to int, have no entry, and GetConversion returns
    // null for them.
    RegisterConversion("float", "double", &ConvertBasic<float, double>);
    RegisterConversion("double", "float", &ConvertBasic<double, float>);
    RegisterConversion("int", "float", &ConvertBasic<int32_t, float>);
    RegisterIntegerTargets<uint64_t>("UInt64");
    RegisterIntegerTargets<int32_t>("int");
    RegisterIntegerTargets<uint32_t>("unsigned int");
    RegisterIntegerTargets<uint16_t>("UInt16");
    RegisterIntegerTargets<int16_t>("SInt16");
    RegisterIntegerTargets<uint8_t>("UInt8");
    RegisterIntegerTargets<int8_t>("SInt8");
    RegisterIntegerTargets<bool>("bool");
}
