/*
 * Turns the program's arguments into a HostOptions, and the input script and device profile they
 * name into checked data. ParseHostOptions walks the arguments once and loads the script only
 * after the walk, because the check on shot events needs the shots folder whatever the order of
 * the options. A script goes from LoadHostInputScript to ParseHostInputScript, which cuts it into
 * lines and words, has ParseEventWords fill one event per line and sorts the events by time.
 * Parsers refuse bad input by returning false, except ParseEventWords, which returns the reason
 * itself. The help text is built once and kept.
 */
#include "Classes/Tavix/HostOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// One life-cycle event that is a single word with no arguments, paired with the kind it becomes.
struct EventName
{
    const char* name;
    HostInputEventKind kind;
};
// ParseEventWords searches this table before it looks at the events with arguments, so a new
// argument-free event needs a row here and no branch of its own.
const EventName kEventNames[] = {
    {"resign", kHostEventResignActive},       {"active", kHostEventBecomeActive},
    {"background", kHostEventEnterBackground}, {"foreground", kHostEventEnterForeground},
    {"memorywarning", kHostEventMemoryWarning}, {"terminate", kHostEventTerminate},
};

// The folder as an absolute path, taken against the current directory once
// here: the player changes directory during start-up.
std::string MakeAbsoluteFolder(const char* folder)
{
    // The error_code overload reports failure here instead of throwing; the folder is then passed
    // on as it was given.
    std::error_code failed;
    std::filesystem::path path = std::filesystem::absolute(folder, failed);
    if (failed)
        return folder;
    // Normalising works on the text alone, so the folder need not exist and links are not
    // followed: "/srv/a/../b/" becomes "/srv/b/", and the loop below takes off the last slash.
    std::string text = path.lexically_normal().string();
    // The size check keeps the root folder "/" from becoming an empty path.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Input files are a few lines; anything far larger is not one.
const size_t kMaxInputScriptBytes = 1 << 20;

// The carriage return counts as a blank so that lines ending in CR LF give the same words as lines
// ending in LF.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line into its words (blank-separated).
void SplitWords(const char* begin, const char* end, std::vector<std::string>& words)
{
    // The caller reuses one vector for all lines, so the words of the line before must go first.
    words.clear();
    while (begin < end)
    {
        while (begin < end && IsBlank(*begin))
            ++begin;
        const char* word = begin;
        while (begin < end && !IsBlank(*begin))
            ++begin;
        // Blanks at the end of a line leave an empty word on the last pass, which is dropped; no
        // word in the list is ever empty, and callers may read its first character.
        if (begin > word)
            words.emplace_back(word, size_t(begin - word));
    }
}

// Reads a finite time from 0 up, using the whole word. On failure the output may already have been
// written, so callers must look at the result first.
bool ParseSeconds(const std::string& text, double& seconds)
{
    if (text.empty() || text.size() > 32)
        return false;
    char* end = nullptr;
    // strtod sets errno only on a range error and never clears it, so an old value would refuse a
    // good number.
    errno = 0;
    seconds = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text such as "1.5s", errno refuses "1e999", and isfinite
    // refuses "inf" and "nan", which strtod accepts as words.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(seconds) && seconds >= 0.0;
}

// Reads a decimal number from 0 to INT32_MAX. The output is written only on success, so a default
// in it survives a refused value.
bool ParseCount(const char* text, int32_t& count)
{
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Without a single digit strtol leaves end at the start of the text, so "abc" fails on the
    // same check as "12x".
    if (errno != 0 || *end != '\0' || value < 0 || value > INT32_MAX)
        return false;
    count = int32_t(value);
    return true;
}

// A shot's name becomes a file name in the shots folder: letters, digits,
// "_" and "-" only, so that it can never name another folder or file kind.
bool IsShotName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
    {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold for bytes from 0x80 up.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    }
    return true;
}

bool ParseSeed(const char* text, uint32_t& seed)
{
    // A first character that is a digit is required because strtoull takes a minus sign and wraps
    // the result: "-18446744073709551615" would come out as 1 and pass the range check.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > UINT32_MAX)
        return false;
    seed = uint32_t(value);
    return true;
}

