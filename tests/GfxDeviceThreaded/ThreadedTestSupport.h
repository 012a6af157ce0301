#pragma once
// Shared pieces of the threaded device suites: a command ring with a
// writer and a worker over a recording device, and recording logs with
// their addresses numbered in order of appearance (two devices' objects
// live at different addresses; the calls must still match).

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

inline std::vector<std::string> NormalizedGfxLog(const std::vector<std::string>& log)
{
    static const std::regex address("0x[0-9a-f]+");
    std::map<std::string, int> numbers;
    std::vector<std::string> out;
    for (const std::string& entry : log)
    {
        std::string result;
        auto begin = std::sregex_iterator(entry.begin(), entry.end(), address);
        size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it)
        {
            result += entry.substr(last, size_t(it->position()) - last);
            auto found = numbers.emplace(it->str(), int(numbers.size())).first;
            result += "@" + std::to_string(found->second);
            last = size_t(it->position() + it->length());
        }
        result += entry.substr(last);
        out.push_back(result);
    }
    return out;
}

// A ring of the given size read on the writing thread: the test writes,
// then Drain runs the worker as its render thread's loop does
// (RunCommands) until everything written was executed. Keep
// what is written between drains below the ring size.
class GfxCommandRing
{
public:
    explicit GfxCommandRing(uint32_t size = 4096)
        : stream(ThreadedStreamBuffer::kModeThreaded, size), writer(&stream), worker(4, &stream)
    {
        worker.SetRealDevice(&device);
    }
    ~GfxCommandRing() { worker.SetRealDevice(nullptr); }

    void Drain()
    {
        writer.Publish();
        while (!worker.HasQuit() && stream.GetReadPosition() != stream.GetWritePosition())
            worker.RunCommands(stream, 0xFFFFFFFFu);
    }

    ThreadedStreamBuffer stream;
    GfxCommandWriter writer;
    RecordingGfxDevice device;
    GfxDeviceWorker worker;
};
