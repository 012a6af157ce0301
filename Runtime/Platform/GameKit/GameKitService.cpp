// The local game-services kit: its settings, the store and the completion
// worker (GameKit.h). The kit's objects are in GameKitObjects.cpp.
#include "Runtime/Platform/GameKit/GameKitService.h"

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/MessageLoop.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
GameKitSettings s_GameKitSettings;
// While this is null, GameKitNow falls back to std::time, which gives whole seconds. ResetGameKit
// sets it back to null.
double (*s_GameKitClock)() = nullptr;

// One thread drains the queue, so completions run one at a time in the order they were pushed. The
// mutex guards the queue, the count and the quit flag; wake tells the thread to look again, and
// idle tells waiters that a completion has returned.
struct GameKitWorker
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> work;
    // The completion being run is still counted, so this can be 1 while work is empty.
    int32_t outstanding = 0;  // handed to the worker, not yet run
    bool quit = false;
    Thread thread;
};

GameKitWorker& Worker()
{
    // Created on first use and not deleted, so no static destructor takes the mutex or the queue
    // away from a thread still using them at exit.
    static GameKitWorker* s_Worker = TAVIX_NEW(GameKitWorker, kMemNetwork)();
    return *s_Worker;
}

void* RunGameKitWorker(void*)
{
    GameKitWorker& worker = Worker();
    std::unique_lock<std::mutex> lock(worker.mutex);
    for (;;)
    {
        worker.wake.wait(lock, [&worker] { return worker.quit || !worker.work.empty(); });
        // The wait also ends for a non-empty queue, so an empty one here means quit was set. Work
        // still queued at that time is run before the thread ends.
        if (worker.work.empty())
            return nullptr;
        std::function<void()> completion = std::move(worker.work.front());
        worker.work.pop_front();
        // Run unlocked, because a completion may itself call GameKitComplete, which takes this
        // non-recursive mutex.
        lock.unlock();
        completion();
        lock.lock();
        // Lowered only after the completion has returned. With two queued, the first notification
        // finds 1 outstanding and waiters go on waiting; the second finds 0.
        --worker.outstanding;
        worker.idle.notify_all();
    }
}

// A completion to run on the main thread in the next frame.
class GameKitMainThreadJob : public MessageLoopJobTypes::MessageLoopJob
{
public:
    explicit GameKitMainThreadJob(std::function<void()> completion) : m_Completion(std::move(completion)) {}
    void Execute() override { m_Completion(); }

private:
    std::function<void()> m_Completion;
};

GameKitServiceState& ServiceState()
{
    // The mutex in this state is recursive, so a function that holds it can call another one here
    // that locks it too, such as GameKitLogSelector.
    static GameKitServiceState* s_State = TAVIX_NEW(GameKitServiceState, kMemNetwork)();
    return *s_State;
}

std::string FolderOf(const std::string& path)
{
    // "a/b/store" gives "a/b" and "store" gives ".". "/store" gives an empty string, which still
    // makes a right path once a caller adds "/" and a name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// False means the file could not be opened. A file over the limit returns true with tooLarge set
// and only part of its text, so callers must test both.
bool ReadWholeFile(const std::string& path, std::string& text, bool& tooLarge)
{
    tooLarge = false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        text.append(buffer, read);
        // Tested after each block, so the text outgrows the limit by at most one buffer. A file of
        // exactly the limit is accepted.
        if (text.size() > kGameKitStoreMaxBytes)
        {
            tooLarge = true;
            break;
        }
    }
    std::fclose(file);
    return true;
}

// A name beside the store that no file has yet: ".corrupt", then ".corrupt.2"…
std::string CorruptStoreName(const std::string& path)
{
    std::string name = path + ".corrupt";
    struct stat info;
    // A failing stat is taken to mean the name is free. With ".corrupt" and ".corrupt.2" present,
    // the loop stops at ".corrupt.3".
    for (int32_t i = 2; stat(name.c_str(), &info) == 0 && i < 1000; ++i)
        name = path + ".corrupt." + std::to_string(i);
    return name;
}

void MakeFolders(const std::string& folder)
{
    // The search starts at 1 to pass over a leading slash: "/a/b/c" makes "/a", "/a/b" and, after
    // the loop, "/a/b/c". Results are ignored since a folder that exists also fails; a folder that
    // is really missing shows when GameKitSaveStore opens its file.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
}
}

GameKitSettings& GetGameKitSettings()
{
    return s_GameKitSettings;
}

void SetGameKitClock(double (*now)())
{
    s_GameKitClock = now;
}

double GameKitNow()
{
    return s_GameKitClock != nullptr ? s_GameKitClock() : double(std::time(nullptr));
}

GameKitServiceState& GetGameKitServiceState()
{
    return ServiceState();
}

void GameKitLogSelector(const char* selector)
{
    GameKitServiceState& state = ServiceState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.selectorLog += selector;
    state.selectorLog += '\n';
}

std::string TakeGameKitSelectorLog()
{
    GameKitServiceState& state = ServiceState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    std::string log;
    // Swapping under the lock empties the shared log in the same step, so each line is handed out
    // once.
    log.swap(state.selectorLog);
    return log;
}

GKErrorRef GameKitErrorFor(GameKitOperation operation)
{
    const std::string& text = s_GameKitSettings.errors[operation];
    if (text.empty())
        return nullptr;
    return std::make_shared<GKError>(GKError{text});
}

