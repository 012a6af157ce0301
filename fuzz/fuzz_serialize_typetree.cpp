// Stored type trees: the flat and recursive forms in both byte orders.
// Input: one mode byte (bits 0-2 pick the file version, bit 3 swaps), then
// the stored tree. A tree that reads must walk, compare and write back.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int kVersions[] = {17, 10, 9, 11, 2, 3, 15, 5};
    int version = kVersions[data[0] & 7];
    bool swap = (data[0] & 8) != 0;
    TypeTree tree;
    const uint8_t* cursor = data + 1;
    if (!TypeTree::Read(tree, cursor, data + size, version, swap))
        return 0;
    if (cursor < data + 1 || cursor > data + size)
        abort();
    for (uint32_t i = 0; i < tree.GetNodes().size(); ++i)
    {
        TypeTreeIterator it(&tree, i);
        (void)it.GetName();
        (void)it.GetType();
        (void)it.GetByteOffset();
        TypeTreeIterator child = it.Children();
        if (!child.IsNull() && child.Father() != it)
            abort();
        (void)it.Next();
        (void)it.Last();
    }
    (void)tree.Dump();
    if (!TypeTree::IsEqual(tree.Root(), tree.Root()))
        abort();

    std::vector<uint8_t> flat;
    tree.WriteFlat(flat, swap);
    TypeTree again;
    const uint8_t* at = flat.data();
    if (!TypeTree::Read(again, at, flat.data() + flat.size(), 17, swap) || !TypeTree::IsEqual(tree.Root(), again.Root()))
        abort();
    return 0;
}
