// The plug-ins' own frames: the database table of a query result (round
// trip, and counts or lengths the bytes cannot hold), the update request,
// and the punch-through result.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/LightweightDatabaseClient.h"
#include "Runtime/Platform/RakNet/NatPunchthroughClient.h"

namespace plugin_frames_tests
{
using namespace RakNet;

// One column of each kind: a string cell, a numeric cell and an empty one. The cells get no names
// or types of their own here, as the columns hold them; the update request test has to add them.
DatabaseTable SmallTable()
{
    DatabaseTable table;
    table.columns = {{"Game name", kDatabaseString}, {"Port", kDatabaseNumeric}, {"IP address", kDatabaseBinary}};
    DatabaseRow row;
    row.rowId = 7;
    row.cells.resize(3);
    row.cells[0].isEmpty = false;
    row.cells[0].bytes = "Arena";
    row.cells[1].isEmpty = false;
    row.cells[1].number = 25000;
    // The third cell stays empty.
    table.rows.push_back(row);
    return table;
}

// Copies the bytes out, because the stream and its buffer end with this function. The last byte
// may be partly used and is included whole.
std::vector<uint8_t> EncodedBytes(const DatabaseTable& table)
{
    BitStream out;
    EncodeDatabaseTable(out, table);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

TEST(PluginFrames, ATableRoundTrips)
{
    const std::vector<uint8_t> bytes = EncodedBytes(SmallTable());
    DatabaseTable table;
    ASSERT_TRUE(DecodeDatabaseTable(bytes.data(), bytes.size(), table));
    ASSERT_EQ(table.columns.size(), 3u);
    EXPECT_EQ(table.columns[2].name, "IP address");
    EXPECT_EQ(table.columns[2].type, kDatabaseBinary);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].rowId, 7u);
    EXPECT_EQ(table.rows[0].cells[0].bytes, "Arena");
    // Numeric cells are compared as doubles. 25000 is a whole number that a double holds exactly,
    // so plain equality works.
    EXPECT_EQ(table.rows[0].cells[1].number, 25000.0);
    EXPECT_TRUE(table.rows[0].cells[2].isEmpty);
    // SmallTable leaves the cell's name unset, so this value shows that the decoder fills it in
    // from the column.
    EXPECT_EQ(table.rows[0].cells[1].columnName, "Port");
}

TEST(PluginFrames, TablesTheBytesCannotHoldAreRefused)
{
    const std::vector<uint8_t> good = EncodedBytes(SmallTable());
    // Every cut of a good table fails.
    for (size_t length = 0; length + 1 < good.size(); ++length)
    {
        DatabaseTable table;
        EXPECT_FALSE(DecodeDatabaseTable(good.data(), length, table)) << length;
        // A refused table must come back empty, so a caller cannot mistake columns or rows read
        // before the failure for a result.
        EXPECT_TRUE(table.rows.empty() && table.columns.empty());
    }
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each entry claims more than its bytes can hold or names a type that does not exist; 0xFF,
    // 0xFF is the 65535 of the first label. In the last entry the cell starts with a single bit,
    // so its length is not byte-aligned: after the 0 bit that marks it present, 0x7F, 0xFF, 0xFF,
    // 0xFF and the top bit of 0x80 supply 32 ones, a length of 4294967295.
    const Case cases[] = {
        {"65535 columns", {0xFF, 0xFF, 0x01, 'a', 0x00}},
        {"a column type past binary", {0x00, 0x01, 0x01, 'a', 0x07, 0, 0, 0, 0}},
        {"a row count past the bytes", {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        // One string column, one row, a present cell claiming 4 GB.
        {"a cell length past the bytes", {0x00, 0x01, 0x01, 'a', 0x01, 0, 0, 0, 1, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0x80}},
    };
    for (const Case& c : cases)
    {
        DatabaseTable table;
        EXPECT_FALSE(DecodeDatabaseTable(c.bytes.data(), c.bytes.size(), table)) << c.what;
    }
}

TEST(PluginFrames, AnUpdateRequestRoundTrips)
{
    LightweightDatabaseFrames::UpdateRow update;
    update.version[0] = 2;
    update.table = "Kind";
    update.hasRowId = true;
    update.rowId = 9;
    update.cells = SmallTable().rows[0].cells;
    // In an update there are no columns to take the name and type from, so each cell carries its
    // own.
    update.cells[0].columnName = "Game name";
    update.cells[0].type = kDatabaseString;
    BitStream out;
    LightweightDatabaseFrames::WriteUpdateRow(out, update);
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed(), false);
    uint8_t op = 0;
    LightweightDatabaseFrames::UpdateRow read;
    // WriteUpdateRow puts the operation byte in front, but ReadUpdateRow starts behind it. The
    // caller must take that byte off first, or every later field would be read from the wrong
    // place.
    ASSERT_TRUE(in.Read(op) && LightweightDatabaseFrames::ReadUpdateRow(in, read));
    EXPECT_EQ(op, ID_DATABASE_UPDATE_ROW);
    EXPECT_EQ(read.version[0], 2);
    EXPECT_EQ(read.table, "Kind");
    EXPECT_TRUE(read.hasRowId);
    EXPECT_EQ(read.rowId, 9u);
    ASSERT_EQ(read.cells.size(), 3u);
    EXPECT_EQ(read.cells[0].bytes, "Arena");
    EXPECT_EQ(read.cells[0].columnName, "Game name");
}

TEST(PluginFrames, APunchThroughResultRoundTrips)
{
    NatPunchthroughFrames::Result result;
    // The two flags get opposite values, so that mixing them up in writing or reading would show.
    result.initiated = true;
    result.succeeded = false;
    result.other = SystemAddress("10.0.0.5", 7000);
    result.otherGuid = RakNetGUID(42);
    BitStream out;
    NatPunchthroughFrames::WriteResult(out, result);
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed(), false);
    uint8_t op = 0;
    NatPunchthroughFrames::Result read;
    // ReadOp has to come first here as well, since ReadResult expects the stream to stand behind
    // the operation.
    ASSERT_TRUE(NatPunchthroughFrames::ReadOp(in, op) && NatPunchthroughFrames::ReadResult(in, read));
    EXPECT_EQ(op, NatPunchthroughFrames::kResult);
    EXPECT_TRUE(read.initiated);
    EXPECT_FALSE(read.succeeded);
    EXPECT_EQ(read.other, result.other);
    EXPECT_EQ(read.otherGuid, result.otherGuid);
    // One byte short: refused.
    BitStream shortIn(out.GetData(), out.GetNumberOfBytesUsed() - 1, false);
    ASSERT_TRUE(NatPunchthroughFrames::ReadOp(shortIn, op));
    EXPECT_FALSE(NatPunchthroughFrames::ReadResult(shortIn, read));
}
} // namespace plugin_frames_tests