void GameKitComplete(std::function<void()> completion)
{
    // Without a message loop the completion goes to the worker, even when the settings ask for the
    // main thread.
    if (s_GameKitSettings.completions == kGameKitCompleteOnMainThread && GetMessageLoop() != nullptr)
    {
        GetMessageLoop()->Post(TAVIX_NEW(GameKitMainThreadJob, kMemMessageLoop)(std::move(completion)));
        return;
    }
    GameKitWorker& worker = Worker();
    // Held until the completion is queued, so a thread started below cannot look at the queue
    // before then.
    std::lock_guard<std::mutex> lock(worker.mutex);
    ++worker.outstanding;
    if (!worker.thread.IsRunning())
    {
        // Joined first: a worker that ended may not run again unjoined.
        worker.thread.WaitForExit();
        // ResetGameKit leaves this true; a new thread would then end whenever its queue ran empty.
        worker.quit = false;
        worker.thread.SetName("GameKit");
        if (!worker.thread.Run(&RunGameKitWorker, nullptr))
        {
            // Takes the count back, or GameKitWaitForCompletions would wait for a completion that
            // was never queued.
            --worker.outstanding;
            ErrorString("GameKit: the service's thread could not start; the request is not answered.");
            return;
        }
    }
    worker.work.push_back(std::move(completion));
    worker.wake.notify_one();
}

void GameKitWaitForCompletions()
{
    GameKitWorker& worker = Worker();
    std::unique_lock<std::mutex> lock(worker.mutex);
    // Returns at once when nothing is outstanding. It must not be called from a completion on the
    // worker: that one is itself counted, so the wait would not end.
    worker.idle.wait(lock, [&worker] { return worker.outstanding == 0; });
}

void GameKitOpenStore(const std::string& path)
{
    GameKitServiceState& state = ServiceState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.path = path;
    state.store = GameKitStore();
    if (path.empty())
        return;
    std::string text;
    bool tooLarge = false;
    if (!ReadWholeFile(path, text, tooLarge))
        return;  // no store yet: the service starts empty
    std::string error;
    if (!tooLarge && ParseGameKitStore(text.data(), text.size(), state.store, error))
        return;
    // The parser was skipped for such a file, so the reason has to be set here.
    if (tooLarge)
        error = "the store is larger than it may be";
    // A failed parse leaves the records read before the bad line; they are dropped here.
    state.store = GameKitStore();
    const std::string aside = CorruptStoreName(path);
    // The path stays set, so the next GameKitSaveStore would replace the unreadable file if it
    // were left in place.
    const bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
    ErrorString(FormatString("GameKit: the store \"%s\" cannot be read (%s); %s, and the service starts empty.",
                             path.c_str(), error.c_str(),
                             moved ? ("it is moved aside as \"" + aside + "\"").c_str() : "it could not be moved aside")
                    .c_str());
}

const std::string& GameKitStorePath()
{
    return ServiceState().path;
}

bool GameKitSaveStore()
{
    GameKitServiceState& state = ServiceState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // Without a path the store lives in memory only, and that counts as saved.
    if (state.path.empty())
        return true;
    MakeFolders(FolderOf(state.path));
    const std::string text = FormatGameKitStore(state.store);
    const std::string temporary = state.path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the expression so the file is closed even after a short write. Its
    // result counts because buffered bytes may only reach the disk then.
    if (file != nullptr)
        ok = std::fclose(file) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.c_str(), state.path.c_str()) == 0;
    if (!ok)
    {
        std::remove(temporary.c_str());
        ErrorString(FormatString("GameKit: the store \"%s\" could not be written.", state.path.c_str()).c_str());
    }
    return ok;
}

GKImageRef GameKitLoadImageFile(const std::string& name)
{
    // IsGameKitStoreFileName accepts an empty name, so that case is tested separately.
    if (name.empty() || !IsGameKitStoreFileName(name))
        return nullptr;
    const std::string path = FolderOf(GameKitStorePath()) + "/" + name;
    std::string bytes;
    bool tooLarge = false;
    // Without a store path FolderOf would give ".", so the load is refused. The 24 bytes reach to
    // the end of the height, the last field read below.
    if (GameKitStorePath().empty() || !ReadWholeFile(path, bytes, tooLarge) || tooLarge || bytes.size() < 24)
        return nullptr;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int32_t i = 0; i < 8; ++i)
        if (data[i] != kSignature[i])
            return nullptr;
    GKImageRef image = std::make_shared<GKImage>();
    // The size from the header chunk (big-endian width and height at 16 and 20).
    image->width = int32_t((uint32_t(data[16]) << 24) | (uint32_t(data[17]) << 16) | (uint32_t(data[18]) << 8) | data[19]);
    // Bytes 00 00 02 58 give 2 * 256 + 88 = 600.
    image->height = int32_t((uint32_t(data[20]) << 24) | (uint32_t(data[21]) << 16) | (uint32_t(data[22]) << 8) | data[23]);
    image->png.assign(data, data + bytes.size());
    return image;
}

void ResetGameKit()
{
    // The order matters: completions on the worker finish first, then the thread is ended and
    // joined, and only then are the settings and state cleared, so none of those completions sees
    // them half reset.
    GameKitWaitForCompletions();
    GameKitWorker& worker = Worker();
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.quit = true;
        worker.wake.notify_one();
    }
    // Joined outside the lock, because the thread needs the mutex to wake and leave.
    worker.thread.WaitForExit();
    s_GameKitSettings = GameKitSettings();
    s_GameKitClock = nullptr;
    GameKitServiceState& state = ServiceState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.path.clear();
    state.store = GameKitStore();
    state.authenticated = false;
    state.authenticateHandler = nullptr;
    state.presented = nullptr;
    state.presentedController = nullptr;
    state.loadingLeaderboards = 0;
    state.selectorLog.clear();
}
