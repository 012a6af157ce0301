#include "Runtime/Modules/PlayerLoopHooks.h"

PlayerLoopHooks& GetPlayerLoopHooks()
{
    // Constant-initialised to null before any static initialiser runs.
    static PlayerLoopHooks s_Hooks = {};
    return s_Hooks;
}
