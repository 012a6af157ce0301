#pragma once
// Managers made for one test outside the manager context, each recording
// its script messages and log lines; a pump that runs their frames until a
// condition holds (never a fixed wait); the shortened layer settings.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkSettings.h"
#include "Runtime/Platform/RakNet/GetTime.h"
#include "Runtime/Platform/RakNet/RakPeerInterface.h"

struct RecordedMessage
{
    std::string name;
    bool hasArgument;
    int32_t argument;
};

class RecordingSink : public NetworkEventSink
{
public:
    void OnScriptMessage(const MessageIdentifier& message, bool hasArgument, int32_t argument) override
    {
        messages.push_back(RecordedMessage{message.messageName, hasArgument, argument});
        if (onMessage)
            onMessage(messages.back());
    }
    void OnLogLine(uint32_t mode, const std::string& text, int32_t) override
    {
        lines.push_back(text);
        modes.push_back(mode);
    }
    int Count(const std::string& name, int32_t argument) const
    {
        int count = 0;
        for (const RecordedMessage& message : messages)
            count += message.name == name && message.argument == argument;
        return count;
    }
    int Count(const std::string& name) const
    {
        int count = 0;
        for (const RecordedMessage& message : messages)
            count += message.name == name;
        return count;
    }
    int CountLines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : lines)
            count += line == text;
        return count;
    }
    bool HasLineContaining(const std::string& text) const
    {
        for (const std::string& line : lines)
        {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<RecordedMessage> messages;
    std::vector<std::string> lines;
    std::vector<uint32_t> modes;
    std::function<void(const RecordedMessage&)> onMessage;
};

// A manager of the test's own with its recording sink; destroyed at the end.
class TestManager
{
public:
    TestManager()
    {
        m_Manager = static_cast<NetworkManager*>(
            Object::Produce(kClassNetworkManager, 0, kMemManager, kCreateObjectDefault));
        m_Manager->SetEventSink(&sink);
    }
    ~TestManager() { Object::DestroySingleObject(m_Manager); }
    TestManager(const TestManager&) = delete;
    TestManager& operator=(const TestManager&) = delete;

    NetworkManager* operator->() const { return m_Manager; }
    NetworkManager& operator*() const { return *m_Manager; }
    uint16_t Port() const { return uint16_t(m_Manager->GetLocalPort()); }

    RecordingSink sink;

private:
    NetworkManager* m_Manager;
};

// Runs every manager's frame until done holds; false after 20 s.
inline bool PumpManagersUntil(const std::vector<TestManager*>& managers, const std::function<bool()>& done)
{
    const RakNet::Time deadline = RakNet::GetTime() + 20000;
    while (!done())
    {
        if (RakNet::GetTime() > deadline)
            return false;
        for (TestManager* manager : managers)
            (*manager)->NetworkUpdate();
        RakNet::RakSleep(1);
    }
    return true;
}

// Layer settings shortened and the peers bound to 127.0.0.1 for a test.
class LoopbackNetworkScope
{
public:
    LoopbackNetworkScope()
    {
        m_Layer = RakNet::GetLayerSettings();
        m_Settings = GetNetworkSettings();
        // Short enough for the tests that wait out a real time-out, long
        // enough that a loaded machine (sanitizers, a parallel build beside
        // the run) never drops a handshake or connection that would succeed:
        // 300 ms and 1 s did, now and then.
        RakNet::GetLayerSettings().connectAttemptIntervalMs = 250; // 12 attempts: 3 s
        RakNet::GetLayerSettings().timeoutMs = 5000;
        GetNetworkSettings() = NetworkSettings();
        GetNetworkSettings().bindAddress = "127.0.0.1";
    }
    ~LoopbackNetworkScope()
    {
        RakNet::GetLayerSettings() = m_Layer;
        GetNetworkSettings() = m_Settings;
        NetworkManager::SetClock(nullptr);
    }
    LoopbackNetworkScope(const LoopbackNetworkScope&) = delete;
    LoopbackNetworkScope& operator=(const LoopbackNetworkScope&) = delete;

private:
    RakNet::LayerSettings m_Layer;
    NetworkSettings m_Settings;
};
