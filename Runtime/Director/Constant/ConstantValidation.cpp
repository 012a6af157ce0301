/*
 * Checks a controller constant before use, so that the indices and pointers covered here can be
 * followed without further tests. ValidateControllerConstant goes down from state machines to
 * states, transitions, blend trees and nodes, then looks at the layers, which refer back to the
 * machines, and last at the value table. The first failure ends the whole walk: Checker stores its
 * text and false is passed up through each caller. Descriptions of places travel as lambdas that
 * wrap one another, so a message names the full path to the faulty element.
 */
#include "Runtime/Director/Constant/ConstantValidation.h"

#include "Runtime/Utilities/StringUtilities.h"

namespace kinovar
{
namespace
{
// Keeps the first failure.
class Checker
{
public:
    // Holds a reference to the caller's string, which must outlive the checker; the string is left
    // untouched when nothing fails.
    explicit Checker(std::string& reason) : m_Reason(reason) {}

    // Each call overwrites the text, so the first failure survives only because callers return at
    // once on false. The constant false result lets them write return check.Fail(...).
    bool Fail(const std::string& what)
    {
        m_Reason = what;
        return false;
    }

private:
    std::string& m_Reason;
};

// A destination is one number covering three cases: no destination, a state index, or a selector
// index offset by kSelectorStateEncoding. With 3 states and 2 selectors, 0 to 2 are states, and
// kSelectorStateEncoding plus 0 or 1 are selectors.
bool ValidDestination(uint32_t destination, uint32_t stateCount, uint32_t selectorCount)
{
    // The marker is tested first, since as a plain number it would fall into one of the two index
    // ranges below.
    if (destination == kNoDestination)
        return true;
    if (destination < kSelectorStateEncoding)
        return destination < stateCount;
    // The test above guarantees that this subtraction cannot wrap below zero.
    return destination - kSelectorStateEncoding < selectorCount;
}

// Places are described (where) only when something failed: a valid
// constant is checked without building a text.
template<class Where>
bool CheckConditions(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const Where& where, Checker& check)
{
    // Only presence is checked here; what a condition contains is not looked at. An empty list
    // passes.
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        if (condition.IsNull())
            return check.Fail(where() + " lacks a condition");
    }
    return true;
}

// Serves both a state's own transitions and the any-state list; the machine supplies the counts
// that destinations are measured against.
template<class Where>
bool CheckTransitions(const BlobArray<OffsetPtr<TransitionConstant>>& transitions, const StateMachineConstant& machine,
                      const Where& where, Checker& check)
{
    for (uint32_t t = 0; t < transitions.count; ++t)
    {
        const TransitionConstant* transition = transitions[t].Get();
        // Builds on the caller's description, giving texts such as "transition 2 of state 1 of
        // state machine 0".
        auto name = [&] { return FormatString("transition %u of %s", t, where().c_str()); };
        if (transition == nullptr)
            return check.Fail(name() + " is missing");
        if (!ValidDestination(transition->m_DestinationState, machine.m_StateConstantArray.count,
                              machine.m_SelectorStateConstantArray.count))
            return check.Fail(FormatString("%s goes to %u with %u states and %u selectors", name().c_str(),
                                           transition->m_DestinationState, machine.m_StateConstantArray.count,
                                           machine.m_SelectorStateConstantArray.count));
        // The name lambda itself is passed on as the place, so no string is built unless a
        // condition is missing.
        if (!CheckConditions(transition->m_ConditionConstantArray, name, check))
            return false;
    }
    return true;
}

template<class Where>
bool CheckNode(const BlendTreeNodeConstant& node, uint32_t index, uint32_t nodeCount, uint32_t clipCount,
               const Where& where, Checker& check)
{
    auto name = [&] { return FormatString("node %u of %s", index, where().c_str()); };
    const uint32_t n = node.m_ChildIndices.count;
    for (uint32_t child : node.m_ChildIndices)
    {
        // A child must come after its parent in the array, which rules out cycles and lets a
        // descent through the tree end. For node 2 of 5, children 3 and 4 pass, while 1, 2 and 5
        // fail.
        if (child <= index || child >= nodeCount)
            return check.Fail(FormatString("%s has child %u of %u nodes", name().c_str(), child, nodeCount));
    }
    // Blend types are compared by number, so this relies on kBlendDirect being the highest valid
    // one.
    if (node.m_BlendType > kBlendDirect)
        return check.Fail(FormatString("%s has blend type %u", name().c_str(), node.m_BlendType));
    // kNoClip is the one value allowed outside the range; with a clipCount of 0 it is the only one
    // that passes.
    if (node.m_ClipID != kNoClip && node.m_ClipID >= clipCount)
        return check.Fail(FormatString("%s plays clip %u of %u", name().c_str(), node.m_ClipID, clipCount));
    // All three blocks must be present whatever the blend type, leaves included; the dereferences
    // further down depend on this.
    if (node.m_Blend1dData.IsNull() || node.m_Blend2dData.IsNull() || node.m_BlendDirectData.IsNull())
        return check.Fail(name() + " lacks its blend data");
    // Without children there is nothing to blend, so the array sizes of a leaf are not compared.
    if (n == 0)
        return true;
    // The expected size is 64-bit so that the pair count can be passed without being cut off.
    auto length = [&](uint32_t count, uint64_t expected, const char* what) {
        if (count == expected)
            return true;
        return check.Fail(FormatString("%s has %u %s for %u children", name().c_str(), count, what, n));
    };
    // Only the data of the node's own blend type has to match the child count; the blocks for
    // other types may have any size.
    if (node.m_BlendType == kBlendSimple1D)
        return length(node.m_Blend1dData->m_ChildThresholdArray.count, n, "thresholds");
    if (node.m_BlendType == kBlendDirect)
        return length(node.m_BlendDirectData->m_ChildBlendEventIDArray.count, n, "blend parameters");
    // With 1D and direct handled and larger values refused above, each remaining type is checked
    // as a 2D blend.
    const Blend2dDataConstant& data = *node.m_Blend2dData;
    // Widened before multiplying: 65536 children make 4294967296 pairs, which would wrap to 0 in
    // 32 bits and match an empty array.
    const uint64_t pairs = uint64_t(n) * n;
    if (!length(data.m_ChildPositionArray.count, n, "positions") ||
        !length(data.m_ChildMagnitudeArray.count, n, "magnitudes") ||
        !length(data.m_ChildPairVectorArray.count, pairs, "pair vectors") ||
        !length(data.m_ChildPairAvgMagInvArray.count, pairs, "pair magnitudes") ||
        !length(data.m_ChildNeighborListArray.count, n, "neighbour lists"))
        return false;
    for (const MotionNeighborList& list : data.m_ChildNeighborListArray)
    {
        for (uint32_t neighbour : list.m_NeighborArray)
        {
            // Neighbours are positions among this node's children, not node numbers in the tree,
            // hence the bound n.
            if (neighbour >= n)
                return check.Fail(FormatString("%s has neighbour %u of %u children", name().c_str(), neighbour, n));
        }
    }
    return true;
}

template<class Where>
bool CheckState(const StateConstant& state, const StateMachineConstant& machine, uint32_t clipCount,
                const Where& where, Checker& check)
{
    if (!CheckTransitions(state.m_TransitionConstantArray, machine, where, check))
        return false;
    const uint32_t treeCount = state.m_BlendTreeConstantArray.count;
    // One tree index per motion set: together with the layer check on motion sets, this ensures
    // that a layer's set has an entry in every state of its machine.
    if (state.m_BlendTreeConstantIndexArray.count != machine.m_MotionSetCount)
        return check.Fail(FormatString("%s has %u tree indices for %u motion sets", where().c_str(),
                                       state.m_BlendTreeConstantIndexArray.count, machine.m_MotionSetCount));
    for (int32_t tree : state.m_BlendTreeConstantIndexArray)
    {
        // -1 is accepted as a motion set without a tree. The sign is tested before the cast, which
        // would turn a negative index into a huge one.
        if (tree < -1 || (tree >= 0 && uint32_t(tree) >= treeCount))
            return check.Fail(FormatString("%s plays tree %d of %u", where().c_str(), tree, treeCount));
    }
    // Every tree is checked, including those that no motion set refers to.
    for (uint32_t t = 0; t < treeCount; ++t)
    {
        const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
        auto name = [&] { return FormatString("tree %u of %s", t, where().c_str()); };
        if (tree == nullptr)
            return check.Fail(name() + " is missing");
        const uint32_t nodeCount = tree->m_NodeArray.count;
        // A tree needs at least one node, so node 0 exists in any tree that passes.
        if (nodeCount == 0)
            return check.Fail(name() + " has no nodes");
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            const BlendTreeNodeConstant* node = tree->m_NodeArray[i].Get();
            if (node == nullptr)
                return check.Fail(FormatString("node %u of %s is missing", i, name().c_str()));
            if (!CheckNode(*node, i, nodeCount, clipCount, name, check))
                return false;
        }
    }
    return true;
}

