// The native side of TavixEngine.AssetBundleCreateRequest, TavixEngine.AssetBundle
// and TavixEngine.SystemInfo: the loaded bundle of a bundle load, assets by
// name and type, and the device's identifier.
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/PlatformQueries.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
// The script class decides where the script layer's type test is installed;
// an engine class's ID stands for it where it is not.
AssetBundleRequestedType RequestedType(ScriptingSystemType* type)
{
    AssetBundleRequestedType requested;
    if (type == nullptr)
        return requested;
    requested.scriptingClass = ScriptingClassFromSystemType(type);
    const ClassID classID = SystemTypeToClassID(type);
    if (classID >= 0)
        requested.classID = classID;
    return requested;
}
}

// A request whose load has not finished (or failed) holds no bundle: null.
ScriptingObject* AssetBundleCreateRequest_get_assetBundle(ScriptingObject* self)
{
    AssetBundleLoadFromAsyncOperation* operation = GetNativeHandle<AssetBundleLoadFromAsyncOperation>(self);
    if (operation == nullptr)
        return nullptr;
    const InstanceID bundle = operation->GetAssetBundleInstanceID();
    if (bundle == 0)
        return nullptr;
    Object* object = InstanceIDToObject(bundle);
    if (object == nullptr)
        object = ReadObjectThroughPersistentManager(bundle);
    return GetOrCreateScriptingWrapper(object);
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObject* self)
{
    if (AssetBundleLoadFromAsyncOperation* operation = GetNativeHandle<AssetBundleLoadFromAsyncOperation>(self))
        operation->SetCompatibilityChecks(false);
}

ScriptingObject* AssetBundle_LoadAsset_Internal(ScriptingObject* self, ScriptingString* name, ScriptingSystemType* type)
{
    AssetBundle* bundle = GetNativeSelf<AssetBundle>(self);
    if (bundle == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(bundle->LoadAsset(ScriptingStringToUTF8(name), RequestedType(type)));
}

ScriptingArray* AssetBundle_LoadAssetWithSubAssets_Internal(ScriptingObject* self, ScriptingString* name,
                                                            ScriptingSystemType* type)
{
    AssetBundle* bundle = GetNativeSelf<AssetBundle>(self);
    if (bundle == nullptr)
        return nullptr;
    std::vector<Object*> assets;
    bundle->LoadAssetWithSubAssets(ScriptingStringToUTF8(name), RequestedType(type), assets);
    return CreateScriptingArrayOfWrappers(GetScriptingClassForClassID(kClassObject), assets.data(),
                                          int32_t(assets.size()));
}

ScriptingString* SystemInfo_get_deviceUniqueIdentifier()
{
    return ScriptingStringNew(GetDeviceUniqueIdentifier().c_str());
}
