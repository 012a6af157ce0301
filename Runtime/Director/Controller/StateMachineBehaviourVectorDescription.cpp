/*
 * Finds the behaviour range of a state on a layer.
 */
#include "Runtime/Director/Controller/StateMachineBehaviourVectorDescription.h"

#include <algorithm>

const StateRange* StateMachineBehaviourVectorDescription::FindRange(uint32_t stateID, int32_t layerIndex) const
{
    const StateKey key{stateID, layerIndex};
    const auto& entries = m_StateMachineBehaviourRanges.entries;
    const auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                        [](const StateRangeList::Entry& entry, const StateKey& k) { return entry.first < k; });
    // lower_bound can stop at a larger neighbour: {5, 1} sought among {5, 0} and {7, 0} lands on
    // {7, 0}, so equality decides.
    return found != entries.end() && found->first == key ? &found->second : nullptr;
}
