/*
 * Turns a controller description in plain values into the linked constant records an
 * AnimatorController holds, and streams a controller to bytes. LayOutController goes through
 * layers, state machines and parameters in turn, and its helpers nest in the shape of the data:
 * machine, state, transition, condition. They share the one allocator passed down, and each
 * returns false at the first refusal, so a refusal anywhere reaches LayOutController's caller as
 * null. An array is resized before it is filled, and a record is created before it is linked.
 * MakeRingController supplies a ready description of any size for the same path.
 */
#include "tools/DataBuilder/ControllerBuilder.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace controller_builder
{
namespace
{
using kinovar::BlobArray;
using kinovar::OffsetPtr;
using kinovar::memory::Allocator;

// Lays out every element of a description list; false when refused.
template<class Element, class Source, class Fill>
bool LayOutArray(BlobArray<Element>& array, const std::vector<Source>& source, Allocator& allocator, Fill fill)
{
    // The array gets its final size before the first fill, so the element reference handed to fill
    // is not moved by a resize while nested arrays take memory from the same allocator. An empty
    // source asks for size 0 and, once that is granted, succeeds without calling fill.
    if (!kinovar::ResizeBlobArray(array, uint32_t(source.size()), &allocator))
        return false;
    for (size_t i = 0; i < source.size(); ++i)
    {
        // Stops at the first element that fails. Nothing laid out so far is rolled back; the
        // callers give up the whole constant instead.
        if (!fill(array[uint32_t(i)], source[i]))
            return false;
    }
    return true;
}

// For elements that need no memory of their own. The copying fill cannot fail, so false from here
// means the resize was refused.
template<class T>
bool LayOutValues(BlobArray<T>& array, const std::vector<T>& values, Allocator& allocator)
{
    return LayOutArray(array, values, allocator, [](T& target, const T& value) {
        target = value;
        return true;
    });
}

// An array of records, each made with its defaults and then filled.
template<class Record, class Source, class Fill>
bool LayOutRecords(BlobArray<OffsetPtr<Record>>& array, const std::vector<Source>& source, Allocator& allocator,
                   Fill fill)
{
    // The array holds pointers, so two things can be refused: the array's own resize, then one
    // allocation per record. Three conditions take one array of three pointers and three separate
    // records.
    return LayOutArray(array, source, allocator, [&](OffsetPtr<Record>& pointer, const Source& description) {
        Record* record = kinovar::CreateBlobRecord<Record>(&allocator);
        if (record == nullptr)
            return false;
        pointer.Set(record);
        return fill(*record, description);
    });
}

// Conditions hold plain values only, so nothing below this level allocates. State, any-state and
// selector transitions all end here.
bool LayOutConditions(BlobArray<OffsetPtr<kinovar::ConditionConstant>>& array, const std::vector<Condition>& source,
                      Allocator& allocator)
{
    return LayOutRecords(array, source, allocator, [](kinovar::ConditionConstant& c, const Condition& d) {
        c.m_ConditionMode = d.mode;
        c.m_EventID = d.eventID;
        c.m_EventThreshold = d.threshold;
        c.m_ExitTime = d.exitTime;
        return true;
    });
}

// Serves both a state's own transitions and a machine's any-state transitions. The destination is
// copied as given, without comparing it to the number of states.
bool LayOutTransitions(BlobArray<OffsetPtr<kinovar::TransitionConstant>>& array, const std::vector<Transition>& source,
                       Allocator& allocator)
{
    return LayOutRecords(array, source, allocator, [&allocator](kinovar::TransitionConstant& t, const Transition& d) {
        t.m_DestinationState = d.destination;
        t.m_FullPathID = d.fullPathID;
        t.m_ID = d.id;
        t.m_UserID = d.userID;
        t.m_TransitionDuration = d.duration;
        t.m_TransitionOffset = d.offset;
        t.m_ExitTime = d.exitTime;
        t.m_HasExitTime = d.hasExitTime;
        t.m_HasFixedDuration = d.hasFixedDuration;
        t.m_InterruptionSource = d.interruptionSource;
        t.m_OrderedInterruption = d.orderedInterruption;
        t.m_CanTransitionToSelf = d.canTransitionToSelf;
        // The conditions come last because they are the one step here that can be refused, and
        // their result stands for the whole transition.
        return LayOutConditions(t.m_ConditionConstantArray, d.conditions, allocator);
    });
}

bool LayOutNode(kinovar::BlendTreeNodeConstant& n, const BlendNode& d, Allocator& allocator)
{
    n.m_BlendType = d.blendType;
    n.m_BlendEventID = d.eventID;
    n.m_BlendEventYID = d.eventYID;
    n.m_ClipID = d.clipID;
    n.m_Duration = d.duration;
    n.m_CycleOffset = d.cycleOffset;
    n.m_Mirror = d.mirror;
    // Every node gets all three kinds of blend data, whatever its blend type, so the three
    // pointers are set even on a leaf that only names a clip. The kinds a node does not use simply
    // have arrays of size 0.
    kinovar::Blend1dDataConstant* blend1d = kinovar::CreateBlobRecord<kinovar::Blend1dDataConstant>(&allocator);
    kinovar::Blend2dDataConstant* blend2d = kinovar::CreateBlobRecord<kinovar::Blend2dDataConstant>(&allocator);
    kinovar::BlendDirectDataConstant* direct = kinovar::CreateBlobRecord<kinovar::BlendDirectDataConstant>(&allocator);
    if (blend1d == nullptr || blend2d == nullptr || direct == nullptr)
        return false;
    n.m_Blend1dData.Set(blend1d);
    n.m_Blend2dData.Set(blend2d);
    n.m_BlendDirectData.Set(direct);
    direct->m_NormalizedBlendValues = d.normalizedBlendValues;
    // Each list is copied with its own length and none is compared with another, so a description
    // must itself keep thresholds or positions in step with the children. The chain stops at the
    // first refused array.
    return LayOutValues(n.m_ChildIndices, d.children, allocator) &&
           LayOutValues(blend1d->m_ChildThresholdArray, d.thresholds, allocator) &&
           LayOutValues(blend2d->m_ChildPositionArray, d.positions, allocator) &&
           LayOutValues(blend2d->m_ChildMagnitudeArray, d.magnitudes, allocator) &&
           LayOutValues(blend2d->m_ChildPairVectorArray, d.pairVectors, allocator) &&
           LayOutValues(blend2d->m_ChildPairAvgMagInvArray, d.pairAverageMagnitudeInverses, allocator) &&
           LayOutArray(blend2d->m_ChildNeighborListArray, d.neighbours, allocator,
                       [&allocator](kinovar::MotionNeighborList& list, const std::vector<uint32_t>& neighbours) {
                           // The neighbour lists sit directly in the array rather than behind
                           // pointers, hence LayOutArray and not LayOutRecords. For {{1, 2}, {0}}
                           // the outer array has two lists, of sizes 2 and 1.
                           return LayOutValues(list.m_NeighborArray, neighbours, allocator);
                       }) &&
           LayOutValues(direct->m_ChildBlendEventIDArray, d.directEventIDs, allocator);
}

bool LayOutState(kinovar::StateConstant& s, const State& d, Allocator& allocator)
{
    s.m_NameID = d.nameID;
    s.m_PathID = d.pathID;
    s.m_FullPathID = d.fullPathID;
    s.m_TagID = d.tagID;
    s.m_SpeedParamID = d.speedParamID;
    s.m_MirrorParamID = d.mirrorParamID;
    s.m_CycleOffsetParamID = d.cycleOffsetParamID;
    s.m_Speed = d.speed;
    s.m_CycleOffset = d.cycleOffset;
    s.m_IKOnFeet = d.ikOnFeet;
    s.m_WriteDefaultValues = d.writeDefaultValues;
    s.m_Loop = d.loop;
    s.m_Mirror = d.mirror;
    // The tree indices are copied independently of the trees, so the description has to keep the
    // two lists consistent. Each tree is a bare list of nodes, which is why a tree record needs
    // nothing but its node array.
    return LayOutTransitions(s.m_TransitionConstantArray, d.transitions, allocator) &&
           LayOutValues(s.m_BlendTreeConstantIndexArray, d.treeIndices, allocator) &&
           LayOutRecords(s.m_BlendTreeConstantArray, d.trees, allocator,
                         [&allocator](kinovar::BlendTreeConstant& tree, const std::vector<BlendNode>& nodes) {
                             return LayOutRecords(tree.m_NodeArray, nodes, allocator,
                                                  [&allocator](kinovar::BlendTreeNodeConstant& n, const BlendNode& node) {
                                                      return LayOutNode(n, node, allocator);
                                                  });
                         });
}

bool LayOutStateMachine(kinovar::StateMachineConstant& m, const StateMachine& d, Allocator& allocator)
{
    // The default state and the motion set count are taken as given, not derived from the states
    // or layers.
    m.m_DefaultState = d.defaultState;
    m.m_MotionSetCount = d.motionSetCount;
    return LayOutRecords(m.m_StateConstantArray, d.states, allocator,
                         [&allocator](kinovar::StateConstant& s, const State& state) {
                             return LayOutState(s, state, allocator);
                         }) &&
           LayOutTransitions(m.m_AnyStateTransitionConstantArray, d.anyStateTransitions, allocator) &&
           LayOutRecords(m.m_SelectorStateConstantArray, d.selectors, allocator,
                         [&allocator](kinovar::SelectorStateConstant& s, const Selector& selector) {
                             s.m_FullPathID = selector.fullPathID;
                             s.m_IsEntry = selector.isEntry;
                             return LayOutRecords(s.m_TransitionConstantArray, selector.transitions, allocator,
                                                  [&allocator](kinovar::SelectorTransitionConstant& t,
                                                               const SelectorTransition& transition) {
                                                      t.m_Destination = transition.destination;
                                                      return LayOutConditions(t.m_ConditionConstantArray,
                                                                              transition.conditions, allocator);
                                                  });
                         });
}

bool LayOutLayer(kinovar::LayerConstant& l, const Layer& d, Allocator& allocator)
{
    l.m_StateMachineIndex = d.stateMachine;
    l.m_StateMachineMotionSetIndex = d.motionSet;
    l.m_BodyMask = d.bodyMask;
    l.m_Binding = d.binding;
    l.m_LayerBlendingMode = d.blendingMode;
    l.m_DefaultWeight = d.defaultWeight;
    l.m_IKPass = d.ikPass;
    l.m_SyncedLayerAffectsTiming = d.syncedLayerAffectsTiming;
    // The mask record is made even when the description lists no entries, so a finished layer has
    // a mask pointer in all cases, with an empty array behind it.
    kinovar::SkeletonMask* mask = kinovar::CreateBlobRecord<kinovar::SkeletonMask>(&allocator);
    if (mask == nullptr)
        return false;
    l.m_SkeletonMask.Set(mask);
    return LayOutArray(mask->m_Data, d.skeletonMask, allocator,
                       [](kinovar::SkeletonMaskElement& element, const std::pair<uint32_t, float>& entry) {
                           element.m_PathHash = entry.first;
                           element.m_Weight = entry.second;
                           return true;
                       });
}

// Splits one mixed parameter list into a default array per type, while each value entry records
// where its default went. For float, bool, float, trigger the indices are 0, 0, 1, 1: two floats,
// and two flags in the bool array.
bool LayOutParameters(kinovar::ControllerConstant& constant, const std::vector<Parameter>& parameters,
                      Allocator& allocator)
{
    // Made with room for every parameter at once, since the loop below writes the entries by
    // position.
    kinovar::ValueArrayConstant* values = kinovar::CreateValueArrayConstant(uint32_t(parameters.size()), allocator);
    kinovar::ValueArray* defaults = kinovar::CreateBlobRecord<kinovar::ValueArray>(&allocator);
    if (values == nullptr || defaults == nullptr)
        return false;
    constant.m_Values.Set(values);
    constant.m_DefaultValues.Set(defaults);
    std::vector<bool> bools;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<kinovar::float4> positions, rotations, scales;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const Parameter& p = parameters[i];
        uint32_t index = 0;
        switch (p.type)
        {
            case kinovar::kValueFloat: index = uint32_t(floats.size()); floats.push_back(p.floatDefault); break;
            case kinovar::kValueInt: index = uint32_t(ints.size()); ints.push_back(p.intDefault); break;
            case kinovar::kValueBool:
            // Triggers share the bool array with bools, so the two types also share one run of
            // indices.
            case kinovar::kValueTrigger: index = uint32_t(bools.size()); bools.push_back(p.boolDefault); break;
            case kinovar::kValuePosition: index = uint32_t(positions.size()); positions.push_back(p.vectorDefault); break;
            case kinovar::kValueRotation: index = uint32_t(rotations.size()); rotations.push_back(p.vectorDefault); break;
            case kinovar::kValueScale: index = uint32_t(scales.size()); scales.push_back(p.vectorDefault); break;
            // A type outside the list adds no default and keeps index 0.
            default: break;
        }
        // The order here is id, type ID, type, index, whereas Parameter declares type before
        // typeID. Both are uint32_t, so swapping them would still compile.
        values->m_ValueArray[uint32_t(i)] = {p.id, p.typeID, p.type, index};
    }
    if (!kinovar::ResizeBlobArray(defaults->m_BoolValues, uint32_t(bools.size()), &allocator))
        return false;
    // std::vector<bool> packs its flags into bits, so they are unpacked one at a time into
    // elements of their own.
    for (size_t i = 0; i < bools.size(); ++i)
        defaults->m_BoolValues[uint32_t(i)] = bools[i];
    return LayOutValues(defaults->m_IntValues, ints, allocator) && LayOutValues(defaults->m_FloatValues, floats, allocator) &&
           LayOutValues(defaults->m_PositionValues, positions, allocator) &&
           LayOutValues(defaults->m_QuaternionValues, rotations, allocator) &&
           LayOutValues(defaults->m_ScaleValues, scales, allocator);
}
}