// Takes the same form as ParseSeconds but allows negative values, as coordinates and sensor
// readings need.
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty() || text.size() > 32)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// Numbers from words[first] on, exactly count of them.
bool ParseNumbers(const std::vector<std::string>& words, size_t first, size_t count, double* values)
{
    // An exact count refuses lines with words left over as well as lines that are too short. For a
    // touch, first is 5 and count is 2, so the line must have 7 words.
    if (words.size() != first + count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ParseNumber(words[first + i], values[i]))
            return false;
    return true;
}

// Puts the words back together with one space between them, so a run of blanks or tabs in the
// input file reaches the event as a single space.
std::string JoinWords(const std::vector<std::string>& words, size_t first)
{
    std::string text;
    for (size_t i = first; i < words.size(); ++i)
        text += (i > first ? " " : "") + words[i];
    return text;
}

// The event of words[2...]: null, or why the line is refused.
const char* ParseEventWords(const std::vector<std::string>& words, HostInputEvent& event)
{
    // The caller has made sure of at least three words. Later words are read only behind a size
    // check in each branch below, and the reasons returned are string literals, so they need no
    // freeing.
    const std::string& name = words[2];
    for (const EventName& lifeCycle : kEventNames)
        if (name == lifeCycle.name)
        {
            event.kind = lifeCycle.kind;
            return words.size() == 3 ? nullptr : "expected \"at <seconds> <event>\" (a life-cycle event takes no arguments)";
        }
    if (name == "touch")
    {
        event.kind = kHostEventTouch;
        static const char* const kActions[] = {"down", "move", "up", "cancel"};
        // With no fourth word the action stays at the end of the table, which the check below
        // refuses before it reads any further word.
        const auto action = words.size() > 3 ? std::find(std::begin(kActions), std::end(kActions), words[3])
                                             : std::end(kActions);
        int32_t finger = -1;
        // The order matters: the word count is checked before words[4] is read, and the finger is
        // parsed before it is compared with 31. ParseCount has already refused negative fingers.
        if (action == std::end(kActions) || words.size() != 7 || !ParseCount(words[4].c_str(), finger) ||
            finger > 31 || !ParseNumbers(words, 5, 2, event.values))
            return "expected \"touch down|move|up|cancel <finger 0-31> <x> <y>\"";
        // The position in kActions is used as the enum value, so the table must keep the order of
        // the first four HostInputAction values. "touch move 0 100 200" finds index 1,
        // kHostActionMove, and stores 100 and 200 in values[0] and values[1].
        event.action = HostInputAction(action - std::begin(kActions));
        event.finger = finger;
        return nullptr;
    }
    if (name == "key")
    {
        event.kind = kHostEventKey;
        // Five words are the minimum, not the exact count, because a key name may itself have
        // several words, such as "joystick button 0".
        if (words.size() < 5 || (words[3] != "down" && words[3] != "up"))
            return "expected \"key down|up <key name>\"";
        event.action = words[3] == "down" ? kHostActionDown : kHostActionUp;
        event.text = JoinWords(words, 4);
        return nullptr;
    }
    if (name == "kbd")
    {
        event.kind = kHostEventKeyboard;
        // "kbd text" with nothing after it has only four words, matches neither this form nor the
        // next and is refused.
        if (words.size() >= 5 && words[3] == "text")
        {
            event.action = kHostActionText;
            event.text = JoinWords(words, 4);
            return nullptr;
        }
        if (words.size() == 4 && (words[3] == "done" || words[3] == "cancel" || words[3] == "delete"))
        {
            event.action = words[3] == "done" ? kHostActionDone
                           : words[3] == "cancel" ? kHostActionCancel : kHostActionDelete;
            return nullptr;
        }
        return "expected \"kbd text <text>\", \"kbd delete\", \"kbd done\" or \"kbd cancel\"";
    }
    if (name == "accel")
    {
        event.kind = kHostEventAcceleration;
        return ParseNumbers(words, 3, 3, event.values) ? nullptr : "expected \"accel <x> <y> <z>\"";
    }
    if (name == "location")
    {
        event.kind = kHostEventLocation;
        // Five numbers fill the whole values array, which has exactly five places; a longer event
        // would need a larger array.
        return ParseNumbers(words, 3, 5, event.values)
                   ? nullptr
                   : "expected \"location <latitude> <longitude> <altitude> <horizontal accuracy> <vertical accuracy>\"";
    }
    if (name == "heading")
    {
        event.kind = kHostEventHeading;
        return ParseNumbers(words, 3, 5, event.values) ? nullptr
                                                       : "expected \"heading <magnetic> <true> <x> <y> <z>\"";
    }
    if (name == "screen")
    {
        event.kind = kHostEventScreen;
        int32_t screen = 0;
        const bool connect = words.size() >= 4 && words[3] == "connect";
        const bool disconnect = words.size() >= 4 && words[3] == "disconnect";
        // Stays false unless the screen number parses and lies in 1 to 7. Both forms below require
        // it, so the number stored in finger is used only when it is in range.
        const bool named = words.size() >= 5 && ParseCount(words[4].c_str(), screen) && screen >= 1 && screen <= 7;
        event.finger = screen;
        if (disconnect && named && words.size() == 5)
        {
            event.action = kHostActionDisconnect;
            return nullptr;
        }
        // The default scale goes in before the numbers are parsed, so that only a line with an
        // eighth word replaces it.
        event.values[2] = 1.0;
        // Parsing must come before the limits, which read the parsed values. "screen connect 1
        // 1920 1080 2" has 8 words counting "at" and the time, so 3 numbers are read, and 3840 x
        // 2160 pixels pass. A width of 16384 with scale 2 gives 32768 and is refused, though each
        // number is in range by itself.
        if (connect && named && (words.size() == 7 || words.size() == 8) &&
            ParseNumbers(words, 5, words.size() - 5, event.values) && event.values[0] >= 1.0 &&
            event.values[0] <= 16384.0 && event.values[1] >= 1.0 && event.values[1] <= 16384.0 &&
            event.values[2] > 0.0 && event.values[2] <= 4.0 && event.values[0] * event.values[2] <= 16384.0 &&
            event.values[1] * event.values[2] <= 16384.0)
        {
            event.action = kHostActionConnect;
            return nullptr;
        }
        return "expected \"screen connect <screen 1-7> <width> <height> [<scale>]\" (1-16384 pixels, scale up to 4) "
               "or \"screen disconnect <screen 1-7>\"";
    }
    if (name == "rotate")
    {
        event.kind = kHostEventRotate;
        int32_t orientation = 0;
        if (words.size() != 4 || !ParseCount(words[3].c_str(), orientation) || orientation < 1 || orientation > 4)
            return "expected \"rotate <orientation 1-4>\" (portrait, upside down, landscape left, landscape right)";
        // A rotation has no finger, so the orientation travels in that field.
        event.finger = orientation;
        return nullptr;
    }
    if (name == "gamecenter")
    {
        event.kind = kHostEventGameCenter;
        if (words.size() != 4 || words[3] != "done")
            return "expected \"gamecenter done\"";
        return nullptr;
    }
    if (name == "shot")
    {
        event.kind = kHostEventShot;
        if (words.size() != 4 || !IsShotName(words[3]))
            return "expected \"shot <name>\" (1-64 of A-Z, a-z, 0-9, \"_\" and \"-\")";
        event.text = words[3];
        return nullptr;
    }
    return "unknown event (resign, active, background, foreground, memorywarning, terminate, touch, key, kbd, "
           "accel, location, heading, screen, rotate, gamecenter, shot)";
}

