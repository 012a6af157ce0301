// The shell's small services: the OS version flags, the crash hook, method
// replacement, the rating prompt, and the host's options and input file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Classes/Tavix/HostOptions.h"
#include "Classes/Tavix/ObjCRuntime.h"
#include "Classes/Tavix/RatingService.h"
#include "Classes/Tavix/ShellGlobals.h"
#include "Runtime/Logging/LogAssert.h"
#include "tests/Support/ConsoleToStandardError.h"

namespace
{
// Versions compare part by part as numbers: as text "9.10" would sort before "9.9", but 10 is
// greater than 9. A missing part counts as 0, so "8" equals "8.0", and an empty version ranks
// below "7.0".
TEST(ShellGlobals, VersionFlagsCompareVersionsNumerically)
{
    EXPECT_GT(CompareSystemVersions("9.10", "9.9"), 0);
    EXPECT_EQ(CompareSystemVersions("8", "8.0"), 0);
    EXPECT_LT(CompareSystemVersions("7.1", "8.0"), 0);
    EXPECT_LT(CompareSystemVersions("", "7.0"), 0);

    // "8.1.3" lies between 8.1 and 8.2, so ios81orNewer is set and ios82orNewer is clear. The
    // flags are shared by the whole process, which is why the test ends with ResetShellGlobals:
    // later tests would otherwise see 8.1.
    ComputeOSVersionFlags("8.1.3");
    const ShellOSVersionFlags& flags = GetShellOSVersionFlags();
    EXPECT_TRUE(flags.ios70orNewer && flags.ios80orNewer && flags.ios81orNewer);
    EXPECT_FALSE(flags.ios82orNewer || flags.ios90orNewer || flags.ios91orNewer);
    ResetShellGlobals();
}

// Plays a terminate handler that was there before the crash hook. Such a handler must not return,
// so it ends the process itself, and it flushes first because _exit does not flush stdio. Exit
// code 3 lets the parent tell this end from the 99 of a child that ran on.
[[noreturn]] void EarlierHandler()
{
    std::fputs("earlier handler\n", stderr);
    std::fflush(stderr);
    _exit(3);
}

void ThrowRuntimeError()
{
    throw std::runtime_error("out of cheese");
}

// Nothing may catch it: it leaves a function that promised not to throw.
void ThrowUncaught() noexcept
{
    // gtest by default catches an exception that leaves a test body. Crossing the noexcept
    // boundary calls std::terminate before the exception can get that far, and that is what runs
    // the installed handler.
    ThrowRuntimeError();
}

// A file that cannot be opened gives an empty string rather than an error, so the failure shows up
// in the caller's counts.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes one character after the last hit, so overlapping matches count: "aa" is found
// twice in "aaa". An empty search text matches at each position and would give 3 for "ab".
size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The crash ends its process, so it happens in a forked child whose stderr goes to a temporary
// file. The parent judges the child by its exit code and by that file.
TEST(CrashHook, AnUncaughtExceptionIsLoggedOnceAndTheEarlierHandlerStillRuns)
{
    // mkstemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/tavix_crash_hook_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(fd, 2);
        // This must come before the install, because the hook can pass control on only to a
        // handler that was already set.
        std::set_terminate(&EarlierHandler);
        // The first install has to remember EarlierHandler. If the second one took the hook itself
        // for the earlier handler, the hook would lead back to itself and exit code 3 would not be
        // reached.
        TavixInstallUncaughtExceptionHandler();
        TavixInstallUncaughtExceptionHandler();  // a second install keeps the earlier handler
        ThrowUncaught();
        // Reached only if ThrowUncaught returned. Leaving through _exit keeps the child from
        // carrying on with the rest of the parent's test run.
        _exit(99);
    }
    close(fd);
    int status = 0;
    // Waiting comes before reading, so the file holds all that the child wrote.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string output = ReadFile(path);
    unlink(path);
    // This is false when a signal ended the child, as the abort of the default terminate handler
    // would; WEXITSTATUS has a meaning only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the earlier handler ended the process";
    EXPECT_EQ(CountOf(output, "Uncaught exception: std::runtime_error: out of cheese\n"), 1u) << output;
    EXPECT_EQ(CountOf(output, "earlier handler"), 1u) << output;
    // Both texts were counted once above, so both positions are real ones and their order shows
    // that the log line is written before the earlier handler runs.
    EXPECT_LT(output.find("Uncaught exception"), output.find("earlier handler"));
}

