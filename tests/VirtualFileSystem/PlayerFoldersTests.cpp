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
    void TearDown() override
    {
        SetApplicationPath("");
        SetDocumentsPathFunction(nullptr);
        FileSystemTest::TearDown();
    }
};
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
    SetDocumentsPathFunction(&Documents);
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
