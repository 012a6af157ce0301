#pragma once
// Transfer flags (one 32-bit word per transfer context) and meta flags (one
// 32-bit word per field, stored in type trees and handed to remap functors).

#include <cstdint>

enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // Object references are stored as {m_FileID, m_PathID} relative to the
    // serialized file being read or written; clear: raw instance IDs.
    kReadWriteFromSerializedFile = 0x1,
    // Type-tree generation leaves fields marked kHideInNumbering unnumbered.
    kSkipUnnumberedFieldsInTypeTree = 0x20,
    // The stream is in the opposite byte order (versioned read swaps).
    kSwapEndianess = 0x200,
    // The type tree is generated only to compare it with a stored one.
    kTypeTreeForComparison = 0x2000,
    // Object cloning: components skip their "m_GameObject" reference.
    kIsCloningObject = 0x4000,
    // The read runs on the loading thread.
    kThreadedSerialization = 0x800000,
    // Animation clips leave their compressed rotation curves out of the
    // stream, the type tree and the read.
    kLeaveOutCompressedRotationCurves = 0x02000000,
};

enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 0x1,
    // The reference is followed by dependency collection.
    kStrongPPtrMask = 0x40,
    // Left out of node numbering under kSkipUnnumberedFieldsInTypeTree.
    kHideInNumbering = 0x1000,
    // After this field the stream position moves up to a multiple of 4.
    kAlignBytesFlag = 0x4000,
    // Some descendant carries kAlignBytesFlag.
    kAnyChildUsesAlignBytesFlag = 0x8000,
    // Set on the nodes of vector, quaternion and rectangle fields.
    kVectorNodeFlag = 0x200000,
};
