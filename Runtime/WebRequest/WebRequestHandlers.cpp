/*
 * Holds the body at both ends of a request. UploadHandlerRaw copies the bytes it is given and
 * serves them from a moving position, while DownloadHandlerBuffer appends blocks on the transfer
 * thread and publishes size and capacity through atomics for the polling thread.
 */
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <cstring>

void UploadHandler::Release()
{
    // fetch_sub returns the old count, so 1 means this was the last reference. Acquire-release
    // ordering makes the other holders' writes visible before destruction.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        void* storage = this;
        this->~UploadHandler();
        OperatorDeleteWithLabel(storage, kMemWebRequest);
    }
}

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, uint64_t length)
    : m_Data(nullptr)
    , m_Length(0)
    , m_Position(0)
{
    if (bytes != nullptr && length != 0)
    {
        m_Data = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemWebRequest, length, 16));
        std::memcpy(m_Data, bytes, length);
        m_Length = length;
    }
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data != nullptr)
        TAVIX_FREE(kMemWebRequest, m_Data);
    m_Length = 0;
    m_Position = 0;
}

uint64_t UploadHandlerRaw::Read(void* destination, uint64_t elementSize, uint64_t count)
{
    if (m_Data == nullptr || m_Length == 0)
        return kReadFailed;
    if (m_Position >= m_Length)
        return 0;
    uint64_t wanted = elementSize * count;
    // For example, 2^32 times 2^32 wraps to 0, and 0 / 2^32 differs from elementSize.
    if (count != 0 && wanted / count != elementSize)
        wanted = m_Length; // the product overflowed: as much as there is
    const uint64_t copied = wanted < m_Length - m_Position ? wanted : m_Length - m_Position;
    std::memcpy(destination, m_Data + m_Position, copied);
    m_Position += copied;
    return copied;
}

float UploadHandlerRaw::GetProgress() const
{
    return m_Length == 0 ? 1.0f : static_cast<float>(m_Position) / static_cast<float>(m_Length);
}

void DownloadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        void* storage = this;
        this->~DownloadHandler();
        OperatorDeleteWithLabel(storage, kMemWebRequest);
    }
}

DownloadHandlerBuffer::DownloadHandlerBuffer()
    : m_Buffer(kMemWebRequest)
{
}

uint64_t DownloadHandlerBuffer::ReceiveData(const void* bytes, uint64_t length)
{
    if (length == 0)
        return 0;
    const size_t old = m_Buffer.size();
    m_Buffer.resize_uninitialized(old + length);
    // The resize may move the storage, so pointers from an earlier GetData can go stale.
    std::memcpy(m_Buffer.data() + old, bytes, length);
    m_Capacity.store(m_Buffer.capacity(), std::memory_order_relaxed);
    // Stored after the copy, with release, to pair with the acquire in GetDataLength.
    m_Size.store(m_Buffer.size(), std::memory_order_release);
    AddReceived(length);
    return length;
}

void DownloadHandlerBuffer::ReceiveContentLength(uint64_t length)
{
    // A stated 300 MiB reserves 128 MiB; ReceiveData still grows the buffer past that.
    const uint64_t reserve = length < kMaxReservation ? length : kMaxReservation;
    if (reserve > m_Buffer.capacity() || !m_Buffer.owns_data())
        m_Buffer.reserve(size_t(reserve));
    m_Capacity.store(m_Buffer.capacity(), std::memory_order_relaxed);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    // A virtual call: iPhoneWWWDownloadBuffer answers the stated length, so 50 bytes of 200 give
    // 0.25.
    const uint64_t capacity = GetExpectedLength();
    if (capacity == 0)
        return 0.5f;
    return static_cast<float>(GetDataLength()) / static_cast<float>(capacity);
}

bool StatusHelper::IsFinalStatus() const
{
    const int64_t code = GetStatusCode();
    return code != 100 && code != 101 && !IsRedirectStatusCode(code);
}