bool CheckStateMachine(const StateMachineConstant& machine, uint32_t index, uint32_t clipCount, Checker& check)
{
    const uint32_t stateCount = machine.m_StateConstantArray.count;
    // A machine without states passes whatever its default state says. Otherwise the default must
    // be a plain state index; a selector is not accepted here.
    if (stateCount != 0 && machine.m_DefaultState >= stateCount)
        return check.Fail(FormatString("state machine %u starts in state %u of %u", index, machine.m_DefaultState, stateCount));
    for (uint32_t s = 0; s < stateCount; ++s)
    {
        const StateConstant* state = machine.m_StateConstantArray[s].Get();
        auto name = [&] { return FormatString("state %u of state machine %u", s, index); };
        if (state == nullptr)
            return check.Fail(name() + " is missing");
        if (!CheckState(*state, machine, clipCount, name, check))
            return false;
    }
    if (!CheckTransitions(machine.m_AnyStateTransitionConstantArray, machine,
                          [&] { return FormatString("any state of state machine %u", index); }, check))
        return false;
    for (uint32_t k = 0; k < machine.m_SelectorStateConstantArray.count; ++k)
    {
        const SelectorStateConstant* selector = machine.m_SelectorStateConstantArray[k].Get();
        auto name = [&] { return FormatString("selector %u of state machine %u", k, index); };
        if (selector == nullptr)
            return check.Fail(name() + " is missing");
        // Selector transitions are a type of their own, so they get a separate loop, but their
        // destinations and conditions follow the same rules as those of states.
        for (uint32_t t = 0; t < selector->m_TransitionConstantArray.count; ++t)
        {
            const SelectorTransitionConstant* transition = selector->m_TransitionConstantArray[t].Get();
            auto transitionName = [&] { return FormatString("transition %u of %s", t, name().c_str()); };
            if (transition == nullptr)
                return check.Fail(transitionName() + " is missing");
            if (!ValidDestination(transition->m_Destination, stateCount, machine.m_SelectorStateConstantArray.count))
                return check.Fail(FormatString("%s goes to %u with %u states and %u selectors", transitionName().c_str(),
                                               transition->m_Destination, stateCount,
                                               machine.m_SelectorStateConstantArray.count));
            if (!CheckConditions(transition->m_ConditionConstantArray, transitionName, check))
                return false;
        }
    }
    return true;
}