// The tests below compare these functions by address. Storing a different number in each keeps the
// bodies distinct, so a linker that merges identical functions cannot give two of them one
// address.
int s_Called = 0;
void BaseLoad() { s_Called = 1; }
void DerivedLoad() { s_Called = 2; }
void OtherLoad() { s_Called = 3; }

TEST(MethodReplacement, ReplacingAnInheritedMethodLeavesTheBasesAndADefinedOneIsReplaced)
{
    ShellClass base("TavixViewControllerBase", nullptr);
    ShellClass derived("TavixPortraitOnlyViewController", &base);
    base.AddMethod("viewDidLoad", &BaseLoad, "v16@0:8");

    // Here derived only inherits viewDidLoad. The call has to give derived a method of its own,
    // with the type encoding found through the base, because overwriting the inherited entry would
    // change every other class below the base too.
    ObjCSetKnownInstanceMethod(&derived, "viewDidLoad", &DerivedLoad);
    EXPECT_EQ(derived.GetOwnMethod("viewDidLoad"), &DerivedLoad);
    EXPECT_EQ(base.FindMethod("viewDidLoad"), &BaseLoad);
    EXPECT_STREQ(derived.FindTypeEncoding("viewDidLoad"), "v16@0:8") << "the existing method's encoding";

    // Now derived owns the method, so this call takes the other path and swaps the existing
    // implementation. The base must still answer with BaseLoad.
    ObjCSetKnownInstanceMethod(&derived, "viewDidLoad", &OtherLoad);
    EXPECT_EQ(derived.FindMethod("viewDidLoad"), &OtherLoad);
    EXPECT_EQ(base.FindMethod("viewDidLoad"), &BaseLoad);
}

TEST(MethodReplacement, ASelectorNoClassHasFailsTheAssertion)
{
    // In this style the death test starts the test program anew and runs this test again up to
    // EXPECT_DEATH, so whatever the dying statement needs has to be set up above it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShellClass klass("TavixView", nullptr);
    // EXPECT_DEATH matches its pattern against the child's stderr only, so console output is sent
    // there first. The hook is shared by the process and is taken off again at the end.
    SetConsoleHook(&ConsoleToStandardError);
    EXPECT_DEATH(ObjCSetKnownInstanceMethod(&klass, "layoutSubviews", &BaseLoad),
                 "Assertion failed in Classes/Tavix/ObjCRuntime: m");
    SetConsoleHook(nullptr);
}

TEST(RatingPrompt, OpensThePageWhenTheStoreAnswers)
{
    // The counter runs on across tests, so the checks are relative to its value here.
    const int32_t before = GetHostRatingPagesShown();
    TavixOpenStoreRating();
    EXPECT_EQ(GetHostRatingPagesShown(), before + 1);
    // With the store unavailable the second request must leave the count at before + 1. The
    // outcome is shared state and is set back to kRatingShown ahead of the last check.
    SetHostRatingOutcome(kRatingUnavailable);
    TavixOpenStoreRating();
    SetHostRatingOutcome(kRatingShown);
    EXPECT_EQ(GetHostRatingPagesShown(), before + 1);
}

// Parses a script that must be refused and returns the message. Callers test it with rfind(prefix,
// 0) == 0, which is true only if the message starts with the prefix, so the tail of a message may
// change freely.
std::string ParseError(const std::string& text)
{
    std::vector<HostInputEvent> events;
    std::string error;
    EXPECT_FALSE(ParseHostInputScript(text.data(), text.size(), "in.txt", events, error)) << text;
    EXPECT_TRUE(events.empty());
    return error;
}