// A profile entry ends at a comma only where a key ("<letters>=") follows:
// values such as the model "iPhone7,1" hold commas themselves.
size_t FindProfileEntryEnd(const std::string& text, size_t start)
{
    // In "model=iPhone7,1,screen=2048x1536" the first comma is followed by "1", which is no key,
    // so the search goes on; the second is followed by "screen=" and ends the entry.
    for (size_t comma = text.find(',', start); comma != std::string::npos; comma = text.find(',', comma + 1))
    {
        size_t key = comma + 1;
        while (key < text.size() && std::isalpha(static_cast<unsigned char>(text[key])))
            ++key;
        // A comma at the very end of the text also ends the entry, so a trailing comma does not
        // become part of the value.
        if (comma + 1 == text.size() || (key > comma + 1 && key < text.size() && text[key] == '='))
            return comma;
    }
    return text.size();
}

// Splits at the first "x" and needs a whole number from 1 to 16384 on each side, so "1x2x3" fails
// on "2x3". Width and height are written together or not at all.
bool ParseScreenSize(const std::string& text, int32_t& width, int32_t& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    int32_t w = 0, h = 0;
    if (!ParseCount(text.substr(0, x).c_str(), w) || !ParseCount(text.substr(x + 1).c_str(), h) || w < 1 ||
        h < 1 || w > 16384 || h > 16384)
        return false;
    width = w;
    height = h;
    return true;
}
}