// Checks that each value's index lies inside the default array of its type. A float with index 3
// fails when there are 3 float defaults, since 0 to 2 are valid.
bool CheckValues(const ValueArrayConstant& values, const ValueArray& defaults, Checker& check)
{
    for (uint32_t i = 0; i < values.m_ValueArray.count; ++i)
    {
        const ValueConstant& value = values.m_ValueArray[i];
        uint32_t count = 0;
        switch (value.m_Type)
        {
            case kValueFloat: count = defaults.m_FloatValues.count; break;
            case kValueInt: count = defaults.m_IntValues.count; break;
            // Triggers share the bool array, so both types are measured against the same count.
            case kValueBool:
            case kValueTrigger: count = defaults.m_BoolValues.count; break;
            case kValuePosition: count = defaults.m_PositionValues.count; break;
            case kValueRotation: count = defaults.m_QuaternionValues.count; break;
            case kValueScale: count = defaults.m_ScaleValues.count; break;
            // This continue belongs to the for loop: values of other types skip the index test
            // instead of failing against a count of 0.
            default: continue; // no storage
        }
        if (value.m_Index >= count)
            return check.Fail(FormatString("value %u of type %u has index %u past its %u defaults", i, value.m_Type,
                                           value.m_Index, count));
    }
    return true;
}
}

bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount, std::string& reason)
{
    Checker check(reason);
    const uint32_t machineCount = constant.m_StateMachineArray.count;
    // Machines come before layers because the layer loop dereferences them and relies on none
    // being null.
    for (uint32_t m = 0; m < machineCount; ++m)
    {
        const StateMachineConstant* machine = constant.m_StateMachineArray[m].Get();
        if (machine == nullptr)
            return check.Fail(FormatString("state machine %u is missing", m));
        if (!CheckStateMachine(*machine, m, clipCount, check))
            return false;
    }
    for (uint32_t l = 0; l < constant.m_LayerArray.count; ++l)
    {
        const LayerConstant* layer = constant.m_LayerArray[l].Get();
        // A layer without a skeleton mask is refused with the same text as an absent layer.
        if (layer == nullptr || layer->m_SkeletonMask.IsNull())
            return check.Fail(FormatString("layer %u is missing", l));
        // This test has to precede the motion set lookup, which uses the index on the machine
        // array.
        if (layer->m_StateMachineIndex >= machineCount)
            return check.Fail(FormatString("layer %u plays state machine %u of %u", l, layer->m_StateMachineIndex, machineCount));
        const uint32_t motionSets = constant.m_StateMachineArray[layer->m_StateMachineIndex]->m_MotionSetCount;
        // A machine with 0 motion sets cannot be played by a layer, since even index 0 fails here.
        if (layer->m_StateMachineMotionSetIndex >= motionSets)
            return check.Fail(FormatString("layer %u plays motion set %u of %u", l, layer->m_StateMachineMotionSetIndex,
                                           motionSets));
    }
    // Both tables are required even when the controller has no values, because CheckValues takes
    // them by reference.
    if (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull())
        return check.Fail("the value table is missing");
    return CheckValues(*constant.m_Values, *constant.m_DefaultValues, check);
}
}