TEST(HostInputScript, LinesGiveEventsInTimeOrderAndABadLineIsNamed)
{
    // One text covers a comment, an empty line, a CRLF ending, leading blanks, a tab as separator
    // and a last line without a newline. By time the order becomes 0.25 active, 0.5 resign, 0.5
    // background, 2 terminate; the sort must be stable for the two at 0.5.
    const std::string text = "# a run\n\nat 0.5 resign\r\n  at 0.25\tactive\nat 2 terminate\nat 0.5 background";
    std::vector<HostInputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseHostInputScript(text.data(), text.size(), "in.txt", events, error)) << error;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, kHostEventBecomeActive);
    EXPECT_EQ(events[1].kind, kHostEventResignActive) << "events at one time keep their order";
    EXPECT_EQ(events[2].kind, kHostEventEnterBackground);
    EXPECT_EQ(events[3].kind, kHostEventTerminate);
    EXPECT_DOUBLE_EQ(events[3].time, 2.0);

    const struct
    {
        const char* text;
        const char* error;
    } bad[] = {
        {"at 1 resign\nafter 2 active\n", "in.txt:2: expected \"at <seconds> <event>\""},
        {"at 1\n", "in.txt:1: expected"},
        {"at 1 resign now\n", "in.txt:1: expected"},
        {"\n\nat -1 resign\n", "in.txt:3: the time is not a number of seconds from 0"},
        {"at nan resign\n", "in.txt:1: the time is not"},
        {"at 1e999 resign\n", "in.txt:1: the time is not"},
        {"at 1x resign\n", "in.txt:1: the time is not"},
        {"at 1 explode\n", "in.txt:1: unknown event"},
    };
    for (const auto& b : bad)
        EXPECT_EQ(ParseError(b.text).rfind(b.error, 0), 0u) << b.text;
}

TEST(HostInputScript, PlayerInputLinesCarryTheirArguments)
{
    // All lines share time 1, so the events keep the order of the text and the indexes below
    // follow it. A key name may have several words, as "left shift" does.
    const std::string text = "at 1 touch down 3 10.5 20\nat 1 key down left shift\nat 1 kbd text hello  world\n"
                             "at 1 kbd cancel\nat 1 accel 0 -1 0.5\nat 1 location 52.5 13.4 34 5 3\n"
                             "at 1 heading 10 12 1 2 3\n";
    std::vector<HostInputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseHostInputScript(text.data(), text.size(), "in.txt", events, error)) << error;
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, kHostEventTouch);
    EXPECT_EQ(events[0].action, kHostActionDown);
    EXPECT_EQ(events[0].finger, 3);
    // Exact comparison works here because 10.5 and the other values checked have exact binary
    // forms.
    EXPECT_EQ(events[0].values[0], 10.5);
    EXPECT_EQ(events[1].text, "left shift");
    EXPECT_EQ(events[2].text, "hello world");  // words joined by one blank
    EXPECT_EQ(events[3].action, kHostActionCancel);
    EXPECT_EQ(events[4].values[1], -1.0);
    EXPECT_EQ(events[5].values[4], 3.0);
    EXPECT_EQ(events[6].kind, kHostEventHeading);

    // Each line breaks one rule: a finger number out of range (32), an unknown action, too few or
    // too many words, or a number that is nan or infinite.
    for (const char* bad : {"at 1 touch down 32 1 1\n", "at 1 touch fly 1 1 1\n", "at 1 touch up 1 1\n",
                            "at 1 touch up 1 nan 1\n", "at 1 key press a\n", "at 1 key down\n", "at 1 kbd type x\n",
                            "at 1 kbd done now\n", "at 1 accel 1 2\n", "at 1 location 1 2 3 4\n",
                            "at 1 heading 1 2 3 4 inf\n"})
        EXPECT_EQ(ParseError(bad).rfind("in.txt:1: expected", 0), 0u) << bad;
}

// An event carries the screen number in finger and the width, height and scale in values[0] to
// values[2]. Numbers 2 and 7 are accepted while 0 and 8 are refused. The limit on size takes the
// scale into account: a width of 10000 is refused at scale 2, which makes the same 20000 that is
// refused at scale 1.
TEST(HostInputScript, ScreenLinesConnectAndDisconnectNumberedScreens)
{
    const std::string text = "at 1 screen connect 2 640 480\nat 2 screen connect 7 320 240 1.5\nat 3 screen disconnect 2\n";
    std::vector<HostInputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseHostInputScript(text.data(), text.size(), "in.txt", events, error)) << error;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, kHostEventScreen);
    EXPECT_EQ(events[0].action, kHostActionConnect);
    EXPECT_EQ(events[0].finger, 2);
    EXPECT_EQ(events[0].values[0], 640.0);
    EXPECT_EQ(events[0].values[2], 1.0) << "scale 1 unless given";
    EXPECT_EQ(events[1].values[2], 1.5);
    EXPECT_EQ(events[2].action, kHostActionDisconnect);
    EXPECT_EQ(events[2].finger, 2);

    // Screen 0 is the main one; sizes and scales that make no window.
    for (const char* bad : {"at 1 screen connect 0 640 480\n", "at 1 screen connect 8 640 480\n",
                            "at 1 screen connect 1 0 480\n", "at 1 screen connect 1 640 nan\n",
                            "at 1 screen connect 1 20000 480\n", "at 1 screen connect 1 640 480 0\n",
                            "at 1 screen connect 1 10000 480 2\n", "at 1 screen connect 1 640\n",
                            "at 1 screen disconnect\n", "at 1 screen disconnect 1 2\n", "at 1 screen plug 1\n"})
        EXPECT_EQ(ParseError(bad).rfind("in.txt:1: expected \"screen connect", 0), 0u) << bad;
}

