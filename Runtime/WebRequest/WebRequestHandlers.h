#pragma once
// The two handler objects a web request moves its body through: an upload
// handler hands out the request body, a download handler takes in the
// response body; and the HTTP status holder.
//
// Ownership: reference counted (1 at construction); Release destroys the
// handler under the WebRequest label with the last reference. Handlers are
// made with NewWebRequestHandler<T>(...).
//
// Threads: the transfer thread writes a download handler while the main
// thread polls its progress and size (kept in atomics); its bytes are read
// only once the download is complete. Upload handlers are read by the
// transfer start alone.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"

template<class T, class... Args>
T* NewWebRequestHandler(Args&&... args)
{
    return TAVIX_NEW(T, kMemWebRequest)(static_cast<Args&&>(args)...);
}

class UploadHandler
{
public:
    // What Read answers when there is no body.
    static constexpr uint64_t kReadFailed = 4294967295u;

    UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    virtual void Reset() = 0;
    // Copies up to elementSize x count bytes from the position on: the count
    // copied, 0 at the end, kReadFailed without a body.
    virtual uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) = 0;
    virtual uint64_t GetRemaining() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual float GetProgress() const = 0;
    // The transport reports the bytes the connection has sent so far.
    virtual void OnBytesSent(uint64_t) {}

protected:
    virtual ~UploadHandler() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
};

// A private copy of the body (label WebRequest), read from a position.
class UploadHandlerRaw : public UploadHandler
{
public:
    UploadHandlerRaw(const void* bytes, uint64_t length);

    void Reset() override { m_Position = 0; }
    uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) override;
    uint64_t GetRemaining() const override { return m_Position < m_Length ? m_Length - m_Position : 0; }
    const uint8_t* GetData() const override { return m_Data; }
    uint64_t GetPosition() const override { return m_Position; }
    // Position over length; 1 for an empty body.
    float GetProgress() const override;
    uint64_t GetLength() const { return m_Length; }

protected:
    ~UploadHandlerRaw() override;

private:
    uint8_t* m_Data;
    uint64_t m_Length;
    uint64_t m_Position;
};

class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Bytes taken (the length).
    virtual uint64_t ReceiveData(const void* bytes, uint64_t length) = 0;
    virtual void ReceiveContentLength(uint64_t length) = 0;
    virtual void CompleteContent() = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetExpectedLength() const = 0;
    virtual uint64_t GetDataLength() const = 0;
    virtual float GetProgress() const = 0;

    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    uint64_t GetTotalReceived() const { return m_TotalReceived.load(std::memory_order_relaxed); }

protected:
    virtual ~DownloadHandler() = default;
    void SetDone() { m_Done.store(true, std::memory_order_release); }
    void AddReceived(uint64_t length) { m_TotalReceived.fetch_add(length, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_Done{false};
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<uint64_t> m_TotalReceived{0};
};

// The whole body in memory (label WebRequest), the buffer doubling as it grows.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    // Largest reservation a stated content length makes at once: a server
    // cannot make the engine reserve gigabytes it never sends.
    static constexpr uint64_t kMaxReservation = 128u << 20;

    DownloadHandlerBuffer();

    uint64_t ReceiveData(const void* bytes, uint64_t length) override;
    // Reserves room for the length (up to kMaxReservation).
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override { SetDone(); }
    const uint8_t* GetData() const override { return m_Buffer.data(); }
    // The buffer's capacity.
    uint64_t GetExpectedLength() const override { return m_Capacity.load(std::memory_order_relaxed); }
    uint64_t GetDataLength() const override { return m_Size.load(std::memory_order_acquire); }
    // 1 when done; else size over capacity; 0.5 without a capacity.
    float GetProgress() const override;

protected:
    ~DownloadHandlerBuffer() override = default;

private:
    dynamic_array<uint8_t> m_Buffer;
    std::atomic<uint64_t> m_Size{0};
    std::atomic<uint64_t> m_Capacity{0};
};

// The HTTP status of a request: the transfer thread sets it, the main thread reads it.
class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetStatusCode() const { return m_StatusCode.load(std::memory_order_acquire); }
    virtual int32_t SetStatusCode(int64_t code)
    {
        m_StatusCode.store(code, std::memory_order_release);
        return 0;
    }
    virtual bool IsErrorStatus() const { return GetStatusCode() >= 400; }
    // False for 100, 101 and redirects.
    virtual bool IsFinalStatus() const;
    // 300-307 but not 304 or 306.
    virtual bool IsRedirectStatus() const { return IsRedirectStatusCode(GetStatusCode()); }
    static bool IsRedirectStatusCode(int64_t code) { return code >= 300 && code <= 307 && code != 304 && code != 306; }

private:
    std::atomic<int64_t> m_StatusCode{0};
};
