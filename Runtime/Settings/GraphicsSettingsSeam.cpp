/*
 * Holds the one shared hook table, whose hooks start out null.
 */
#include "Runtime/Settings/GraphicsSettingsSeam.h"

SettingsGraphicsHooks& GetSettingsGraphicsHooks()
{
    static SettingsGraphicsHooks s_Hooks = {};
    return s_Hooks;
}
