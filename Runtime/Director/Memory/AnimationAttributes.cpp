/*
 * Turns a fixed list of attribute names into a lookup table of CRC-32 IDs. The first request that
 * needs the table hashes the names in list order, and later requests read the same finished
 * entries. A name's place in the list is its index in the table, so both lookups depend on that
 * order.
 */
#include "Runtime/Director/Memory/AnimationAttributes.h"

#include <cstring>

#include "Runtime/Utilities/Crc32.h"

namespace kinovar
{
namespace
{
// The order is a contract: the header's constants index this list, with "GravityWeight" at 43 and
// "PositionX" to "ScaleZ" at 92 to 101, and a name inserted before them would shift them. If the
// list were shorter than the count, its tail would be null pointers and strlen below would read
// through them.
const char* const kAnimationAttributeNames[kAnimationAttributeCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax",
    "MaxMin", "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC",
    "WeightD", "WeightE", "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem", "DampTime", "DeltaTime",
    "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI",
    "XO", "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime",
    "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight", "TransitionTime",
    "BlendWeight", "StateWeight", "StabilizeFeet", "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR",
    "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX", "RightFootX", "LeftFootSpeedT",
    "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ", "LeftFootStableT", "LeftFootStableQ", "RightFootStableT",
    "RightFootStableQ", "RootSpeedT", "RootSpeedQ", "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX",
    "PlantFeet", "LeftFootSafeX", "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX",
    "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve",
};

struct AttributeTable
{
    AnimationAttribute entries[kAnimationAttributeCount];

    AttributeTable()
    {
        std::memset(entries, 0, sizeof(entries));
        for (uint32_t i = 0; i < kAnimationAttributeCount; ++i)
            entries[i] = {ComputeCrc32(kAnimationAttributeNames[i], std::strlen(kAnimationAttributeNames[i])),
                          kAnimationAttributeNames[i]};
    }
};
}

const AnimationAttribute* GetAnimationAttributeTable()
{
    // A function-local static: built once, by whichever thread asks first.
    static const AttributeTable s_Table;
    return s_Table.entries;
}

uint32_t GetAnimationAttributeID(uint32_t index)
{
    // The range test comes first: 102 gives the ID of "DynamicCurve", while 103 gives 0 without
    // building the table.
    return index < kAnimationAttributeCount ? GetAnimationAttributeTable()[index].id : 0;
}
}
