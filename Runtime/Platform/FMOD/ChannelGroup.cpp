// Channel groups: a tree whose volumes multiply, each with its unit chain.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

using namespace SoundLibrary;

namespace
{
// Downcast with no runtime check: it holds because each handle given out as a ChannelGroup here
// points at a GroupImpl. A null pointer stays null through it, so callers test for null before
// they read a field.
GroupImpl* Impl(FMOD::ChannelGroup* group)
{
    return static_cast<GroupImpl*>(group);
}

// Every group call goes into the journal when tests switch it on.
FMOD_RESULT RecordCall(const GroupImpl* group, FMOD_RESULT result, const char* format, ...)
    __attribute__((format(printf, 3, 4), noinline, cold));

// Formats the call's text and writes it to the journal, adding the numeric code only when the call
// failed. It hands result back unchanged, which lets TAVIX_GROUP_NOTE stand directly in a return
// statement.
FMOD_RESULT RecordCall(const GroupImpl* group, FMOD_RESULT result, const char* format, ...)
{
    // vsnprintf cuts longer text at 191 characters and still terminates it, so a long name
    // shortens the entry instead of overrunning the buffer.
    char call[192];
    va_list args;
    va_start(args, format);
    vsnprintf(call, sizeof(call), format, args);
    va_end(args);
    if (result == FMOD_OK)
        JournalRecord("group %s: %s", group->name, call);
    else
        JournalRecord("group %s: %s -> %d", group->name, call, static_cast<int>(result));
    return result;
}

// Lets addGroup name its child in the journal even when the call was refused because that child is
// null.
const char* NameOf(const FMOD::ChannelGroup* group)
{
    return group ? static_cast<const GroupImpl*>(group)->name : "null";
}
}

// The journal is off outside tests: its check stays inline, so a call pays no
// variadic frame (which spills every float register) for it.
#define TAVIX_GROUP_NOTE(group, result, ...) \
    (JournalOn() ? RecordCall((group), (result), __VA_ARGS__) : (result))

FMOD_RESULT FMOD::ChannelGroup::release()
{
    GroupImpl* group = Impl(this);
    // The lock belongs to the system, not the group, so the guard can still unlock it after
    // DestroyGroup has run. The return expression is evaluated before the guard goes, so journal
    // entries are written under the lock too.
    Mutex::AutoLock guard(group->system->lock);
    // The master group can't be released through this call; addGroup likewise refuses to place it
    // under another group.
    if (group == group->system->master)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "release()");
    // Noted before the destruction because RecordCall reads group->name, which must not be touched
    // afterwards.
    TAVIX_GROUP_NOTE(group, FMOD_OK, "release()");
    DestroyGroup(group);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::addGroup(ChannelGroup* child)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    FMOD_RESULT result = FMOD_OK;
    // Null gets its own error code and is tested first, since the next branch dereferences the
    // child. That branch relies on short-circuit order: SetGroupParent runs only once the child is
    // known to share this system and not to be its master.
    if (child == nullptr)
        result = FMOD_ERR_INVALID_HANDLE;
    else if (Impl(child)->system != group->system || child == group->system->master ||
             !SetGroupParent(Impl(child), group))
        result = FMOD_ERR_INVALID_PARAM;
    return TAVIX_GROUP_NOTE(group, result, "addGroup(%s)", NameOf(child));
}

FMOD_RESULT FMOD::ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    if (parent == nullptr)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "getParentGroup()");
    *parent = group->parent;
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "getParentGroup()");
}

FMOD_RESULT FMOD::ChannelGroup::getNumGroups(int* numgroups)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    if (numgroups == nullptr)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "getNumGroups()");
    *numgroups = group->children.count;
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "getNumGroups()");
}

FMOD_RESULT FMOD::ChannelGroup::getGroup(int index, ChannelGroup** child)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    // The upper bound is checked under the same lock as the read, but an index can go stale
    // between two calls if another thread changes the children in between.
    if (child == nullptr || index < 0 || index >= group->children.count)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "getGroup(%d)", index);
    *child = group->children.items[index];
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "getGroup(%d)", index);
}

