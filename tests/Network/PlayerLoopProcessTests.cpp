// A server and a client in two processes on 127.0.0.1, each a network
// manager in its context slot driven by the real player loop. The test
// starts this program twice more with a role in the environment; the role
// test does nothing without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Time/TimeManager.h"
#include "tests/Network/NetworkTestSupport.h"

namespace player_loop_process_tests
{
template<class T>
class ManagerInSlot
{
public:
    explicit ManagerInSlot(int32_t slot) : m_Slot(slot)
    {
        m_Object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(m_Slot, m_Object);
    }
    ~ManagerInSlot()
    {
        SetManagerPtrInContext(m_Slot, nullptr);
        Object::DestroySingleObject(m_Object);
    }
    ManagerInSlot(const ManagerInSlot&) = delete;
    ManagerInSlot& operator=(const ManagerInSlot&) = delete;
    T* operator->() const { return m_Object; }

private:
    T* m_Object;
    int32_t m_Slot;
};

// Runs player-loop frames until done holds; false after 20 s.
bool LoopUntil(const std::function<bool()>& done)
{
    const RakNet::Time deadline = RakNet::GetTime() + 20000;
    while (!done())
    {
        if (RakNet::GetTime() > deadline)
            return false;
        PlayerLoop();
        RakNet::RakSleep(1);
    }
    return true;
}

TEST(NetworkPlayerLoopProcess, Role)
{
    const char* role = std::getenv("TAVIX_NETWORK_TEST_ROLE");
    if (role == nullptr)
        GTEST_SKIP() << "started by NetworkPlayerLoop.ServerAndClientAsTwoProcesses";
    LoopbackNetworkScope scope;
    ManagerInSlot<TimeManager> time(ManagerContext::kTimeManager);
    ManagerInSlot<NetworkManager> network(ManagerContext::kNetworkManager);
    RecordingSink sink;
    network->SetEventSink(&sink);
    if (std::string(role) == "server")
    {
        ASSERT_EQ(network->InitializeServer(4, 0), 0);
        std::printf("PORT %d\n", network->GetLocalPort());
        std::fflush(stdout);
        ASSERT_TRUE(LoopUntil([&] { return sink.Count("OnPlayerConnected", 1) == 1; }));
        ASSERT_TRUE(LoopUntil([&] { return sink.Count("OnPlayerDisconnected", 1) == 1; }));
        EXPECT_TRUE(network->GetPlayers().empty());
        std::printf("SERVER OK\n");
    }
    else
    {
        const char* port = std::getenv("TAVIX_NETWORK_TEST_PORT");
        ASSERT_NE(port, nullptr);
        ASSERT_EQ(network->Connect("127.0.0.1", uint16_t(std::atoi(port)), ""), 0);
        ASSERT_TRUE(LoopUntil([&] { return sink.Count("OnConnectedToServer") == 1; }));
        EXPECT_EQ(network->GetPlayerID(), 1);
        EXPECT_EQ(network->GetPeerType(), NetworkManager::kClient);
        // Leaves with notification, given time to reach the server.
        network->Disconnect(500);
        std::printf("CLIENT OK\n");
    }
    std::fflush(stdout);
}

// Reads a child's whole output; its exit status in status.
std::string ReadChild(FILE* child, int& status, const char* stopAfter = nullptr)
{
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof(line), child) != nullptr)
    {
        output += line;
        if (stopAfter != nullptr && output.find(stopAfter) != std::string::npos)
            return output;
    }
    status = pclose(child);
    return output;
}

TEST(NetworkPlayerLoop, ServerAndClientAsTwoProcesses)
{
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    const std::string program = std::string("'") + self + "' --gtest_filter=NetworkPlayerLoopProcess.Role 2>&1";
    FILE* server = popen(("TAVIX_NETWORK_TEST_ROLE=server " + program).c_str(), "r");
    ASSERT_NE(server, nullptr);
    int serverStatus = -1;
    // The port line comes whole (printed and flushed at once).
    std::string serverOutput = ReadChild(server, serverStatus, "PORT ");
    const size_t at = serverOutput.find("PORT ");
    ASSERT_NE(at, std::string::npos) << serverOutput;
    const int port = std::atoi(serverOutput.c_str() + at + 5);
    ASSERT_GT(port, 0);

    FILE* client =
        popen(("TAVIX_NETWORK_TEST_ROLE=client TAVIX_NETWORK_TEST_PORT=" + std::to_string(port) + " " + program).c_str(), "r");
    ASSERT_NE(client, nullptr);
    int clientStatus = -1;
    const std::string clientOutput = ReadChild(client, clientStatus);
    serverOutput += ReadChild(server, serverStatus);
    EXPECT_EQ(clientStatus, 0) << clientOutput;
    EXPECT_NE(clientOutput.find("CLIENT OK"), std::string::npos) << clientOutput;
    EXPECT_EQ(serverStatus, 0) << serverOutput;
    EXPECT_NE(serverOutput.find("SERVER OK"), std::string::npos) << serverOutput;
}
} // namespace player_loop_process_tests
