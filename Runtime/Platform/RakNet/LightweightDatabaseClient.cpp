/*
 * Turns table requests into plug-in frames and raises the server's answers as packets. QueryTable,
 * UpdateRow and RemoveRow check lengths, fill a frame struct, encode it and send it. Answers come
 * back through OnFrame, which passes the bytes on still encoded for the caller to decode with
 * DecodeDatabaseTable. The writers and readers mirror each other field by field, so a change in
 * the order or width of one needs the same change in its partner. The client keeps no record of
 * its requests.
 */
#include "Runtime/Platform/RakNet/LightweightDatabaseClient.h"

namespace RakNet
{
namespace
{
const size_t kMaxShortText = 255;

// Writes nothing when the text is over the limit. Limits must stay at or below 255, or the cast to
// the length byte would lose bits. The frame writers ignore the result, so the client's methods
// check lengths before they build a frame.
bool WriteShortText(BitStream& out, const std::string& text, size_t limit)
{
    if (text.size() > limit)
        return false;
    out.Write(uint8_t(text.size()));
    out.Write(text.data(), text.size());
    return true;
}

bool ReadShortText(BitStream& in, std::string& text, size_t limit)
{
    uint8_t length = 0;
    // The length is checked against the unread bits before the string is sized: a length byte of 5
    // needs 40 bits still unread.
    if (!in.Read(length) || length > limit || size_t(length) * 8 > in.GetNumberOfUnreadBits())
        return false;
    text.assign(length, '\0');
    return in.Read(&text[0], length);
}

bool ReadLongBytes(BitStream& in, std::string& bytes)
{
    uint32_t length = 0;
    // The product is taken in 64 bits because a length of 0x20000000 times 8 would wrap to 0 in 32
    // bits and pass the check. Only after it passes is memory taken for the bytes.
    if (!in.Read(length) || uint64_t(length) * 8 > in.GetNumberOfUnreadBits())
        return false;
    bytes.assign(length, '\0');
    return length == 0 || in.Read(&bytes[0], length);
}

// The type decides the layout, not cell.type: tables pass the column's type, update rows the
// cell's own. An empty cell ends after its flag, with no value or length behind it, and ReadValue
// stops at the same place.
void WriteValue(BitStream& out, const DatabaseCell& cell, DatabaseColumnType type)
{
    out.Write(cell.isEmpty);
    if (cell.isEmpty)
        return;
    if (type == kDatabaseNumeric)
        out.Write(cell.number);
    else
    {
        out.Write(uint32_t(cell.bytes.size()));
        out.Write(cell.bytes.data(), cell.bytes.size());
    }
}

bool ReadValue(BitStream& in, DatabaseCell& cell, DatabaseColumnType type)
{
    // The type is set even for an empty cell, whose number and bytes stay as the caller left them.
    // Callers here pass freshly made cells, so those are the defaults.
    cell.type = type;
    if (!in.Read(cell.isEmpty))
        return false;
    if (cell.isEmpty)
        return true;
    if (type == kDatabaseNumeric)
        return in.Read(cell.number);
    return ReadLongBytes(in, cell.bytes);
}

bool ReadType(BitStream& in, DatabaseColumnType& type)
{
    uint8_t value = 0;
    // Checked before the cast, so only 0 to 2 become a column type. WriteValue and ReadValue rely
    // on this, treating everything that is not numeric as length-prefixed bytes.
    if (!in.Read(value) || value > kDatabaseBinary)
        return false;
    type = DatabaseColumnType(value);
    return true;
}

bool ReadVersion(BitStream& in, uint8_t version[3])
{
    return in.ReadBytes(version, 3);
}
} // namespace

void EncodeDatabaseTable(BitStream& out, const DatabaseTable& table)
{
    out.Write(uint16_t(table.columns.size()));
    for (const DatabaseColumn& column : table.columns)
    {
        // The name is cut to the limit first, so WriteShortText cannot refuse it. A refused name
        // would leave out its length byte, and the reader would take the type byte for it.
        WriteShortText(out, column.name.substr(0, kDatabaseMaxColumnName), kDatabaseMaxColumnName);
        out.Write(uint8_t(column.type));
    }
    out.Write(uint32_t(table.rows.size()));
    for (const DatabaseRow& row : table.rows)
    {
        out.Write(row.rowId);
        // Driven by the columns, not the row's cells, because the decoder expects one value per
        // column. With 3 columns and a row of 2 cells the third is written as empty; cells beyond
        // the last column are left out.
        for (size_t i = 0; i < table.columns.size(); ++i)
        {
            static const DatabaseCell s_Empty;
            WriteValue(out, i < row.cells.size() ? row.cells[i] : s_Empty, table.columns[i].type);
        }
    }
}

bool DecodeDatabaseTable(const uint8_t* data, size_t length, DatabaseTable& table)
{
    table = DatabaseTable();
    BitStream in(data, length, false);
    uint16_t columnCount = 0;
    // A column is at least a length byte and a type byte.
    if (!in.Read(columnCount) || size_t(columnCount) * 16 > in.GetNumberOfUnreadBits())
        return false;
    table.columns.resize(columnCount);
    for (DatabaseColumn& column : table.columns)
    {
        if (!ReadShortText(in, column.name, kDatabaseMaxColumnName) || !ReadType(in, column.type))
        {
            // Each failure from here on empties the table again, so the caller is never left with
            // half-decoded rows.
            table = DatabaseTable();
            return false;
        }
    }
    uint32_t rowCount = 0;
    // A row is at least its identifier and one empty flag per column.
    if (!in.Read(rowCount) || uint64_t(rowCount) * (32 + columnCount) > in.GetNumberOfUnreadBits())
    {
        table = DatabaseTable();
        return false;
    }
    table.rows.resize(rowCount);
    for (DatabaseRow& row : table.rows)
    {
        if (!in.Read(row.rowId))
        {
            table = DatabaseTable();
            return false;
        }
        row.cells.resize(columnCount);
        for (size_t i = 0; i < columnCount; ++i)
        {
            // Rows carry no names on the wire, so each cell gets its name from the column at the
            // same index.
            row.cells[i].columnName = table.columns[i].name;
            if (!ReadValue(in, row.cells[i], table.columns[i].type))
            {
                table = DatabaseTable();
                return false;
            }
        }
    }
    // Bits left after the last row are not looked at. The one-bit empty flags can end a table in
    // the middle of a byte, so some padding is normal.
    return true;
}

namespace LightweightDatabaseFrames
{
void WriteQuery(BitStream& out, const Query& query)
{
    out.Write(uint8_t(ID_DATABASE_QUERY_REQUEST));
    out.WriteBytes(query.version, 3);
    WriteShortText(out, query.table, kMaxShortText);
    WriteShortText(out, query.password, kMaxShortText);
}

void WriteUpdateRow(BitStream& out, const UpdateRow& update)
{
    out.Write(uint8_t(ID_DATABASE_UPDATE_ROW));
    out.WriteBytes(update.version, 3);
    WriteShortText(out, update.table, kMaxShortText);
    WriteShortText(out, update.password, kMaxShortText);
    out.Write(update.mode);
    out.Write(uint8_t(update.hasRowId ? 1 : 0));
    // Written even when the flag is 0, which keeps the layout fixed: ReadUpdateRow reads an
    // identifier every time.
    out.Write(update.rowId);
    // One byte holds the count, so the caller must keep to 255 cells, as
    // LightweightDatabaseClient::UpdateRow does.
    out.Write(uint8_t(update.cells.size()));
    for (const DatabaseCell& cell : update.cells)
    {
        // Each cell brings its own name and type, since this frame has no column list to take them
        // from.
        WriteShortText(out, cell.columnName, kDatabaseMaxColumnName);
        out.Write(uint8_t(cell.type));
        WriteValue(out, cell, cell.type);
    }
}

void WriteRemoveRow(BitStream& out, const RemoveRow& remove)
{
    out.Write(uint8_t(ID_DATABASE_REMOVE_ROW));
    WriteShortText(out, remove.table, kMaxShortText);
    WriteShortText(out, remove.password, kMaxShortText);
    out.Write(remove.rowId);
}

bool ReadQuery(BitStream& in, Query& query)
{
    return ReadVersion(in, query.version) && ReadShortText(in, query.table, kMaxShortText) &&
           ReadShortText(in, query.password, kMaxShortText);
}

bool ReadUpdateRow(BitStream& in, UpdateRow& update)
{
    uint8_t hasRowId = 0;
    uint8_t count = 0;
    // The fields are read in the order WriteUpdateRow writes them, and the first failure stops the
    // rest. On false the update may be partly filled and must not be used.
    if (!ReadVersion(in, update.version) || !ReadShortText(in, update.table, kMaxShortText) ||
        !ReadShortText(in, update.password, kMaxShortText) || !in.Read(update.mode) || !in.Read(hasRowId) ||
        !in.Read(update.rowId) || !in.Read(count))
        return false;
    update.hasRowId = hasRowId != 0;
    // Cleared before the resize so that every cell starts from its defaults; a reused struct would
    // otherwise show old content in cells read as empty.
    update.cells.clear();
    update.cells.resize(count);
    for (DatabaseCell& cell : update.cells)
    {
        if (!ReadShortText(in, cell.columnName, kDatabaseMaxColumnName) || !ReadType(in, cell.type) ||
            !ReadValue(in, cell, cell.type))
            return false;
    }
    return true;
}

bool ReadRemoveRow(BitStream& in, RemoveRow& remove)
{
    return ReadShortText(in, remove.table, kMaxShortText) && ReadShortText(in, remove.password, kMaxShortText) &&
           in.Read(remove.rowId);
}

void WriteQueryResult(BitStream& out, const DatabaseTable& table)
{
    out.Write(uint8_t(ID_DATABASE_QUERY_REPLY));
    EncodeDatabaseTable(out, table);
}

// For answers without content. OnFrame accepts the unknown-table and wrong-password answers only
// at exactly this one byte.
void WriteAnswer(BitStream& out, uint8_t op)
{
    out.Write(op);
}
} // namespace LightweightDatabaseFrames

bool LightweightDatabaseClient::QueryTable(const uint8_t version[3], const std::string& tableName,
                                           const std::string& password, const SystemAddress& server)
{
    if (tableName.size() > kMaxShortText || password.size() > kMaxShortText)
        return false;
    LightweightDatabaseFrames::Query query;
    for (int i = 0; i < 3; ++i)
        query.version[i] = version[i];
    query.table = tableName;
    query.password = password;
    BitStream frame;
    LightweightDatabaseFrames::WriteQuery(frame, query);
    return SendFrame(server, frame.GetData(), frame.GetNumberOfBytesUsed());
}

bool LightweightDatabaseClient::UpdateRow(const uint8_t version[3], const std::string& tableName,
                                          const std::string& password, uint8_t mode, bool hasRowId, uint32_t rowId,
                                          const DatabaseCell* cells, size_t cellCount, const SystemAddress& server)
{
    // 256 cells would be written as a count of 0, hence the bound. The mode is passed on
    // unchecked.
    if (tableName.size() > kMaxShortText || password.size() > kMaxShortText || cellCount > 255)
        return false;
    LightweightDatabaseFrames::UpdateRow update;
    for (int i = 0; i < 3; ++i)
        update.version[i] = version[i];
    update.table = tableName;
    update.password = password;
    update.mode = mode;
    update.hasRowId = hasRowId;
    update.rowId = rowId;
    for (size_t i = 0; i < cellCount; ++i)
    {
        // Nothing has been sent yet, so one overlong column name drops the whole request rather
        // than a single cell.
        if (cells[i].columnName.size() > kDatabaseMaxColumnName)
            return false;
        update.cells.push_back(cells[i]);
    }
    BitStream frame;
    LightweightDatabaseFrames::WriteUpdateRow(frame, update);
    return SendFrame(server, frame.GetData(), frame.GetNumberOfBytesUsed());
}

bool LightweightDatabaseClient::RemoveRow(const std::string& tableName, const std::string& password, uint32_t rowId,
                                          const SystemAddress& server)
{
    if (tableName.size() > kMaxShortText || password.size() > kMaxShortText)
        return false;
    LightweightDatabaseFrames::RemoveRow remove;
    remove.table = tableName;
    remove.password = password;
    remove.rowId = rowId;
    BitStream frame;
    LightweightDatabaseFrames::WriteRemoveRow(frame, remove);
    return SendFrame(server, frame.GetData(), frame.GetNumberOfBytesUsed());
}

void LightweightDatabaseClient::OnFrame(const SystemAddress& sender, RakNetGUID guid, const uint8_t* payload,
                                        size_t length)
{
    if (length == 0)
        return;
    const uint8_t op = payload[0];
    // A query reply may have any length, because its table is not decoded here: the caller skips
    // the op byte, decodes the rest and handles a failure. Other ops, the request ops included,
    // are dropped.
    if (op == ID_DATABASE_QUERY_REPLY || ((op == ID_DATABASE_UNKNOWN_TABLE || op == ID_DATABASE_INCORRECT_PASSWORD) &&
                                          length == 1))
        RaisePacket(payload, length, sender, guid);
}
} // namespace RakNet