FMOD_RESULT FMOD::ChannelGroup::setVolume(float volume)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    // NaN and infinities are refused along with negatives, as one such factor would spoil every
    // product it enters. There is no upper limit: 2.0 is stored as it is.
    if (!std::isfinite(volume) || volume < 0.0f)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "setVolume(%g)", volume);
    group->volume = volume;
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "setVolume(%g)", volume);
}

// Reports this group's own factor, not the product with its parents: a group at 0.5 under a parent
// at 0.5 still answers 0.5.
FMOD_RESULT FMOD::ChannelGroup::getVolume(float* volume)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    if (volume == nullptr)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "getVolume()");
    *volume = group->volume;
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "getVolume()");
}

FMOD_RESULT FMOD::ChannelGroup::setMute(bool mute)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    // Kept apart from volume, so unmuting brings back the level that was set before.
    group->mute = mute;
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "setMute(%d)", mute ? 1 : 0);
}

FMOD_RESULT FMOD::ChannelGroup::getMute(bool* mute)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    if (mute == nullptr)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "getMute()");
    *mute = group->mute;
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "getMute()");
}

FMOD_RESULT FMOD::ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    if (dsp == nullptr)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_HANDLE, "addDSP(null)");
    UnitImpl* unit = static_cast<UnitImpl*>(dsp);
    // A local, always terminated copy of at most 31 characters for the journal, since the
    // description's name may fill its 32 bytes without a terminator.
    char name[32];
    memcpy(name, unit->description.name, sizeof(name));
    name[31] = '\0';
    // Only user units of this same system that are not tied to a playing slot may join a group's
    // chain. The test comes before any link is changed, so a refused unit keeps its connections.
    if (unit->system != group->system || unit->kind != kUnitUser || unit->playingSlot >= 0)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "addDSP(%s)", name);
    // Old links go first, so the unit enters the chain with none left over from an earlier place.
    DetachUnit(unit);
    // The unit takes the head's inputs and becomes its only input.
    UnitImpl* head = group->head;
    while (head->inputs.count > 0)
    {
        // Taking item 0 until the list is empty keeps the inputs in order. With head fed by A and
        // B, the loop leaves the unit fed by A and B, and the connect after it leaves head fed by
        // the unit alone. Both ends of each old link are removed, as inputs and outputs mirror
        // each other.
        UnitImpl* below = head->inputs.items[0];
        head->inputs.RemoveAt(0);
        below->outputs.Remove(head);
        if (!ConnectUnit(unit, below))
            return TAVIX_GROUP_NOTE(group, FMOD_ERR_MEMORY, "addDSP(%s)", name);
    }
    if (!ConnectUnit(head, unit))
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_MEMORY, "addDSP(%s)", name);
    // No connection object is handed out: a caller that passes a pointer gets null even on
    // success.
    if (connection)
        *connection = nullptr;
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "addDSP(%s)", name);
}

FMOD_RESULT FMOD::ChannelGroup::getDSPHead(DSP** dsp)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    if (dsp == nullptr)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "getDSPHead()");
    *dsp = group->head;
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "getDSPHead()");
}

FMOD_RESULT FMOD::ChannelGroup::getName(char* name, int namelen)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    if (name == nullptr || namelen <= 0)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "getName()");
    // Copies at most namelen - 1 characters and ends the buffer by hand, because strncpy adds no
    // terminator when the name fills the space. With namelen 4, "music" comes back as "mus" and
    // the call still succeeds.
    strncpy(name, group->name, static_cast<size_t>(namelen) - 1);
    name[namelen - 1] = '\0';
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "getName()");
}

FMOD_RESULT FMOD::ChannelGroup::getNumChannels(int* numchannels)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock guard(group->system->lock);
    if (numchannels == nullptr)
        return TAVIX_GROUP_NOTE(group, FMOD_ERR_INVALID_PARAM, "getNumChannels()");
    // Counted afresh by scanning every slot, so the cost follows maxChannels. Only slots playing
    // directly in this group count; those in child groups do not.
    int count = 0;
    for (int i = 0; i < group->system->maxChannels; ++i)
        if (group->system->slots[i].state == kChannelPlaying && group->system->slots[i].group == group)
            ++count;
    *numchannels = count;
    return TAVIX_GROUP_NOTE(group, FMOD_OK, "getNumChannels()");
}