TEST(HostOptions, BadValuesAreRefusedWithAMessage)
{
    // For -frames and -adOutcome a missing value is reported as an empty one, while -screenshot
    // and -shots say that they need a value. The seed must fit 32 bits without a sign, so
    // 4294967296, which is 2 to the power 32, is the first number too large.
    const struct
    {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"tavix_player", "-frames", "abc"}, "-frames: \"abc\" is not a count"},
        {{"tavix_player", "-frames", "-3"}, "-frames: \"-3\" is not a count"},
        {{"tavix_player", "-frames"}, "-frames: \"\" is not a count"},
        {{"tavix_player", "-input", "/nonexistent/input.txt"}, "/nonexistent/input.txt: cannot read"},
        {{"tavix_player", "-deviceProfile", "systemVersion=x"}, "-deviceProfile: bad entry \"systemVersion=x\""},
        {{"tavix_player", "-deviceProfile", "screen=0x5"}, "-deviceProfile: bad entry"},
        {{"tavix_player", "-screenshot"}, "-screenshot needs a value"},
        {{"tavix_player", "-bogus"}, "unknown option \"-bogus\""},
        {{"tavix_player", "-frames", "3", "stray"}, "unexpected argument \"stray\""},
        {{"tavix_player", "-deviceProfile", "model=iPhone7,1,colour=red"}, "-deviceProfile: bad entry \"colour=red\""},
        {{"tavix_player", "-adOutcome", "maybe"}, "-adOutcome: \"maybe\" is not an outcome"},
        {{"tavix_player", "-adOutcome"}, "-adOutcome: \"\" is not an outcome"},
        {{"tavix_player", "-randomSeed", "-1"}, "-randomSeed: \"-1\" is not a seed"},
        {{"tavix_player", "-randomSeed", "4294967296"}, "-randomSeed: \"4294967296\" is not a seed"},
        {{"tavix_player", "-randomSeed", "7x"}, "-randomSeed: \"7x\" is not a seed"},
        {{"tavix_player", "-shots"}, "-shots needs a value"},
    };
    for (const auto& c : cases)
    {
        // Fresh options for each case, so nothing stored before one refusal can affect the next
        // case.
        HostOptions options;
        std::string error;
        EXPECT_FALSE(ParseHostOptions(int32_t(c.arguments.size()), c.arguments.data(), options, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    const char* good[] = {"tavix_player", "-batchmode", "-frames", "7", "-deviceProfile",
                          "systemVersion=7.1,model=iPad,screen=2048x1536", "-headless", "-adOutcome", "skipped"};
    HostOptions options;
    // Checking the default before parsing shows that kHostAdSkipped below comes from the argument.
    // The count 9 passed to ParseHostOptions must match the entries of the array above.
    EXPECT_EQ(options.adOutcome, kHostAdCompleted);
    std::string error;
    ASSERT_TRUE(ParseHostOptions(9, good, options, error)) << error;
    EXPECT_EQ(options.adOutcome, kHostAdSkipped);
    EXPECT_EQ(options.frames, 7);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.device.systemVersion, "7.1");
    EXPECT_EQ(options.device.model, "iPad");
    EXPECT_EQ(options.device.screenWidth, 2048);
}

TEST(HostOptions, EngineOptionsPassWithTheirValuesAndAFolderBecomesAbsolute)
{
    // "Full" has to be consumed as the value of its option, or it would be refused as a stray
    // argument. -FORCE-CLAMPED must not consume one: it would swallow -frames and leave "2" as the
    // stray.
    const char* arguments[] = {"tavix_player", "-stackTraceLogType", "Full", "-applicationFolder", "app/./bundle/",
                               "-FORCE-CLAMPED", "-frames", "2"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(8, arguments, options, error)) << error;
    EXPECT_EQ(options.frames, 2);
    // The path is joined to the working directory and normalised: "app/./bundle/" loses both the
    // "." step and the closing slash. The test creates no such folder.
    EXPECT_EQ(options.applicationFolder, (std::filesystem::current_path() / "app/bundle").string());
}

TEST(HostOptions, ADeviceModelKeepsItsCommas)
{
    // A comma also separates the entries, so a piece without "=" belongs to the model before it:
    // "model=iPad6,7,systemVersion=8.1" gives the model "iPad6,7" and then the version. A closing
    // comma adds nothing. The first row also fixes the defaults, system 9.3 and width 1024.
    const struct
    {
        const char* profile;
        const char* model;
        const char* systemVersion;
        int32_t width;
    } cases[] = {
        {"model=iPhone7,1", "iPhone7,1", "9.3", 1024},
        {"model=iPad6,7,systemVersion=8.1", "iPad6,7", "8.1", 1024},
        {"screen=320x480,model=iPod5,1,systemVersion=7.0,", "iPod5,1", "7.0", 320},
    };
    for (const auto& c : cases)
    {
        HostDeviceProfile profile;
        std::string error;
        ASSERT_TRUE(ParseHostDeviceProfile(c.profile, profile, error)) << c.profile << ": " << error;
        EXPECT_EQ(profile.model, c.model) << c.profile;
        EXPECT_EQ(profile.systemVersion, c.systemVersion) << c.profile;
        EXPECT_EQ(profile.screenWidth, c.width) << c.profile;
    }
}

// The help names the leading words of every event the input file accepts.
TEST(HostOptions, TheHelpListsEveryInputEvent)
{
    const std::string help = GetHostOptionsHelp();
    // Each row pairs a line that the parser must accept with the words the help must show for it.
    // The two differ where the help groups actions: "touch cancel 1 2 3" is covered by "touch
    // down|move|up|cancel".
    const struct
    {
        const char* line;
        const char* named;
    } events[] = {
        {"at 0 resign", "resign"},
        {"at 0 active", "active"},
        {"at 0 background", "background"},
        {"at 0 foreground", "foreground"},
        {"at 0 memorywarning", "memorywarning"},
        {"at 0 terminate", "terminate"},
        {"at 0 touch cancel 1 2 3", "touch down|move|up|cancel"},
        {"at 0 key up a", "key down|up"},
        {"at 0 kbd text hi", "kbd text"},
        {"at 0 kbd delete", "kbd delete"},
        {"at 0 kbd done", "kbd done"},
        {"at 0 kbd cancel", "kbd cancel"},
        {"at 0 accel 1 2 3", "accel"},
        {"at 0 location 1 2 3 4 5", "location"},
        {"at 0 heading 1 2 3 4 5", "heading"},
        {"at 0 screen connect 1 64 64", "screen connect"},
        {"at 0 screen disconnect 1", "screen disconnect"},
        {"at 0 rotate 2", "rotate"},
        {"at 0 shot title", "shot <name>"},
    };
    for (const auto& e : events)
    {
        std::vector<HostInputEvent> parsed;
        std::string error;
        ASSERT_TRUE(ParseHostInputScript(e.line, std::strlen(e.line), "in.txt", parsed, error)) << error;
        EXPECT_NE(help.find(e.named), std::string::npos) << e.named << " is missing from\n" << help;
    }
    EXPECT_NE(help.find("-batchmode"), std::string::npos) << help;
}
}

