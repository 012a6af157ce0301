#pragma once
// The Linux host's own command-line options, the device profile and the
// scripted input file.
//
//   -applicationFolder <folder>  the application bundle (its "Data" folder
//                                holds the data set)
//   -frames <count>              frame-timer ticks to run (default 60)
//   -headless                    no window, even with a display
//   -screenshot <file>           the last frame as PNG
//   -input <file>                life-cycle events at given times
//   -deviceProfile <profile>     systemVersion=<v>,model=<name>,screen=<w>x<h>
//   -adOutcome <outcome>         what the local advertising service answers:
//                                unavailable, completed (default), skipped, failed
//   -shots <folder>              where the input file's shot events write their frames
//   -randomSeed <n>              seeds the engine's global random generator (0-4294967295)
//                                before any script runs
//   -help                        prints these options
//
// The input file is untrusted: each line is empty, a comment ("#"), or
// "at <seconds> <event>" with seconds a finite number from 0; events:
// "resign", "active", "background", "foreground", "memorywarning",
// "terminate", and the player's hands and sensors:
//   touch down|move|up|cancel <finger 0-31> <x> <y>   points, main view, top-left
//   key down|up <key name>                             "a", "left", "joystick button 0"
//   kbd text <text> | kbd delete | kbd done | kbd cancel   the on-screen keyboard
//   accel <x> <y> <z>                                  a sample of the motion source
//   location <latitude> <longitude> <altitude> <horizontal accuracy> <vertical accuracy>
//   heading <magnetic> <true> <x> <y> <z>
// and external screens (a cable or mirroring target) coming and going:
//   screen connect <screen 1-7> <width> <height> [<scale>]   bounds in points, scale 1 by default
//   screen disconnect <screen 1-7>
// and the device turned (the system rotates the interface when the game's
// view supports the orientation):
//   rotate <orientation 1-4>   portrait, upside down, landscape left, landscape right
// and the player done with a game-services view on screen (sign-in, Game Center):
//   gamecenter done
// and the frame presented at that time written as <shots folder>/<name>.png:
//   shot <name>      name: 1-64 of A-Z, a-z, 0-9, "_" and "-" (nothing that
//                    leaves the folder); needs -shots
// A bad line is refused naming the file and the line.

#include <cstdint>
#include <string>
#include <vector>

struct HostDeviceProfile
{
    std::string systemVersion = "9.3";
    // The hardware model ("iPad6,7"); empty: the machine's own.
    std::string model;
    int32_t screenWidth = 1024;
    int32_t screenHeight = 768;
};

enum HostInputEventKind : int32_t
{
    kHostEventResignActive = 0,
    kHostEventBecomeActive,
    kHostEventEnterBackground,
    kHostEventEnterForeground,
    kHostEventMemoryWarning,
    kHostEventTerminate,
    kHostEventTouch,
    kHostEventKey,
    kHostEventKeyboard,
    kHostEventAcceleration,
    kHostEventLocation,
    kHostEventHeading,
    kHostEventScreen,
    kHostEventRotate,
    kHostEventGameCenter,
    kHostEventShot,
    kHostEventLastKind = kHostEventShot,
};

// Actions of touch, key and keyboard events.
enum HostInputAction : int32_t
{
    kHostActionDown = 0,  // touch down, key down
    kHostActionMove,
    kHostActionUp,        // touch up, key up
    kHostActionCancel,    // touch cancel, keyboard cancel
    kHostActionText,      // keyboard text
    kHostActionDelete,    // keyboard delete
    kHostActionDone,      // keyboard done
    kHostActionConnect,     // screen connect
    kHostActionDisconnect,  // screen disconnect
};

struct HostInputEvent
{
    double time = 0.0;
    HostInputEventKind kind = kHostEventResignActive;
    HostInputAction action = kHostActionDown;
    int32_t finger = 0;  // the finger, the screen of a screen event, or the orientation of a rotation
    double values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    std::string text;  // the key name, the keyboard's text or the shot's name
};

// Parses the input file's text into events sorted by time (stable: events
// at one time keep their order). False with error "<file>:<line>: <why>".
bool ParseHostInputScript(const char* text, size_t length, const char* fileName, std::vector<HostInputEvent>& events,
                          std::string& error);
// Reads and parses the file; false with the reason when unreadable or bad.
bool LoadHostInputScript(const std::string& path, std::vector<HostInputEvent>& events, std::string& error);

// "systemVersion=7.1,model=iPad,screen=2048x1536"; any subset; false with
// the reason on an unknown key or a bad value. An entry ends at a comma
// followed by a key ("<letters>="), so a model keeps its own commas
// ("model=iPhone7,1").
bool ParseHostDeviceProfile(const std::string& text, HostDeviceProfile& profile, std::string& error);

// What the host's advertising service answers (AdService.h).
enum HostAdOutcome : int32_t
{
    kHostAdUnavailable = 0,  // no campaigns: the fetch fails, nothing can show
    kHostAdCompleted,        // campaigns; a shown video is watched to the end
    kHostAdSkipped,          // campaigns; a shown video is skipped
    kHostAdFailed,           // campaigns; a shown advertisement fails (show and hide only)
};
// "unavailable", "completed", "skipped" or "failed"; false for anything else.
bool ParseHostAdOutcome(const char* text, HostAdOutcome& outcome);

struct HostOptions
{
    bool help = false;
    bool headless = false;
    bool metal = false;  // -metal: Metal (the stand-in) may be chosen
    int32_t frames = 60;
    std::string applicationFolder;
    std::string screenshot;
    std::string inputFile;
    HostDeviceProfile device;
    HostAdOutcome adOutcome = kHostAdCompleted;
    // -gfxThreading: 0 direct (the default), 1 threaded (a client device
    // with its render thread), 2 client (a client device without one).
    int32_t gfxThreading = 0;
    // Whether -frames was given: a run in a window goes on until the window
    // is closed unless it was.
    bool framesGiven = false;
    // The folder of the shot events' frames (absolute; empty without -shots).
    std::string shotsFolder;
    bool randomSeedGiven = false;
    uint32_t randomSeed = 0;
    std::vector<HostInputEvent> events;
};

// Reads the host's options from the arguments; the engine's own options
// (GetEngineCommandLineOptions) and their values are passed over. False
// with a message for a bad value, an unknown option or a stray argument
// (and for shot events without -shots).
// A relative application folder is made absolute against the current
// directory.
bool ParseHostOptions(int32_t argc, const char* const* argv, HostOptions& options, std::string& error);
const char* GetHostOptionsHelp();
