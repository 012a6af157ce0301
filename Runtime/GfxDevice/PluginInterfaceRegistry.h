#pragma once
// What native plug-ins find of the engine: interfaces looked up by a 128-bit
// identifier, and the graphics interface registered under its own one at
// start-up (the renderer for plug-ins, 4 (none): nothing in the engine sets
// another, and the device-event callback list).
// The tables are plain C function tables, the form a plug-in library is
// handed.
//
// Threads: registered into at start-up and by plug-ins on the main thread;
// one mutex guards the map.

#include <cstdint>

struct PluginInterfaceGUID
{
    uint64_t high;  // compared first, unsigned
    uint64_t low;
};

// The table a plug-in is given.
struct PluginInterfaces
{
    void* (*GetInterface)(PluginInterfaceGUID guid);
    void (*RegisterInterface)(PluginInterfaceGUID guid, void* ptr);
};

typedef void (*PluginGraphicsDeviceEventCallback)(int32_t eventType);

// The graphics interface, in this order.
struct GraphicsPluginInterface
{
    int32_t (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(PluginGraphicsDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(PluginGraphicsDeviceEventCallback callback);
};

constexpr PluginInterfaceGUID kGraphicsPluginInterfaceGUID = {0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL};

class PluginInterfaceRegistry
{
public:
    // Null for an identifier never registered.
    static void* GetInterface(PluginInterfaceGUID guid);
    // An identifier already present keeps its first pointer.
    static void RegisterInterface(PluginInterfaceGUID guid, void* ptr);
    // The table handed to plug-ins; null before start-up made the registry.
    static PluginInterfaces* GetPluginInterfaces();
};

// Made at start-up (the graphics interface registered) and destroyed at
// shutdown through the run-time initialisation list; callable directly by
// tests. Creating twice keeps the first registry.
void CreatePluginInterfaceRegistry();
void DestroyPluginInterfaceRegistry();
