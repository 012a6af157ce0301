/*
 * Holds the one settings object, built on first use and shared.
 */
#include "Runtime/Network/NetworkSettings.h"

NetworkSettings& GetNetworkSettings()
{
    static NetworkSettings s_Settings;
    return s_Settings;
}
