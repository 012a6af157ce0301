#pragma once
// LightweightDatabaseClient: the plug-in through which a peer reads and
// writes the tables of a small database server (the master server keeps one
// table per game type, one row per announced host). Requests go out as
// frames of this plug-in; the server's answers are raised as layer events
// from the server: 78 {78, the encoded table} (decode it with
// DecodeDatabaseTable), 79 {79} (no such table), 80 {80} (wrong password).
//
// Cells are numeric (a double), string or binary (bytes); any cell may be
// empty. Frames (ours), each after the op byte (75 query, 76 update row, 77
// remove row, 78-80 the answers):
// - query: version (3 bytes), table name, password;
// - update row: version, table name, password, mode (1 update or add),
//   row-identifier flag (byte) and identifier (uint32), cell count (byte),
//   the cells {column name, type, empty flag, value};
// - remove row: table name, password, identifier;
// - query result: the table {column count (uint16), columns {name, type},
//   row count (uint32), rows {identifier, per column an empty flag and the
//   value}}.
// Names are a length byte and at most 64 bytes (table names and passwords
// at most 255); string and binary values a uint32 length and the bytes.
// Every reader bounds every count and length by the unread bits.
//
// Threads: the owning peer's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/PluginInterface.h"

namespace RakNet
{
enum DatabaseColumnType : uint8_t
{
    kDatabaseNumeric = 0,
    kDatabaseString = 1,
    kDatabaseBinary = 2,
};

const size_t kDatabaseMaxColumnName = 64;

struct DatabaseCell
{
    std::string columnName;
    DatabaseColumnType type = kDatabaseNumeric;
    bool isEmpty = true;
    double number = 0.0;
    std::string bytes; // string or binary content
};

struct DatabaseColumn
{
    std::string name;
    DatabaseColumnType type = kDatabaseNumeric;
};

struct DatabaseRow
{
    uint32_t rowId = 0;
    std::vector<DatabaseCell> cells; // one per column, in column order
};

struct DatabaseTable
{
    std::vector<DatabaseColumn> columns;
    std::vector<DatabaseRow> rows;
};

// The table of a query result; false (the table emptied) on bytes that are
// no table.
bool DecodeDatabaseTable(const uint8_t* data, size_t length, DatabaseTable& table);
void EncodeDatabaseTable(BitStream& out, const DatabaseTable& table);

namespace LightweightDatabaseFrames
{
struct Query
{
    uint8_t version[3] = {};
    std::string table;
    std::string password;
};
struct UpdateRow
{
    uint8_t version[3] = {};
    std::string table;
    std::string password;
    uint8_t mode = 1;
    bool hasRowId = false;
    uint32_t rowId = 0;
    std::vector<DatabaseCell> cells;
};
struct RemoveRow
{
    std::string table;
    std::string password;
    uint32_t rowId = 0;
};
void WriteQuery(BitStream& out, const Query& query);
void WriteUpdateRow(BitStream& out, const UpdateRow& update);
void WriteRemoveRow(BitStream& out, const RemoveRow& remove);
// Readers from after the op byte.
bool ReadQuery(BitStream& in, Query& query);
bool ReadUpdateRow(BitStream& in, UpdateRow& update);
bool ReadRemoveRow(BitStream& in, RemoveRow& remove);
// The answers: the op byte (78 with the table behind it, 79, 80).
void WriteQueryResult(BitStream& out, const DatabaseTable& table);
void WriteAnswer(BitStream& out, uint8_t op);
} // namespace LightweightDatabaseFrames

class LightweightDatabaseClient : public PluginInterface
{
public:
    uint8_t GetFrameId() const override { return kFrameLightweightDatabase; }
    // Each sends one request to server (a connected system): false when
    // not attached, not connected, or a name is too long.
    bool QueryTable(const uint8_t version[3], const std::string& tableName, const std::string& password,
                    const SystemAddress& server);
    bool UpdateRow(const uint8_t version[3], const std::string& tableName, const std::string& password, uint8_t mode,
                   bool hasRowId, uint32_t rowId, const DatabaseCell* cells, size_t cellCount,
                   const SystemAddress& server);
    bool RemoveRow(const std::string& tableName, const std::string& password, uint32_t rowId,
                   const SystemAddress& server);
    void OnFrame(const SystemAddress& sender, RakNetGUID guid, const uint8_t* payload, size_t length) override;
};
} // namespace RakNet