bool ParseHostInputScript(const char* text, size_t length, const char* fileName, std::vector<HostInputEvent>& events,
                          std::string& error)
{
    events.clear();
    if (length > kMaxInputScriptBytes)
    {
        error = FormatString("%s: the input file is larger than %zu bytes", fileName, kMaxInputScriptBytes);
        return false;
    }
    std::vector<std::string> words;
    const char* end = text + length;
    int32_t lineNumber = 0;
    for (const char* line = text; line < end;)
    {
        // The text is bounded by its length and not by a terminator, hence memchr; a last line
        // without a newline runs to the end.
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        if (lineEnd == nullptr)
            lineEnd = end;
        // Blank and comment lines are counted too, so that the number in an error matches the line
        // in the file.
        ++lineNumber;
        SplitWords(line, lineEnd, words);
        line = lineEnd + 1;
        // The test for no words must come first, as the second test reads words[0]. A "#" marks a
        // comment only at the start of the first word; further on it is ordinary text.
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words[0] != "at" || words.size() < 3)
        {
            error = FormatString("%s:%d: expected \"at <seconds> <event>\"", fileName, lineNumber);
            // Each refusal empties the list, so a caller never gets the events that stood before
            // the bad line.
            events.clear();
            return false;
        }
        double seconds = 0.0;
        if (!ParseSeconds(words[1], seconds))
        {
            error = FormatString("%s:%d: the time is not a number of seconds from 0", fileName, lineNumber);
            events.clear();
            return false;
        }
        // A fresh event for each line keeps values, finger and text of one line from showing up in
        // the next.
        HostInputEvent event;
        event.time = seconds;
        const char* why = ParseEventWords(words, event);
        if (why != nullptr)
        {
            error = FormatString("%s:%d: %s", fileName, lineNumber, why);
            events.clear();
            return false;
        }
        events.push_back(std::move(event));
    }
    // Lines may stand in any order of time. Comparing with "<" is a valid order only because
    // ParseSeconds lets no NaN through.
    std::stable_sort(events.begin(), events.end(),
                     [](const HostInputEvent& a, const HostInputEvent& b) { return a.time < b.time; });
    return true;
}

bool LoadHostInputScript(const std::string& path, std::vector<HostInputEvent>& events, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = FormatString("%s: cannot read the input file: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t read = 0;
    // Reading stops once the text has passed the limit, at most one buffer beyond it, so a huge
    // file is not held in memory. The surplus is kept on purpose: it is how ParseHostInputScript
    // sees that the file is too large.
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() <= kMaxInputScriptBytes)
        text.append(buffer, read);
    // The error flag must be read before fclose ends the stream. It tells a failed read from the
    // end of the file, since fread returns 0 for both; a folder given as the file can open on
    // Linux and fails here.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        error = FormatString("%s: cannot read the input file", path.c_str());
        return false;
    }
    return ParseHostInputScript(text.data(), text.size(), path.c_str(), events, error);
}

// Changes only the fields the text names, so the others keep their values, and a repeated key
// takes its last value. Entries before a bad one have already been stored when this returns false.
bool ParseHostDeviceProfile(const std::string& text, HostDeviceProfile& profile, std::string& error)
{
    size_t start = 0;
    // The bound includes the size itself: an empty text, or one ending in a comma, gives one empty
    // item, which is skipped, and the next start lies past the end.
    while (start <= text.size())
    {
        const size_t comma = FindProfileEntryEnd(text, start);
        const std::string item = text.substr(start, comma - start);
        start = comma + 1;
        if (item.empty())
            continue;
        const size_t equals = item.find('=');
        // Without "=" the whole item becomes the key and the value is empty, which all three keys
        // refuse.
        const std::string key = item.substr(0, equals);
        const std::string value = equals != std::string::npos ? item.substr(equals + 1) : std::string();
        if (key == "systemVersion" && !value.empty() && value.find_first_not_of("0123456789.") == std::string::npos)
            profile.systemVersion = value;
        else if (key == "model" && !value.empty())
            profile.model = value;
        else if (key == "screen" && ParseScreenSize(value, profile.screenWidth, profile.screenHeight))
            continue;
        else
        {
            error = FormatString("-deviceProfile: bad entry \"%s\" (systemVersion=<digits and dots>, model=<name>, "
                                 "screen=<width>x<height>)", item.c_str());
            return false;
        }
    }
    return true;
}

