#include "Runtime/Player/SendMessageQueue.h"

#include <cstring>
#include <new>
#include <utility>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Transform/Transform.h"

// ---- SendMessageString ----

SendMessageString::SendMessageString(const char* text, int64_t length)
{
    if (text == nullptr)
        return;
    const size_t size = length < 0 ? std::strlen(text) : size_t(length);
    Assign(text, uint32_t(size));
}

SendMessageString::SendMessageString(const SendMessageString& other)
{
    Assign(other.m_Buffer, other.m_Length);
}

SendMessageString::SendMessageString(SendMessageString&& other) noexcept
    : m_Length(other.m_Length), m_Buffer(other.m_Buffer)
{
    other.m_Length = 0;
    other.m_Buffer = nullptr;
}

SendMessageString& SendMessageString::operator=(const SendMessageString& other)
{
    if (this != &other)
    {
        Release();
        Assign(other.m_Buffer, other.m_Length);
    }
    return *this;
}

SendMessageString& SendMessageString::operator=(SendMessageString&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_Length = other.m_Length;
        m_Buffer = other.m_Buffer;
        other.m_Length = 0;
        other.m_Buffer = nullptr;
    }
    return *this;
}

SendMessageString::~SendMessageString()
{
    Release();
}

void SendMessageString::Assign(const char* text, uint32_t length)
{
    m_Length = 0;
    m_Buffer = nullptr;
    if (text == nullptr || length == 0)
        return;
    m_Buffer = static_cast<char*>(TAVIX_MALLOC(kMemString, uint64_t(length) + 1));
    std::memcpy(m_Buffer, text, length);
    m_Buffer[length] = '\0';
    m_Length = length;
}

void SendMessageString::Release()
{
    if (m_Buffer != nullptr)
        TAVIX_FREE(kMemString, m_Buffer);
    m_Buffer = nullptr;
    m_Length = 0;
}

// ---- SendMessageValue ----

namespace
{
// How deep the conversion in progress is (main thread).
int32_t s_SendMessageConversionDepth = 0;

class SendMessageDepthScope
{
public:
    SendMessageDepthScope() { ++s_SendMessageConversionDepth; }
    ~SendMessageDepthScope() { --s_SendMessageConversionDepth; }
    SendMessageDepthScope(const SendMessageDepthScope&) = delete;
    SendMessageDepthScope& operator=(const SendMessageDepthScope&) = delete;
};
}

ScriptingObject* SendMessageValue::ToScriptingObject() const
{
    SendMessageDepthScope depth;
    if (s_SendMessageConversionDepth > kMaxNestingDepth || !IsScriptRuntimeRunning())
        return nullptr;
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonScriptingClasses();
    switch (type)
    {
        case kTypeInt:
            return ScriptingValueBox(common.int32, &intValue);
        case kTypeFloat:
            return ScriptingValueBox(common.single, &floatValue);
        case kTypeString:
            return reinterpret_cast<ScriptingObject*>(
                ScriptingStringNewWithLength(stringValue.GetText(), stringValue.GetLength()));
        case kTypeArray:
        {
            const int32_t count = int32_t(arrayValue.size());
            ScriptingArray* array = ScriptingArrayNew(common.systemObject, int32_t(sizeof(void*)), count);
            if (array == nullptr)
                return nullptr;
            for (int32_t i = 0; i < count; ++i)
                ScriptingArraySetObjectElement(array, i, arrayValue[size_t(i)].ToScriptingObject());
            return reinterpret_cast<ScriptingObject*>(array);
        }
        default:
            return nullptr;
    }
}

// ---- SendMessageQueue ----

void SendMessageQueue::Push(const SendMessageRecord* records, int32_t count)
{
    if (records == nullptr || count <= 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    for (int32_t i = 0; i < count; ++i)
        m_Records.push_back(records[i]);
}

void SendMessageQueue::Push(SendMessageRecord&& record)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Records.push_back(std::move(record));
}

void SendMessageQueue::Deliver()
{
    Mutex::AutoLock lock(m_Mutex);
    // The count is read again after every message: a receiver may send more.
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        // A receiver that sends appends to the records, which may move them:
        // what the call needs is copied out first.
        const SendMessageString path = m_Records[i].objectPath;
        const SendMessageString method = m_Records[i].methodName;
        Transform* transform = FindGameObjectByPath(path.GetText());
        if (transform == nullptr)
        {
            PrintConsoleMessage("SendMessage: object %s not found!\n", path.GetText());
            continue;
        }
        ScriptingObject* value = m_Records[i].argument.ToScriptingObject();
        if (!SendMessageFromScript(transform->GetGameObject(), method.GetText(), value))
            PrintConsoleMessage("SendMessage: object %s does not have receiver for function %s!\n", path.GetText(),
                                method.GetText());
    }
    // Last first, keeping the storage for the next frame.
    while (!m_Records.empty())
        m_Records.pop_back();
}

int32_t SendMessageQueue::GetCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return int32_t(m_Records.size());
}

void SendMessageQueue::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Records.clear();
}

SendMessageQueue& GetSendMessageQueue()
{
    // Never destroyed: senders on other threads may outlive static destruction.
    static SendMessageQueue* s_Queue = new (TAVIX_MALLOC(kMemDefault, sizeof(SendMessageQueue))) SendMessageQueue();
    return *s_Queue;
}

void TavixSendMessage(const char* objectPath, const char* methodName, const char* message)
{
    SendMessageRecord record;
    record.objectPath = SendMessageString(objectPath, -1);
    record.methodName = SendMessageString(methodName, -1);
    record.argument.type = SendMessageValue::kTypeString;
    record.argument.intValue = -1;
    record.argument.floatValue = -1.0f;
    record.argument.stringValue = SendMessageString(message, -1);
    GetSendMessageQueue().Push(std::move(record));
}

void DeliverSendMessageQueue()
{
    GetSendMessageQueue().Deliver();
}
