// Text assets: contents of any bytes through every transfer kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
const char kBytes[] = {'a', '\0', 'b', '\0', '\0', 'c', '\xff'};
// The length is given explicitly because a view built from the pointer alone would end at the
// first zero byte, after one character instead of seven.
const std::string_view kContents(kBytes, sizeof(kBytes));
}

TEST(TextAsset, ContentsWithZeroBytesSurviveEveryTransferKind)
{
    ManagerHandle<TextAsset> asset;
    asset->SetName("notes");
    EXPECT_TRUE(asset->SetScript(kContents, true));
    asset->SetPathName("Assets/notes.bytes");
    ExpectReadsReproduceWrite(*asset);

    const std::vector<uint8_t> bytes = WriteObject(*asset);
    ManagerHandle<TextAsset> read;
    // The reader must consume exactly as many bytes as were written; a leftover or an overrun
    // would mean that the two sides disagree on the layout.
    EXPECT_EQ(ReadBytes<BinaryRead>(bytes, *read), bytes.size());
    EXPECT_EQ(std::string_view(read->GetScript().data(), read->GetScript().size()), kContents);
    EXPECT_EQ(read->GetPathName(), "Assets/notes.bytes");
    EXPECT_STREQ(read->GetName(), "notes");
}

TEST(TextAsset, AStringIsItsCountItsBytesAndPaddingToFour)
{
    ManagerHandle<TextAsset> asset;
    asset->SetScriptText("hello");
    const std::vector<uint8_t> bytes = WriteObject(*asset);
    // Empty name (4), then "m_Script": 5, "hello", 3 padding bytes; then an
    // empty path (4).
    ASSERT_EQ(bytes.size(), 4u + 4u + 8u + 4u);
    // The empty name is just its 4-byte count, so the script's count starts at byte 4 and its text
    // at byte 8.
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, sizeof(count));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 13), "hello");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 13, bytes.begin() + 16), std::vector<uint8_t>(3, 0));

    TypeTree tree;
    GenerateTypeTree(*asset, tree, 0);
    // Next steps over the root's first child, the name, and lands on the script; one more step
    // reaches the path.
    TypeTreeIterator script = tree.Root().Children().Next();
    EXPECT_STREQ(script.GetName(), "m_Script");
    // Both bits of the mask must be set; other flag bits may have any value.
    EXPECT_EQ(script->m_MetaFlag & 0x4000001u, 0x4000001u);
    EXPECT_STREQ(script.Next().GetName(), "m_PathName");
}

TEST(TextAsset, APlainTextAssetHasNoScriptClassAndSetsOnlyItsContents)
{
    ManagerHandle<TextAsset> asset;
    asset->SetPathName("kept");
    asset->SetScriptText("new");
    EXPECT_STREQ(asset->GetScriptClassName(), "");
    EXPECT_EQ(asset->GetScript(), "new");
    EXPECT_EQ(asset->GetPathName(), "kept");

    // A count past the data is refused: nothing is read.
    std::vector<uint8_t> bytes = WriteObject(*asset);
    // The name is empty here too, so byte 4 is again the script's count. It now claims 1 GiB of
    // text in a buffer of a few dozen bytes.
    const int32_t huge = 0x40000000;
    std::memcpy(bytes.data() + 4, &huge, sizeof(huge));
    ManagerHandle<TextAsset> read;
    LogCapture log;
    ReadBytes<BinaryRead>(bytes, *read);
    EXPECT_EQ(read->GetScript(), "");
}
