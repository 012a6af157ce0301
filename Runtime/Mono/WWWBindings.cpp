// The native side of TavixEngine.WWW: the managed download holds one
// reference of its native download in its handle from InitWWW to DestroyWWW.
#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/FinalizerReleases.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/WebRequest/WWW.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
const char kDisposedMessage[] = "WWW class has already been disposed.";

void ReleaseDownload(void* download)
{
    static_cast<WWW*>(download)->Release();
}

void CancelAndReleaseDownload(void* download)
{
    static_cast<WWW*>(download)->Cancel();
    static_cast<WWW*>(download)->Release();
}

ScriptingClass* ByteClass()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonScriptingClasses().byteType : nullptr;
}
}

// Headers come as alternating names and values; a trailing name without its
// value is dropped. They pass as given: the transport refuses what it cannot
// send and sets the engine's version header itself.
void WWW_InitWWW(ScriptingObject* self, ScriptingString* url, ScriptingArray* postData, ScriptingArray* iHeaders)
{
    if (self == nullptr)
        return;
    WWW::Headers headers;
    const int32_t count = ScriptingArrayLength(iHeaders);
    for (int32_t i = 0; i + 1 < count; i += 2)
        headers[ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(iHeaders, i)))] =
            ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(ScriptingArrayGetObjectElement(iHeaders, i + 1)));
    // Null post data is a request without a body (-1), unlike an empty one (0).
    const void* data = nullptr;
    int32_t length = -1;
    if (postData != nullptr)
    {
        length = ScriptingArrayLength(postData);
        data = length > 0 ? ScriptingArrayElementAddress(postData, 0, 1) : nullptr;
    }
    WWW* download = WWW::Create(ScriptingStringToUTF8(url).c_str(), data, length, headers, false, 0, 0, 0);
    // A second initialisation of the same object must not lose the first one.
    ReleaseOnMainThread(&CancelAndReleaseDownload, GetNativeHandle<WWW>(self));
    ScriptingObjectSetNativeHandle(self, download);
}

// Dispose cancels; the finaliser (finaliser thread) only lets go, and the
// release then happens on the main thread.
void WWW_DestroyWWW(ScriptingObject* self, ScriptingBool cancel)
{
    WWW* download = GetNativeHandle<WWW>(self);
    if (download == nullptr)
        return;
    ScriptingObjectSetNativeHandle(self, nullptr);
    ReleaseOnMainThread(cancel ? &CancelAndReleaseDownload : &ReleaseDownload, download);
}

ScriptingArray* WWW_get_bytes(ScriptingObject* self)
{
    WWW* download = GetNativeHandleOrRaise<WWW>(self, kDisposedMessage);
    if (download == nullptr)
        return nullptr;
    if (download->GetType() == 2)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    if (download->GetSecurityPolicy() != 1)
    {
        RaiseSecurityException("No valid crossdomain policy available to allow access");
        return nullptr;
    }
    ScriptingClass* byteClass = ByteClass();
    if (download->GetError().empty() && !download->IsDone())
        return ScriptingArrayNew(byteClass, 1, 0);
    const uint8_t* data = download->GetData();
    const uint64_t size = data != nullptr ? download->GetSize() : 0;
    if (size > uint64_t(INT32_MAX))
    {
        ErrorString("The downloaded data is too large for a byte array.");
        return ScriptingArrayNew(byteClass, 1, 0);
    }
    ScriptingArray* bytes = ScriptingArrayNew(byteClass, 1, int32_t(size));
    if (bytes != nullptr && size > 0)
        std::memcpy(ScriptingArrayElementAddress(bytes, 0, 1), data, size_t(size));
    return bytes;
}

ScriptingString* WWW_get_error(ScriptingObject* self)
{
    WWW* download = GetNativeHandleOrRaise<WWW>(self, kDisposedMessage);
    if (download == nullptr)
        return nullptr;
    const std::string error = download->GetError();
    return error.empty() ? nullptr : ScriptingStringNewWithLength(error.data(), error.size());
}
