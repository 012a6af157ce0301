/*
 * Rewrites the clip numbers of blend tree nodes in place while an older state is being read.
 */
#include "Runtime/Director/Constant/StateMachineConstant.h"

namespace kinovar
{
void RenumberLeafClips(BlobArray<OffsetPtr<BlendTreeConstant>>& trees, const BlobArray<LeafInfoConstant>& leafInfos)
{
    for (OffsetPtr<BlendTreeConstant>& tree : trees)
    {
        // Missing records are made only after the whole read, so null pointers can occur here.
        if (tree.IsNull())
            continue;
        for (OffsetPtr<BlendTreeNodeConstant>& node : tree->m_NodeArray)
        {
            if (node.IsNull())
                continue;
            // Kept apart so that a number already replaced is not matched again: 9 at position 1
            // with offset 3 becomes 4, and later infos are still searched for 9.
            const uint32_t stored = node->m_ClipID;
            for (const LeafInfoConstant& leafInfo : leafInfos)
            {
                for (uint32_t position = 0; position < leafInfo.m_IDArray.count; ++position)
                {
                    if (leafInfo.m_IDArray[position] == stored)
                        node->m_ClipID = leafInfo.m_IndexOffset + position;
                }
            }
        }
    }
}
}