kinovar::ControllerConstant* LayOutController(const Controller& description, Allocator& allocator)
{
    kinovar::ControllerConstant* constant = kinovar::CreateBlobRecord<kinovar::ControllerConstant>(&allocator);
    if (constant == nullptr)
        return nullptr;
    // The parts are tried in order and the first refusal skips the rest. What was already placed
    // stays in the allocator, which the caller owns.
    const bool complete =
        LayOutRecords(constant->m_LayerArray, description.layers, allocator,
                      [&allocator](kinovar::LayerConstant& l, const Layer& layer) { return LayOutLayer(l, layer, allocator); }) &&
        LayOutRecords(constant->m_StateMachineArray, description.stateMachines, allocator,
                      [&allocator](kinovar::StateMachineConstant& m, const StateMachine& machine) {
                          return LayOutStateMachine(m, machine, allocator);
                      }) &&
        LayOutParameters(*constant, description.parameters, allocator);
    return complete ? constant : nullptr;
}

AnimatorController* NewAnimatorController(const Controller& description, const char* name, uint32_t clipCount)
{
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::Produce(kClassAnimatorController, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    controller->SetName(name);
    // The records are laid out in the controller's own allocator, not a temporary one, so that
    // they stay with the controller that refers to them.
    controller->SetControllerConstant(LayOutController(description, controller->GetControllerAllocator()));
    // The count comes from the caller and is not worked out from the clip IDs the blend nodes use.
    controller->GetAnimationClips().resize_initialized(clipCount);
    return controller;
}

std::vector<uint8_t> WriteAnimatorController(AnimatorController& controller)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    controller.VirtualRedirectTransfer(transfer);
    // Writing is completed before the length and the blocks are read, so that they cover the whole
    // stream.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The writer keeps its data in blocks of kCacheSize bytes, joined here into one run. Each step
    // starts on a block boundary and the last copies only the remainder: two full blocks and 10
    // bytes give three copies, the last of 10.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

Controller MakeRingController(uint32_t stateCount)
{
    Controller controller;
    // The IDs 1001 and 1002 must match the event IDs of the conditions below, which are formed as
    // 1000 + step.
    controller.parameters = {{.id = 1001, .type = kinovar::kValueFloat}, {.id = 1002, .type = kinovar::kValueFloat}};
    StateMachine machine;
    for (uint32_t i = 0; i < stateCount; ++i)
    {
        State state;
        state.nameID = 2000 + i;
        state.treeIndices = {0};
        BlendNode leaf;
        leaf.clipID = 0;
        // One tree made of one leaf node, the tree that index 0 above refers to.
        state.trees = {{leaf}};
        for (uint32_t step : {1u, 2u})
        {
            Transition transition;
            // The modulo closes the ring: with 5 states, state 4 leads to 0 and 1. With 2 states
            // the second transition leads back to its own state, and with 1 both do. With 0 states
            // the loop never runs, so there is no division by zero.
            transition.destination = (i + step) % stateCount;
            // Both parameters default to 0, below the 0.5 threshold, so no transition's condition
            // holds until a parameter is raised.
            transition.conditions = {{.mode = kinovar::kConditionGreater, .eventID = 1000 + step, .threshold = 0.5f}};
            state.transitions.push_back(transition);
        }
        machine.states.push_back(state);
    }
    controller.stateMachines = {machine};
    // A default layer refers to state machine 0, the only one here.
    controller.layers = {Layer{}};
    return controller;
}
}