bool ParseHostOptions(int32_t argc, const char* const* argv, HostOptions& options, std::string& error)
{
    for (int32_t i = 1; i < argc; ++i)
    {
        const char* name = argv[i];
        // Null after the last argument; each option that takes a value must deal with that before
        // reading it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(name, "-help") == 0 || std::strcmp(name, "--help") == 0)
            options.help = true;
        else if (std::strcmp(name, "-headless") == 0)
            options.headless = true;
        else if (std::strcmp(name, "-metal") == 0)
            options.metal = true;
        else if (std::strcmp(name, "-frames") == 0)
        {
            if (!ParseCount(value, options.frames))
            {
                error = FormatString("-frames: \"%s\" is not a count of frames (0 or more)", value != nullptr ? value : "");
                return false;
            }
            // Needed because "-frames 60" leaves the same count as the default; the flag alone
            // tells the two apart.
            options.framesGiven = true;
            // The value has been used, so the loop must not read it again as an option of its own.
            ++i;
        }
        else if (std::strcmp(name, "-randomSeed") == 0)
        {
            if (!ParseSeed(value, options.randomSeed))
            {
                error = FormatString("-randomSeed: \"%s\" is not a seed (0-4294967295)", value != nullptr ? value : "");
                return false;
            }
            // Zero is a valid seed and also the field's default, so the flag is what says a seed
            // was asked for.
            options.randomSeedGiven = true;
            ++i;
        }
        else if (std::strcmp(name, "-adOutcome") == 0)
        {
            if (value == nullptr || !ParseHostAdOutcome(value, options.adOutcome))
            {
                error = FormatString("-adOutcome: \"%s\" is not an outcome (unavailable, completed, skipped, failed)",
                                     value != nullptr ? value : "");
                return false;
            }
            ++i;
        }
        else if (std::strcmp(name, "-gfxThreading") == 0)
        {
            static const char* const kModes[] = {"direct", "threaded", "client"};
            int32_t mode = -1;
            // A missing value skips the loop and leaves mode at -1, so it is refused like an
            // unknown word. The index found is the stored setting: "client" gives 2.
            for (int32_t m = 0; m < 3 && value != nullptr; ++m)
                if (std::strcmp(value, kModes[m]) == 0)
                    mode = m;
            if (mode < 0)
            {
                error = FormatString("-gfxThreading: \"%s\" is not a threading (direct, threaded, client)",
                                     value != nullptr ? value : "");
                return false;
            }
            options.gfxThreading = mode;
            ++i;
        }
        else if (std::strcmp(name, "-applicationFolder") == 0 || std::strcmp(name, "-screenshot") == 0 ||
                 std::strcmp(name, "-input") == 0 || std::strcmp(name, "-deviceProfile") == 0 ||
                 std::strcmp(name, "-shots") == 0)
        {
            if (value == nullptr || value[0] == '\0')
            {
                error = FormatString("%s needs a value", name);
                return false;
            }
            ++i;
            // The condition above lets in five names and four are tested here, so the last branch
            // is -deviceProfile, whose parser fills in the error itself. A sixth name added above
            // needs its own test before that branch.
            if (std::strcmp(name, "-applicationFolder") == 0)
                options.applicationFolder = MakeAbsoluteFolder(value);
            else if (std::strcmp(name, "-screenshot") == 0)
                options.screenshot = value;
            else if (std::strcmp(name, "-input") == 0)
                options.inputFile = value;
            else if (std::strcmp(name, "-shots") == 0)
                options.shotsFolder = MakeAbsoluteFolder(value);
            else if (!ParseHostDeviceProfile(value, options.device, error))
                return false;
        }
        else if (const EngineCommandLineOption* engine = FindEngineCommandLineOption(name))
        {
            // The engine reads its own options (and their value) later.
            if (engine->takesValue && value != nullptr && value[0] != '-')
                ++i;
        }
        else
        {
            error = name[0] == '-' ? FormatString("unknown option \"%s\"", name)
                                   : FormatString("unexpected argument \"%s\" (options begin with \"-\")", name);
            return false;
        }
    }
    // Running after the loop means that when -input is repeated only the last file is read, and
    // that its path is taken against the directory current during this call.
    if (!options.inputFile.empty() && !LoadHostInputScript(options.inputFile, options.events, error))
        return false;
    // Shot events have nowhere to go without a folder, so the run is refused now and not when the
    // first shot falls due.
    if (options.shotsFolder.empty())
    {
        for (const HostInputEvent& event : options.events)
        {
            if (event.kind == kHostEventShot)
            {
                error = FormatString("%s: shot events need -shots <folder>", options.inputFile.c_str());
                return false;
            }
        }
    }
    return true;
}

