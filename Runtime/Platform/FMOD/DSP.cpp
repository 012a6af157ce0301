// Effect units and the graph calls on them.
#include <cstring>

#include "Runtime/Platform/FMOD/SoundLibraryInternal.h"

using namespace SoundLibrary;

namespace
{
// Turns the public DSP calls into work on UnitImpl: a DSP pointer is a UnitImpl seen through its
// base class, so the cast back needs no lookup and does no check. Calls that touch edges, bypass
// or effect state hold the owning System's lock, the one the mix runs under, so the graph cannot
// change in the middle of a block. An edge is stored twice, in one unit's inputs and the other's
// outputs, and both lists have to change together. Effect callbacks called from here run with that
// lock held.
UnitImpl* Impl(FMOD::DSP* dsp)
{
    return static_cast<UnitImpl*>(dsp);
}
}

FMOD_RESULT FMOD::DSP::release()
{
    UnitImpl* unit = Impl(this);
    SystemImpl* system = unit->system;
    // The lock belongs to the System, not to the unit, so guard can still unlock it after
    // DestroyUnit has freed the unit.
    Mutex::AutoLock guard(system->lock);
    // Group heads, group mixes and the root belong to the layer; a caller may release only units
    // of the user kind.
    if (unit->kind != kUnitUser)
        return FMOD_ERR_INVALID_PARAM;
    // A channel playing this unit would otherwise keep a pointer to freed memory.
    if (unit->playingSlot >= 0)
        StopChannelNow(system, unit->playingSlot);
    // Joins the unit's inputs to its outputs so the rest of the chain stays connected. It has to
    // come before DestroyUnit, which leaves the neighbours' lists alone.
    DetachUnit(unit);
    // The effect frees its own data here, while unit->state still exists; its result is ignored.
    if (unit->description.release != nullptr)
        unit->description.release(&unit->state);
    DestroyUnit(unit);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getInput(int index, DSP** input, DSPConnection** inputconnection)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock guard(unit->system->lock);
    if (index < 0 || index >= unit->inputs.count)
        return FMOD_ERR_INVALID_PARAM;
    if (input)
        *input = unit->inputs.items[index];
    // Edges have no object of their own in this layer, so a caller who asks for one gets null.
    if (inputconnection)
        *inputconnection = nullptr;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getOutput(int index, DSP** output, DSPConnection** outputconnection)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock guard(unit->system->lock);
    if (index < 0 || index >= unit->outputs.count)
        return FMOD_ERR_INVALID_PARAM;
    if (output)
        *output = unit->outputs.items[index];
    if (outputconnection)
        *outputconnection = nullptr;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumInputs(int* numinputs)
{
    UnitImpl* unit = Impl(this);
    if (numinputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(unit->system->lock);
    *numinputs = unit->inputs.count;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumOutputs(int* numoutputs)
{
    UnitImpl* unit = Impl(this);
    if (numoutputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(unit->system->lock);
    *numoutputs = unit->outputs.count;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::addInput(DSP* target, DSPConnection** connection)
{
    UnitImpl* unit = Impl(this);
    if (target == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    UnitImpl* input = Impl(target);
    Mutex::AutoLock guard(unit->system->lock);
    // UnitFeeds(input, unit) is true when unit already lies upstream of input or is input itself,
    // so the new edge would close a loop. With A feeding B, A.addInput(B) is refused. UnitFeeds
    // recurses without a visited mark and relies on this.
    if (input->system != unit->system || UnitFeeds(input, unit) || input->kind == kUnitRoot)
        return FMOD_ERR_INVALID_PARAM;
    if (!ConnectUnit(unit, input))
        return FMOD_ERR_MEMORY;
    if (connection)
        *connection = nullptr;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::disconnectFrom(DSP* target)
{
    UnitImpl* unit = Impl(this);
    if (target == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    UnitImpl* other = Impl(target);
    Mutex::AutoLock guard(unit->system->lock);
    // The edge may run either way, so both directions are tried; having no edge at all still
    // counts as success.
    if (unit->inputs.Remove(other))
        other->outputs.Remove(unit);
    if (unit->outputs.Remove(other))
        other->inputs.Remove(unit);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::disconnectAll(bool inputs, bool outputs)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock guard(unit->system->lock);
    // Cutting a group's head from its mix, or the root from its inputs, would silence whole
    // groups.
    if (unit->kind != kUnitUser)
        return FMOD_ERR_INVALID_PARAM;
    DisconnectUnit(unit, inputs, outputs);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::remove()
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock guard(unit->system->lock);
    if (unit->kind != kUnitUser)
        return FMOD_ERR_INVALID_PARAM;
    // Unlike disconnectAll, this joins the neighbours to each other; the unit lives on and can be
    // added again.
    DetachUnit(unit);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::setBypass(bool bypass)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock guard(unit->system->lock);
    unit->bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getBypass(bool* bypass)
{
    UnitImpl* unit = Impl(this);
    if (bypass == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Mutex::AutoLock guard(unit->system->lock);
    *bypass = unit->bypass;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::setUserData(void* userdata)
{
    // The release store pairs with the acquire load in getUserData: whoever reads the pointer also
    // sees what was written behind it beforehand.
    Impl(this)->userData.store(userdata, std::memory_order_release);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getUserData(void** userdata)
{
    // No lock: unit reads on the mixer thread ask for it.
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = Impl(this)->userData.load(std::memory_order_acquire);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getInfo(char* name, unsigned int* version, int* channels, int* configwidth,
                               int* configheight)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock guard(unit->system->lock);
    if (name)
    {
        // Copies the whole fixed-size field, so the caller's buffer must hold that many bytes,
        // however short the name is.
        memcpy(name, unit->description.name, sizeof(unit->description.name));
        name[sizeof(unit->description.name) - 1] = '\0';
    }
    if (version)
        *version = unit->description.version;
    if (channels)
        *channels = unit->description.channels;
    if (configwidth)
        *configwidth = 0;
    if (configheight)
        *configheight = 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::setParameter(int index, float value)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock guard(unit->system->lock);
    if (index < 0 || index >= unit->description.numparameters)
        return FMOD_ERR_INVALID_PARAM;
    const FMOD_DSP_PARAMETERDESC& parameter = unit->description.paramdesc[index];
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(value >= parameter.min && value <= parameter.max))
        return FMOD_ERR_INVALID_PARAM;
    // An effect without a setter accepts any value in range and drops it.
    if (unit->description.setparameter == nullptr)
        return FMOD_OK;
    return unit->description.setparameter(&unit->state, index, value);
}

FMOD_RESULT FMOD::DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock guard(unit->system->lock);
    if (index < 0 || index >= unit->description.numparameters)
        return FMOD_ERR_INVALID_PARAM;
    // Stays the answer when the effect has no getter.
    float read = unit->description.paramdesc[index].defaultval;
    char text[32] = "";
    if (unit->description.getparameter != nullptr)
    {
        const FMOD_RESULT result = unit->description.getparameter(&unit->state, index, &read, text);
        if (result != FMOD_OK)
            return result;
    }
    text[sizeof(text) - 1] = '\0';
    if (value)
        *value = read;
    if (valuestr && valuestrlen > 0)
    {
        // A valuestrlen of 8 gives at most 7 characters and the terminator.
        strncpy(valuestr, text, static_cast<size_t>(valuestrlen) - 1);
        valuestr[valuestrlen - 1] = '\0';
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumParameters(int* numparams)
{
    if (numparams == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numparams = Impl(this)->description.numparameters;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::reset()
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock guard(unit->system->lock);
    if (unit->description.reset == nullptr)
        return FMOD_OK;
    return unit->description.reset(&unit->state);
}

FMOD_RESULT FMOD::DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = Impl(this)->system;
    return FMOD_OK;
}
