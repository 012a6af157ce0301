// The ten internal calls of TavixEngine.Animator. Every instance call takes
// the native Animator from its receiver (a null or destroyed one raises
// NullReferenceException with an empty message). A parameter name is
// hashed from its UTF-8 bytes converted in stack buffers: no call allocates
// for it. Outcomes other than done are not raised in the script; those with
// a text (2, 4, 16) are formatted, and shown nowhere.
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/ConvertUTF.h"
#include "Runtime/Utilities/Crc32.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
constexpr int32_t kUnitsPerChunk = 64;

bool IsHighSurrogate(uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The CRC-32 of the string's UTF-8 form, converted a chunk at a time (a
// surrogate pair is never split); 0 for null or empty.
int32_t HashOfManagedName(ScriptingString* name)
{
    if (name == nullptr)
        return 0;
    const uint16_t* units = nullptr;
    const int32_t count = ScriptingStringGetUTF16(name, &units);
    if (count <= 0 || units == nullptr)
        return 0;
    uint32_t crc = Crc32Begin();
    char bytes[kUnitsPerChunk * 4];
    for (int32_t at = 0; at < count;)
    {
        int32_t chunk = count - at < kUnitsPerChunk ? count - at : kUnitsPerChunk;
        if (chunk > 1 && at + chunk < count && IsHighSurrogate(units[at + chunk - 1]))
            --chunk;
        int32_t written = 0;
        ConvertUTF16toUTF8(units + at, chunk, bytes, &written);
        crc = Crc32Update(crc, bytes, size_t(written));
        at += chunk;
    }
    return int32_t(Crc32End(crc));
}

// The first bytes of the name (for an outcome's text), terminated.
void NameForOutcome(ScriptingString* name, char* buffer, size_t size)
{
    buffer[0] = '\0';
    const uint16_t* units = nullptr;
    const int32_t count = name != nullptr ? ScriptingStringGetUTF16(name, &units) : 0;
    if (count <= 0 || units == nullptr)
        return;
    const int32_t fits = int32_t((size - 1) / 4);
    int32_t written = 0;
    ConvertUTF16toUTF8(units, count < fits ? count : fits, buffer, &written);
    buffer[written] = '\0';
}

void ReportOutcome(uint32_t outcome, ScriptingString* name)
{
    if (outcome == kParameterDone)
        return;
    char nameBytes[129];
    char text[256];
    NameForOutcome(name, nameBytes, sizeof(nameBytes));
    FormatAnimatorParameterOutcome(outcome, nameBytes, text, sizeof(text));
}
}

int32_t Animator_StringToHash(ScriptingString* name)
{
    return HashOfManagedName(name);
}

void Animator_Play(ScriptingObject* self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    if (Animator* animator = GetNativeSelf<Animator>(self))
        animator->PlayState(stateNameHash, layer, normalizedTime);
}

void Animator_Rebind(ScriptingObject* self)
{
    if (Animator* animator = GetNativeSelf<Animator>(self))
        animator->Rebind();
}

void Animator_ResetTriggerString(ScriptingObject* self, ScriptingString* name)
{
    if (Animator* animator = GetNativeSelf<Animator>(self))
        ReportOutcome(animator->ResetTrigger(HashOfManagedName(name)), name);
}

void Animator_SetBoolString(ScriptingObject* self, ScriptingString* name, ScriptingBool value)
{
    if (Animator* animator = GetNativeSelf<Animator>(self))
        ReportOutcome(animator->SetBool(HashOfManagedName(name), value != 0), name);
}

void Animator_SetIntegerString(ScriptingObject* self, ScriptingString* name, int32_t value)
{
    if (Animator* animator = GetNativeSelf<Animator>(self))
        ReportOutcome(animator->SetInteger(HashOfManagedName(name), value), name);
}

void Animator_SetTriggerString(ScriptingObject* self, ScriptingString* name)
{
    if (Animator* animator = GetNativeSelf<Animator>(self))
        ReportOutcome(animator->SetTrigger(HashOfManagedName(name)), name);
}

void Animator_set_speed(ScriptingObject* self, float value)
{
    if (Animator* animator = GetNativeSelf<Animator>(self))
        animator->SetSpeed(value);
}

void Animator_set_updateMode(ScriptingObject* self, int32_t value)
{
    if (Animator* animator = GetNativeSelf<Animator>(self))
        animator->SetUpdateMode(value);
}

ScriptingObject* Animator_get_runtimeAnimatorController(ScriptingObject* self)
{
    Animator* animator = GetNativeSelf<Animator>(self);
    if (animator == nullptr)
        return nullptr;
    RuntimeAnimatorController* controller = animator->GetRuntimeAnimatorController();
    return controller != nullptr ? GetOrCreateScriptingWrapper(controller) : nullptr;
}
