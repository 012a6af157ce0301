#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "tests/VirtualFileSystem/FileSystemTestSupport.h"

namespace
{
std::string g_Documents;
const char* Documents() { return g_Documents.empty() ? nullptr : g_Documents.c_str(); }

class PlayerFoldersTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        Seam<PlayerFolderSeams>() = PlayerFolderSeams{};
        FileSystemTest::SetUp();
    }
    void TearDown() override
    {
        SetApplicationPath("");
        Seam<PlayerFolderSeams>() = PlayerFolderSeams{};
        FileSystemTest::TearDown();
    }
};

bool ListedAsEmpty(const char* entry)
{
    std::vector<std::string> empty;
    CollectEmptySeamEntries(empty);
    return std::find(empty.begin(), empty.end(), entry) != empty.end();
}
}

TEST_F(PlayerFoldersTest, DataFolderIsTheApplicationFoldersData)
{
    SetApplicationPath("/opt/game");
    EXPECT_EQ("/opt/game", GetApplicationFolder());
    EXPECT_EQ("/opt/game/Data", GetDataFolder());
    EXPECT_STREQ("Shared", GetSharedFolderName());
}

TEST_F(PlayerFoldersTest, PersistentDataFolderIsTheShellsDocumentsFolderCreatedWhenMissing)
{
    EXPECT_EQ("", GetPersistentDataFolder()) << "no shell query";
    Seam<PlayerFolderSeams>().getDocumentsPath = &Documents;
    g_Documents.clear();
    EXPECT_EQ("", GetPersistentDataFolder()) << "the shell names none";

    g_Documents = Path("user/share/game");
    EXPECT_EQ(g_Documents, GetPersistentDataFolder());
    EXPECT_TRUE(IsDirectoryCreated(g_Documents.c_str()));
    EXPECT_EQ(g_Documents, GetPersistentDataFolder()) << "existing";

    // A folder that cannot be made (a file stands in its way) gives "".
    Write(Path("blocker"), "x");
    g_Documents = Path("blocker/documents");
    EXPECT_EQ("", GetPersistentDataFolder());
}

// The shell's two folder queries are seam entries: a start-up that leaves them
// empty lists them, and the library folder is "" until the shell names one.
TEST_F(PlayerFoldersTest, TheShellsFolderQueriesAreSeamEntriesListedWhileEmpty)
{
    EXPECT_TRUE(ListedAsEmpty("PlayerFolderSeams.getDocumentsPath"));
    EXPECT_TRUE(ListedAsEmpty("PlayerFolderSeams.getLibraryPath"));
    EXPECT_EQ("", GetLibraryFolder());

    g_Documents = Path("user/library");
    Seam<PlayerFolderSeams>().getLibraryPath = &Documents;
    EXPECT_FALSE(ListedAsEmpty("PlayerFolderSeams.getLibraryPath"));
    EXPECT_EQ(g_Documents, GetLibraryFolder());
    EXPECT_FALSE(IsDirectoryCreated(g_Documents.c_str())) << "the library folder is not created here";
}
