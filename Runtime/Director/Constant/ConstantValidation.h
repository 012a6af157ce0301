#pragma once
// The check a controller constant read from stored data passes before
// anything plays it: the evaluation follows every index of the blob without
// a test of its own, so an index out of its range must never get that far.
// The stored format is unchanged; damaged data is refused whole.
//
// What must hold (counts are those of the blob):
// - a layer plays a state machine that exists, and a motion set of it;
// - a state machine with states starts in one of them;
// - a state has one tree index per motion set, each -1 or a tree of its own;
// - a destination is none (all bits set), a state, or 30000 + k for a
//   selector k of the machine;
// - a value's "m_Index" lies inside the default array of its type (types
//   without storage are not checked);
// - a tree has a node; a child comes after its parent and inside the tree;
//   blend types are 0-4; an inner node's arrays of its blend type are as
//   long as its children (the 2D pair arrays n x n) and its neighbours are
//   children; a node's clip is none or one of the controller's clips;
// - every record pointer leads to a record.

#include <cstdint>
#include <string>

#include "Runtime/Director/Constant/ControllerConstant.h"

namespace kinovar
{
// True, or false with what failed (for the owner's message) in reason.
bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount, std::string& reason);
}