bool ParseHostAdOutcome(const char* text, HostAdOutcome& outcome)
{
    static const char* const kNames[] = {"unavailable", "completed", "skipped", "failed"};
    // The index becomes the enum value, so the names must keep the order of HostAdOutcome:
    // "skipped" is index 2, kHostAdSkipped. The outcome is left alone when nothing matches.
    for (int32_t i = 0; i < 4; ++i)
        if (text != nullptr && std::strcmp(text, kNames[i]) == 0)
        {
            outcome = HostAdOutcome(i);
            return true;
        }
    return false;
}

// The returned pointer belongs to the static string and stays valid for later calls; the caller
// must not free it.
const char* GetHostOptionsHelp()
{
    // The lambda runs on the first call only, so the engine's options are listed as they stand at
    // that moment.
    static const std::string s_Help = [] {
        std::string help =
            "usage: tavix_player [options]\n"
            "  -applicationFolder <folder>  the application folder; its \"Data\" folder holds the data set\n"
            "                               (default: the parent of the program's folder)\n"
            "  -frames <count>              frame-timer ticks to run, then quit (default 60 headless; in a\n"
            "                               window the run goes on until the window is closed)\n"
            "  -headless                    no window, even where a display exists\n"
            "  -metal                       render with Metal (our stand-in; headless: no window shows it)\n"
            "  -screenshot <file>           write the last presented frame as PNG, however the run ends\n"
            "  -input <file>                events, lines \"at <seconds> <event>\" (times of the frame-timer\n"
            "                               ticks, in a window too); the events:\n"
            "                                 resign, active, background, foreground, memorywarning, terminate\n"
            "                                 touch down|move|up|cancel <finger 0-31> <x> <y>\n"
            "                                 key down|up <key name>\n"
            "                                 kbd text <text> | kbd delete | kbd done | kbd cancel\n"
            "                                 accel <x> <y> <z>\n"
            "                                 location <latitude> <longitude> <altitude> <horizontal accuracy> "
            "<vertical accuracy>\n"
            "                                 heading <magnetic> <true> <x> <y> <z>\n"
            "                                 screen connect <screen 1-7> <width> <height> [<scale>]\n"
            "                                 screen disconnect <screen 1-7>\n"
            "                                 rotate <orientation 1-4>\n"
            "                                 gamecenter done\n"
            "                                 shot <name>   (the frame as <shots folder>/<name>.png; name of\n"
            "                                               1-64 letters, digits, \"_\" and \"-\")\n"
            "  -deviceProfile <profile>     systemVersion=<version>,model=<name>,screen=<width>x<height>\n"
            "                               (default systemVersion=9.3,screen=1024x768, the machine's model)\n"
            "  -adOutcome <outcome>         the local advertising service: unavailable, completed (default),\n"
            "                               skipped or failed\n"
            "  -gfxThreading <threading>    direct (default), threaded (rendering on its own thread) or client\n"
            "  -shots <folder>              where the input file's shot events write their frames\n"
            "  -randomSeed <n>              seeds the engine's random generator (0-4294967295) before any script\n"
            "                               runs (otherwise from the clock)\n"
            "  -help                        this text\n"
            "the engine's own options:";
        size_t count = 0;
        const EngineCommandLineOption* engine = GetEngineCommandLineOptions(count);
        // The engine's options are appended from its own table, so they need no entry in the text
        // above; those that take a value are marked with it.
        for (size_t i = 0; i < count; ++i)
            help += std::string(" -") + engine[i].name + (engine[i].takesValue ? " <value>" : "");
        return help + "\n";
    }();
    return s_Help.c_str();
}
