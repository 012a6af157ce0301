// The natives of TavixEngine.Application, called as the managed side calls
// them: fixed answers, the player's folders and the target frame rate's way
// to the player.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/ApplicationBindings.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
// A null string becomes "(null)", so the checks below that expect "" also prove that the native
// returned a string.
std::string ApplicationText(ScriptingString* string)
{
    return string != nullptr ? ScriptingStringToUTF8(string) : std::string("(null)");
}

// The seam takes a plain function without arguments, so the path has to live outside the tests.
// The returned pointer holds only until s_Documents is next assigned.
std::string s_Documents;
const char* Documents()
{
    return s_Documents.c_str();
}
}

TEST(ApplicationBindings, FixedAnswersAndThePlayersFolders)
{
    EXPECT_FALSE(Application_get_isEditor());
    EXPECT_EQ(Application_get_platform(), 8);
    EXPECT_EQ(ApplicationText(Application_get_tavixVersion()), "5.3.2p4");
    EXPECT_EQ(bool(Application_get_isPlaying()), IsWorldPlaying());
    EXPECT_EQ(ApplicationText(Application_get_dataPath()), GetDataFolder());
    EXPECT_NE(GetDataFolder().find("Data"), std::string::npos);
}

TEST(ApplicationBindings, ThePersistentFolderIsCreatedOrEmpty)
{
    // The process ID keeps parallel runs apart. Neither this folder nor its parent exists yet, so
    // the native has to create both levels.
    s_Documents = "/tmp/tavix_application_bindings_" + std::to_string(getpid()) + "/Documents";
    Seam<PlayerFolderSeams>().getDocumentsPath = &Documents;
    EXPECT_EQ(ApplicationText(Application_get_persistentDataPath()), s_Documents);
    struct stat info = {};
    EXPECT_EQ(stat(s_Documents.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // rmdir takes empty folders only, so "Documents" goes first and then its parent, the path cut
    // at the last slash.
    rmdir(s_Documents.c_str());
    rmdir(s_Documents.substr(0, s_Documents.rfind('/')).c_str());

    // New folders can't be made under /proc, not even by root, so creation is sure to fail here.
    s_Documents = "/proc/no_such_folder/Documents";
    EXPECT_EQ(ApplicationText(Application_get_persistentDataPath()), "");
    // Covers the case of no documents function, and leaves the seam clear for later tests.
    Seam<PlayerFolderSeams>().getDocumentsPath = nullptr;
    EXPECT_EQ(ApplicationText(Application_get_persistentDataPath()), "");
}

TEST(ApplicationBindings, TheTargetFrameRateGoesToThePlayer)
{
    // Static because the seam's handler is a lambda without captures, which can't reach an
    // ordinary local.
    static int32_t s_Rate = -1;
    // Set before this test installs its handler, so only the 60 below can be recorded.
    Application_set_targetFrameRate(30);
    Seam<ApplicationSeams>().setTargetFrameRate = [](int32_t rate) { s_Rate = rate; };
    Application_set_targetFrameRate(60);
    Seam<ApplicationSeams>().setTargetFrameRate = nullptr;
    EXPECT_EQ(s_Rate, 60);
}
