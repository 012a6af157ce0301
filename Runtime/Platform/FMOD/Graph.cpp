// The unit graph and the groups built on it (lock held throughout).
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

namespace SoundLibrary
{
// Builds and edits the graph the mixer walks: units joined by edges, and groups made of a mix unit
// feeding a head unit. An edge lives in two lists, the consumer's inputs and the source's outputs,
// and edits update both so that neither points at a freed unit. A child group hangs under its
// parent by its head feeding the parent's mix, and the parent and children pointers mirror that
// edge. Units must be unlinked before DestroyUnit. Nothing here takes the System's lock; callers
// hold it.
bool AllocateUnitBuffers(SystemImpl* system, UnitImpl* unit)
{
    if (unit->inBuffer != nullptr)
        return true;
    // Two floats for each frame: a bufferLength of 1024 gives 8192 bytes a buffer.
    const size_t bytes = sizeof(float) * 2 * system->bufferLength;
    unit->inBuffer = static_cast<float*>(Allocate(bytes, FMOD_MEMORY_DSP_BUFFER));
    unit->outBuffer = static_cast<float*>(Allocate(bytes, FMOD_MEMORY_DSP_BUFFER));
    if (unit->inBuffer == nullptr || unit->outBuffer == nullptr)
    {
        // Units have both buffers or neither, which is why the test of inBuffer alone is enough
        // above.
        FreeUnitBuffers(unit);
        return false;
    }
    memset(unit->inBuffer, 0, bytes);
    memset(unit->outBuffer, 0, bytes);
    return true;
}

void FreeUnitBuffers(UnitImpl* unit)
{
    Free(unit->inBuffer, FMOD_MEMORY_DSP_BUFFER);
    Free(unit->outBuffer, FMOD_MEMORY_DSP_BUFFER);
    unit->inBuffer = nullptr;
    unit->outBuffer = nullptr;
}

UnitImpl* CreateUnit(SystemImpl* system, UnitKind kind, const char* name)
{
    UnitImpl* unit = NewObject<UnitImpl>();
    if (unit == nullptr)
        return nullptr;
    unit->system = system;
    unit->kind = kind;
    // Goes through FMOD::DSP first, because callbacks treat the handle as that base class, whose
    // address may differ from the unit's own.
    unit->state.instance = reinterpret_cast<FMOD_DSP*>(static_cast<FMOD::DSP*>(unit));
    if (name != nullptr)
        strncpy(unit->description.name, name, sizeof(unit->description.name) - 1);
    // Buffers exist while the mixer runs; a unit made before init gets them there.
    if ((system->initialised || system->root != nullptr) && !AllocateUnitBuffers(system, unit))
    {
        DeleteObject(unit);
        return nullptr;
    }
    if (!system->units.Push(unit))
    {
        FreeUnitBuffers(unit);
        DeleteObject(unit);
        return nullptr;
    }
    return unit;
}

void DestroyUnit(UnitImpl* unit)
{
    // Only the System's list is updated; edges in neighbouring units would be left dangling, so
    // callers detach or disconnect first.
    unit->system->units.Remove(unit);
    FreeUnitBuffers(unit);
    unit->inputs.Release();
    unit->outputs.Release();
    DeleteObject(unit);
}

// Searches upstream from the first unit. With A feeding B and B feeding C, UnitFeeds(C, A) is true
// and UnitFeeds(A, C) is false. It ends only because the graph has no loops.
bool UnitFeeds(const UnitImpl* from, const UnitImpl* to)
{
    if (from == to)
        return true;
    for (int i = 0; i < from->inputs.count; ++i)
        if (UnitFeeds(from->inputs.items[i], to))
            return true;
    return false;
}

bool ConnectUnit(UnitImpl* output, UnitImpl* input, int at)
{
    // An existing edge counts as success and keeps its place, so a source is never summed twice
    // into one unit.
    if (output->inputs.IndexOf(input) >= 0)
        return true;
    // A negative position appends.
    if (!output->inputs.Insert(at < 0 ? output->inputs.count : at, input))
        return false;
    if (!input->outputs.Push(output))
    {
        // Takes back the first half, so a failure leaves no one-sided edge.
        output->inputs.Remove(input);
        return false;
    }
    return true;
}

void DisconnectUnit(UnitImpl* unit, bool inputs, bool outputs)
{
    if (inputs)
    {
        for (int i = 0; i < unit->inputs.count; ++i)
            unit->inputs.items[i]->outputs.Remove(unit);
        unit->inputs.count = 0;
    }
    if (outputs)
    {
        for (int i = 0; i < unit->outputs.count; ++i)
            unit->outputs.items[i]->inputs.Remove(unit);
        unit->outputs.count = 0;
    }
}

void DetachUnit(UnitImpl* unit)
{
    // Each output takes the unit's inputs in its place, in their order.
    for (int o = 0; o < unit->outputs.count; ++o)
    {
        UnitImpl* output = unit->outputs.items[o];
        // The unit's place is kept for its inputs. With output inputs A, U, B and U fed by X and
        // Y, at is 1; X goes in at 1 and Y at 2, giving A, X, Y, B.
        int at = output->inputs.IndexOf(unit);
        output->inputs.RemoveAt(at);
        for (int i = 0; i < unit->inputs.count; ++i)
        {
            UnitImpl* input = unit->inputs.items[i];
            // This input already feeds the output directly; a second edge would double its signal.
            if (output->inputs.IndexOf(input) >= 0)
                continue;
            if (output->inputs.Insert(at, input))
            {
                ++at;
                input->outputs.Push(output);
            }
        }
    }
    for (int i = 0; i < unit->inputs.count; ++i)
        unit->inputs.items[i]->outputs.Remove(unit);
    unit->inputs.count = 0;
    unit->outputs.count = 0;
}

GroupImpl* CreateGroup(SystemImpl* system, const char* name, GroupImpl* parent)
{
    GroupImpl* group = NewObject<GroupImpl>();
    if (group == nullptr)
        return nullptr;
    group->system = system;
    // The name must not be null.
    const size_t length = strlen(name);
    group->name = static_cast<char*>(Allocate(length + 1, FMOD_MEMORY_NORMAL));
    group->head = CreateUnit(system, kUnitGroupHead, name);
    group->mix = CreateUnit(system, kUnitGroupMix, "ChannelGroup mix");
    if (group->name == nullptr || group->head == nullptr || group->mix == nullptr || !system->groups.Push(group))
    {
        // Whatever was made is undone. No edges exist yet, so the units can be destroyed without
        // disconnecting them.
        system->groups.Remove(group);
        if (group->head)
            DestroyUnit(group->head);
        if (group->mix)
            DestroyUnit(group->mix);
        Free(group->name, FMOD_MEMORY_NORMAL);
        DeleteObject(group);
        return nullptr;
    }
    memcpy(group->name, name, length + 1);
    group->head->group = group;
    group->mix->group = group;
    ConnectUnit(group->head, group->mix);
    // Without a parent, a group is wired to the root only while the System has no master; later
    // ones stay unconnected until they get a parent.
    if (parent != nullptr)
        SetGroupParent(group, parent);
    else if (system->root != nullptr && system->master == nullptr)
        ConnectUnit(system->root, group->head); // the master group
    return group;
}

bool SetGroupParent(GroupImpl* group, GroupImpl* parent)
{
    // Refuses a parent that is the group itself or one of its descendants, which would make a
    // loop. The parent must not be null.
    for (const GroupImpl* above = parent; above != nullptr; above = above->parent)
        if (above == group)
            return false;
    if (group->parent != nullptr)
    {
        group->parent->children.Remove(group);
        group->parent->mix->inputs.Remove(group->head);
        group->head->outputs.Remove(group->parent->mix);
        group->parent = nullptr;
    }
    if (!parent->children.Push(group))
        return false;
    if (!ConnectUnit(parent->mix, group->head))
    {
        parent->children.Remove(group);
        return false;
    }
    group->parent = parent;
    return true;
}

void DestroyGroup(GroupImpl* group)
{
    SystemImpl* system = group->system;
    // Null when the master itself goes; its channels then have no group, and the mixer skips them.
    GroupImpl* master = system->master != group ? system->master : nullptr;
    // Channels and child groups move up to the master group.
    for (int i = 0; system->slots != nullptr && i < system->maxChannels; ++i)
        if (system->slots[i].state != kChannelFree && system->slots[i].group == group)
            system->slots[i].group = master;
    while (group->children.count > 0)
    {
        GroupImpl* child = group->children.items[group->children.count - 1];
        if (master != nullptr)
        {
            SetGroupParent(child, master);
        }
        else
        {
            group->children.RemoveAt(group->children.count - 1);
            // Only the way out is cut, so the child keeps its own head, mix and effects.
            DisconnectUnit(child->head, false, true);
            child->parent = nullptr;
        }
    }
    if (group->parent != nullptr)
        group->parent->children.Remove(group);
    // The caller's units in the chain are detached and stay the caller's.
    while (group->head->inputs.count > 0 && group->head->inputs.items[0] != group->mix)
        DetachUnit(group->head->inputs.items[0]);
    // This also removes the head from the parent's mix, or from the root.
    DisconnectUnit(group->head, true, true);
    DisconnectUnit(group->mix, true, true);
    DestroyUnit(group->head);
    DestroyUnit(group->mix);
    group->children.Release();
    system->groups.Remove(group);
    Free(group->name, FMOD_MEMORY_NORMAL);
    DeleteObject(group);
}
}
