/*
 * Numbers view ID batches and answers who owns an ID by dividing it by the batch size. Clear drops
 * every batch as it changes that size, since stored ranges and later lookups depend on it.
 */
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include <algorithm>

void NetworkViewIDAllocator::Clear(uint32_t batchSize, uint32_t minimumFreeViewIDs, int32_t serverPlayerIndex,
                                   int32_t ownPlayerIndex)
{
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_FreeRanges.clear();
    m_BatchSize = batchSize;
    m_MinimumFreeViewIDs = minimumFreeViewIDs;
    m_OutstandingRequests = 0;
    m_ServerPlayerIndex = serverPlayerIndex;
    m_OwnPlayerIndex = ownPlayerIndex;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int32_t playerIndex)
{
    // The position in this list is the batch number, so entries may only be appended.
    m_BatchOwners.push_back(playerIndex);
    return uint32_t(m_BatchOwners.size() - 1);
}

void NetworkViewIDAllocator::FeedBatchOnClient(uint32_t batch)
{
    m_ReceivedBatches.push_back(batch);
    m_FreeRanges.push_back(FreeRange{batch * m_BatchSize, m_BatchSize});
}

int32_t NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.IsSceneID())
        return m_ServerPlayerIndex;
    // With size 50, ID 120 falls in batch 2; size 0 gives batch 0 instead of a division by zero.
    const uint32_t batch = m_BatchSize != 0 ? viewID.m_ID / m_BatchSize : 0;
    if (m_ReceivedBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    if (std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end())
        return m_OwnPlayerIndex;
    return m_ServerPlayerIndex;
}
