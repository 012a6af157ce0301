#pragma once
// NetworkViewIDAllocator: view IDs in batches. The server gives each
// client batches of batch-size allocated IDs (batch b covers b x size to
// b x size + size - 1) and remembers who got each; a client keeps the
// batches it received with one free range per batch.
//
// Threads: main thread.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Network/NetworkProtocol.h"

class NetworkViewIDAllocator
{
public:
    struct FreeRange
    {
        uint32_t first;
        uint32_t count;
    };

    // Forgets every batch and takes the new sizes and indices.
    void Clear(uint32_t batchSize, uint32_t minimumFreeViewIDs, int32_t serverPlayerIndex, int32_t ownPlayerIndex);
    // Server: records that the player got the next batch; returns its number.
    uint32_t AllocateBatch(int32_t playerIndex);
    // Client: one more batch of our own.
    void FeedBatchOnClient(uint32_t batch);
    // The player index owning the ID: the server's for scene IDs; for an
    // allocated ID the owner of its batch (the server's record, -1 beyond
    // it; on a client ours for our batches, else the server's).
    int32_t FindOwner(const NetworkViewID& viewID) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumFreeViewIDs() const { return m_MinimumFreeViewIDs; }
    int32_t GetOwnPlayerIndex() const { return m_OwnPlayerIndex; }
    int32_t GetServerPlayerIndex() const { return m_ServerPlayerIndex; }
    int32_t GetOutstandingRequests() const { return m_OutstandingRequests; }
    void SetOutstandingRequests(int32_t count) { m_OutstandingRequests = count; }
    const std::vector<int32_t, StlAllocator<int32_t, kMemNetwork>>& GetBatchOwners() const { return m_BatchOwners; }
    const std::vector<uint32_t, StlAllocator<uint32_t, kMemNetwork>>& GetReceivedBatches() const { return m_ReceivedBatches; }
    const std::vector<FreeRange, StlAllocator<FreeRange, kMemNetwork>>& GetFreeRanges() const { return m_FreeRanges; }

private:
    std::vector<int32_t, StlAllocator<int32_t, kMemNetwork>> m_BatchOwners;
    std::vector<uint32_t, StlAllocator<uint32_t, kMemNetwork>> m_ReceivedBatches;
    std::vector<FreeRange, StlAllocator<FreeRange, kMemNetwork>> m_FreeRanges;
    uint32_t m_BatchSize = 50;
    uint32_t m_MinimumFreeViewIDs = 100;
    int32_t m_OutstandingRequests = 0;
    int32_t m_OwnPlayerIndex = -1;
    int32_t m_ServerPlayerIndex = 0;
};