TEST(HostInputScript, RotateLinesNameAnOrientationFromOneToFour)
{
    // The orientation travels in finger, the same field that holds the number of a touch or a
    // screen.
    const std::string text = "at 1 rotate 4\nat 2 rotate 1\n";
    std::vector<HostInputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseHostInputScript(text.data(), text.size(), "in.txt", events, error)) << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kHostEventRotate);
    EXPECT_EQ(events[0].finger, 4);
    EXPECT_EQ(events[1].finger, 1);
    for (const char* bad : {"at 1 rotate 0\n", "at 1 rotate 5\n", "at 1 rotate\n", "at 1 rotate 1 2\n",
                            "at 1 rotate left\n"})
        EXPECT_EQ(ParseError(bad).rfind("in.txt:1: expected \"rotate", 0), 0u) << bad;
}

TEST(HostInputScript, AGameCenterLineClosesTheViewOnScreen)
{
    // "done" is the one word accepted after gamecenter, and nothing may follow it.
    const std::string text = "at 1 gamecenter done\n";
    std::vector<HostInputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseHostInputScript(text.data(), text.size(), "in.txt", events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kHostEventGameCenter);
    for (const char* bad : {"at 1 gamecenter\n", "at 1 gamecenter close\n", "at 1 gamecenter done now\n"})
        EXPECT_EQ(ParseError(bad).rfind("in.txt:1: expected \"gamecenter done\"", 0), 0u) << bad;
}

