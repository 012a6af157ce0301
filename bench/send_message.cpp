// Messages native code queues for named game objects, sent from 8 threads
// at once: TavixSendMessage (a record of three owned strings, pushed under
// the queue's recursive lock) against the usual way, the same records
// pushed into a std::vector under a std::mutex. Both keep what they are
// given (20,000 messages a thread), and are emptied after each run.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

#include "bench/EngineMemoryMain.h"
#include "Runtime/Player/SendMessageQueue.h"

namespace
{
constexpr int kSendMessageIterations = 20000;

const char* const kSendMessagePath = "Canvas/Shop/RewardButton";
const char* const kSendMessageMethod = "OnRewardGranted";
const char* const kSendMessageText = "coins:25";

std::mutex s_BaselineMutex;
std::vector<SendMessageRecord> s_BaselineRecords;

void BM_SendMessage_MutexVectorBaseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        SendMessageRecord record;
        record.objectPath = SendMessageString(kSendMessagePath, -1);
        record.methodName = SendMessageString(kSendMessageMethod, -1);
        record.argument.type = SendMessageValue::kTypeString;
        record.argument.intValue = -1;
        record.argument.floatValue = -1.0f;
        record.argument.stringValue = SendMessageString(kSendMessageText, -1);
        std::lock_guard<std::mutex> lock(s_BaselineMutex);
        s_BaselineRecords.push_back(std::move(record));
    }
    std::lock_guard<std::mutex> lock(s_BaselineMutex);
    s_BaselineRecords.clear();
}
BENCHMARK(BM_SendMessage_MutexVectorBaseline)->Threads(8)->Iterations(kSendMessageIterations)->UseRealTime();

void BM_SendMessage_TavixSendMessage(benchmark::State& state)
{
    for (auto _ : state)
        TavixSendMessage(kSendMessagePath, kSendMessageMethod, kSendMessageText);
    GetSendMessageQueue().Clear();
}
BENCHMARK(BM_SendMessage_TavixSendMessage)->Threads(8)->Iterations(kSendMessageIterations)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarksWithEngineMemory(argc, argv);
}
