/*
 * Walks a serialized stream and its type tree together, reversing scalars and array counts in
 * place and returning the position after the node.
 */
#include "tests/Serialize/SerializeFixtures.h"

#include <algorithm>
#include <cstring>

size_t SwapStreamByTree(std::vector<uint8_t>& bytes, TypeTreeIterator node, size_t position)
{
    const TypeTreeNode& n = node.GetNode();
    if (n.m_IsArray)
    {
        // The count is taken before its bytes are reversed, because the loop below needs it in
        // native order.
        int32_t count;
        std::memcpy(&count, bytes.data() + position, 4);
        std::reverse(bytes.begin() + position, bytes.begin() + position + 4);
        position += 4;
        TypeTreeIterator element = node.Children().Next();
        for (int32_t i = 0; i < count; ++i)
            position = SwapStreamByTree(bytes, element, position);
    }
    else if (node.Children().IsNull())
    {
        std::reverse(bytes.begin() + position, bytes.begin() + position + n.m_ByteSize);
        position += n.m_ByteSize;
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            position = SwapStreamByTree(bytes, child, position);
    }
    // Padding follows the node's content and is measured from the stream start: position 9 moves
    // to 12.
    if (n.m_MetaFlag & kAlignBytesFlag)
        position = (position + 3) & ~size_t(3);
    return position;
}
