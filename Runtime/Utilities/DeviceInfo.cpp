/*
 * Answers device questions from a few static buffers and cached numbers, which one mutex guards.
 * The model string comes from the host or, failing that, from uname; the generation is derived
 * from the model and the screen density from the generation, each on first request. Setting a new
 * model resets both cached numbers, so the chain is worked out again. The font list, the processor
 * count and the backup mark use none of this state.
 */
#include "Runtime/Utilities/DeviceInfo.h"

#include <sys/utsname.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Runtime/Threads/ProcessorCount.h"

namespace
{
std::mutex s_Mutex;
// Kept for the process (callers hold its text) without an allocation, so
// it may be asked before the memory manager starts. Models are short.
char s_Model[256];
// A flag of its own, so that an empty model also counts as stored and uname is not asked again.
bool s_HasModel = false;

// The caller holds s_Mutex.
void StoreModel(const char* model)
{
    // strncpy writes no terminator when it cuts the text, hence the explicit one below.
    std::strncpy(s_Model, model, sizeof(s_Model) - 1);
    s_Model[sizeof(s_Model) - 1] = '\0';
    s_HasModel = true;
}
// Null until the host sets them, as a system that cannot tell answers.
char s_SystemName[64];
char s_SystemVersion[64];
bool s_HasSystem = false;

// 0 means not looked up yet or unknown; for s_DPI a negative value means not looked up yet.
int32_t s_Generation = 0;
float s_DPI = -1.0f;

// Linux takes user-settable attributes only in the "user." namespace.
const char kBackupAttribute[] = "user.com.apple.MobileBackup";

const char* const kFallbackFonts[] = {
    "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "AppleSDGothic Neo", "Apple SD Gothic Neo",
    ".Sukhumvit Set UI", "AppleGothic", "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew",
    "Kohinoor Devanagari", "Kohinoor Bangla", "Kohinoor Telugu", "Lao Sangam MN", ".LastResort",
    // None of the above ships with Debian; its default family does.
    "DejaVu Sans", nullptr};

bool HasPrefix(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The number after the prefix: "iPad4,7" with "iPad4," gives 7. The caller must have matched the
// prefix first, or the offset may lie beyond the text. atoi gives 0 where no digits follow.
int Minor(const char* model, const char* prefix)
{
    return std::atoi(model + std::strlen(prefix));
}
}

const char* TavixGetDeviceModel()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_HasModel)
    {
        struct utsname names;
        StoreModel(uname(&names) == 0 ? names.machine : "");
    }
    return s_Model;
}

void TavixSetDeviceModel(const char* model)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    StoreModel(model != nullptr ? model : "");
    // Both values were derived from the old model.
    s_Generation = 0;
    s_DPI = -1.0f;
}

const char* TavixGetSystemName()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_HasSystem ? s_SystemName : nullptr;
}

const char* TavixGetSystemVersion()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_HasSystem ? s_SystemVersion : nullptr;
}

void TavixSetSystemNameAndVersion(const char* name, const char* version)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // One null argument is enough to make both getters answer null again, even after an earlier
    // successful call.
    s_HasSystem = name != nullptr && version != nullptr;
    if (!s_HasSystem)
        return;
    std::snprintf(s_SystemName, sizeof(s_SystemName), "%s", name);
    std::snprintf(s_SystemVersion, sizeof(s_SystemVersion), "%s", version);
}

int32_t TavixGetCPUCount()
{
    return GetProcessorCount();
}

int32_t DeviceGenerationOfModel(const char* m)
{
    if (m == nullptr)
        return 0;
    // Specific models are tested before the family prefixes at the end, which would otherwise
    // catch them all.
    if (std::strcmp(m, "iPhone2,1") == 0) return 3;
    if (HasPrefix(m, "iPhone3,")) return 8;
    if (HasPrefix(m, "iPhone4,")) return 11;
    // "iPhone5,2" gives 13 and "iPhone5,3" gives 17.
    if (HasPrefix(m, "iPhone5,")) return Minor(m, "iPhone5,") < 3 ? 13 : 17;
    if (HasPrefix(m, "iPhone6,")) return 18;
    if (HasPrefix(m, "iPhone7,2")) return 21;
    if (HasPrefix(m, "iPhone7,1")) return 22;
    if (HasPrefix(m, "iPhone8,1")) return 25;
    if (HasPrefix(m, "iPhone8,2")) return 26;
    if (std::strcmp(m, "iPod4,1") == 0) return 9;
    if (HasPrefix(m, "iPod5,")) return 14;
    if (HasPrefix(m, "iPad2,")) return Minor(m, "iPad2,") < 5 ? 10 : 15;
    if (HasPrefix(m, "iPad3,")) return Minor(m, "iPad3,") < 4 ? 12 : 16;
    if (HasPrefix(m, "iPad4,"))
    {
        const int minor = Minor(m, "iPad4,");
        // Minors up to 3 give 19, 4 to 6 give 20, and 7 upwards give 23.
        return minor < 4 ? 19 : minor <= 6 ? 20 : 23;
    }
    // "iPad5,1" and "iPad5,2" fail this test and end at the general iPad value, 10002.
    if (HasPrefix(m, "iPad5,") && Minor(m, "iPad5,") >= 3) return 24;
    if (HasPrefix(m, "iPad6,"))
    {
        // Minors other than these four also drop through to 10002.
        const int minor = Minor(m, "iPad6,");
        if (minor == 7 || minor == 8) return 27;
        if (minor == 3 || minor == 4) return 28;
    }
    if (HasPrefix(m, "iPhone")) return 10001;
    if (HasPrefix(m, "iPad")) return 10002;
    if (HasPrefix(m, "iPod")) return 10003;
    // Reached by names of no listed family, such as a "x86_64" from uname.
    return 0;
}

float DeviceDPIOfGeneration(int32_t generation)
{
    switch (generation)
    {
        case 3: case 15: return 163.0f;
        case 10: return 132.0f;
        case 12: case 16: case 19: case 24: case 27: case 10002: return 264.0f;
        case 22: case 26: return 401.0f;
        case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 25: case 28:
        case 10001: case 10003: return 326.0f;
        default: return 0.0f;
    }
}

int32_t TavixGetDeviceGeneration()
{
    // Must come before the lock: the call takes the same non-recursive mutex and would deadlock
    // under it.
    const char* model = TavixGetDeviceModel();
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Generation == 0)
        s_Generation = DeviceGenerationOfModel(model);
    return s_Generation;
}

float TavixGetDeviceDPI()
{
    // Fetched before locking, for the same reason as the model above.
    const int32_t generation = TavixGetDeviceGeneration();
    std::lock_guard<std::mutex> lock(s_Mutex);
    // An unknown generation stores 0, which is not negative, so that answer stays until the model
    // is set again.
    if (s_DPI < 0.0f)
        s_DPI = DeviceDPIOfGeneration(generation);
    return s_DPI;
}

const char* const* TavixGetFallbackFontNames()
{
    return kFallbackFonts;
}

bool TavixSetExcludedFromBackup(const char* path, bool flag)
{
    if (path == nullptr)
        return false;
    if (flag)
    {
        const uint8_t one = 1;
        // Flags of 0 create the attribute or replace it, so marking a file twice succeeds.
        return setxattr(path, kBackupAttribute, &one, 1, 0) == 0;
    }
    return removexattr(path, kBackupAttribute) == 0;
}