// A shot names a file of the shots folder: its name can neither leave the
// folder nor choose another kind of file, and a file with shots needs the
// folder.
TEST(HostInputScript, AShotLineNamesAFrameByASafeName)
{
    // The later shot is written first, so the checks also show that shots are sorted by time like
    // other events. Names here use letters, digits, "-" and "_"; a slash, a dot, a blank and bytes
    // outside ASCII are refused below.
    const std::string text = "at 1.5 shot round-over_2\nat 0.5 shot A\n";
    std::vector<HostInputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseHostInputScript(text.data(), text.size(), "in.txt", events, error)) << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kHostEventShot);
    EXPECT_EQ(events[0].text, "A");
    EXPECT_EQ(events[1].text, "round-over_2");
    // A name may have 64 characters but not 65.
    const std::string longest(64, 'x');
    const std::string tooLong(65, 'x');
    // 10 is the length of "at 0 shot ", so the size passed ends exactly at the last character of
    // the name, with no newline after it.
    ASSERT_TRUE(ParseHostInputScript(("at 0 shot " + longest).c_str(), 10 + longest.size(), "in.txt", events, error));
    for (const std::string& bad : {std::string("at 1 shot\n"), std::string("at 1 shot ../up\n"),
                                   std::string("at 1 shot a/b\n"), std::string("at 1 shot a.png\n"),
                                   std::string("at 1 shot two words\n"), "at 1 shot " + tooLong + "\n",
                                   std::string("at 1 shot caf\xc3\xa9\n")})
        EXPECT_EQ(ParseError(bad).rfind("in.txt:1: expected \"shot <name>\"", 0), 0u) << bad;
}

TEST(HostOptions, ShotsNeedTheirFolderAndTheSeedAndFramesAreKept)
{
    char pattern[] = "/tmp/tavix_host_shots_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string input = std::string(pattern) + "/input.txt";
    {
        // The inner block closes the stream, which flushes the line to disk before
        // ParseHostOptions reads the file.
        std::ofstream out(input);
        out << "at 0.5 shot title\n";
    }
    // The need for -shots follows from what the input file contains, so the options can be refused
    // only once that file has been parsed.
    const char* withoutFolder[] = {"tavix_player", "-input", input.c_str()};
    HostOptions refused;
    std::string error;
    EXPECT_FALSE(ParseHostOptions(3, withoutFolder, refused, error));
    EXPECT_NE(error.find("shot events need -shots <folder>"), std::string::npos) << error;

    const char* arguments[] = {"tavix_player", "-input", input.c_str(), "-shots", "frames/./e2e", "-randomSeed",
                               "4294967295"};
    HostOptions options;
    ASSERT_TRUE(ParseHostOptions(7, arguments, options, error)) << error;
    EXPECT_EQ(options.shotsFolder, (std::filesystem::current_path() / "frames/e2e").string());
    EXPECT_TRUE(options.randomSeedGiven);
    // 4294967295 is the largest 32-bit value and must come through whole, without turning negative
    // or being cut.
    EXPECT_EQ(options.randomSeed, 4294967295u);
    EXPECT_FALSE(options.framesGiven);
    // A frame count of 0 is still a given count, so framesGiven is what tells it from no -frames
    // at all.
    const char* counted[] = {"tavix_player", "-frames", "0"};
    HostOptions frames;
    ASSERT_TRUE(ParseHostOptions(3, counted, frames, error)) << error;
    EXPECT_TRUE(frames.framesGiven);
    EXPECT_FALSE(frames.randomSeedGiven);
    std::filesystem::remove_all(pattern);
}
