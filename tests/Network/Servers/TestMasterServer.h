#pragma once
// A master server of the test's own: one table per game type. A row update
// without identifier (mode 1) adds a row and answers 200 with its new
// identifier; with one it replaces that row's cells; a removal drops the
// row; a query answers the whole table (78) or 79 for an unknown type. A
// stored row holds four cells of the server's (the sender's address and
// port, the identifier, the update count), the host's cells and the
// sender's GUID text. Tests add rows of their own, and send redirections
// (201) and text messages (202).

#include <map>
#include <string>
#include <vector>

#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Platform/RakNet/LightweightDatabaseClient.h"
#include "tests/Network/Servers/TestServer.h"

class TestMasterServer : public TestServer
{
public:
    TestMasterServer() : m_Plugin(*this, RakNet::kFrameLightweightDatabase) { m_Peer->AttachPlugin(&m_Plugin); }
    ~TestMasterServer() override { m_Peer->DetachPlugin(&m_Plugin); }

    int Updates() const { return m_Updates; }
    int Queries() const { return m_Queries; }
    int Removals() const { return m_Removals; }
    const std::vector<RakNet::DatabaseRow>& Rows(const std::string& table) { return m_Tables[table].rows; }

    // A row as the test wants it (cells in the stored row's order; the
    // table's columns come from the first row added).
    void AddRow(const std::string& table, const std::vector<RakNet::DatabaseCell>& cells)
    {
        RakNet::DatabaseTable& stored = m_Tables[table];
        if (stored.columns.empty())
        {
            for (const RakNet::DatabaseCell& cell : cells)
                stored.columns.push_back(RakNet::DatabaseColumn{cell.columnName, cell.type});
        }
        RakNet::DatabaseRow row;
        row.rowId = m_NextRowId++;
        row.cells = cells;
        stored.rows.push_back(row);
    }
    void SendRedirect(const RakNet::SystemAddress& target, const RakNet::SystemAddress& masterServer,
                      const RakNet::SystemAddress& facilitator)
    {
        RakNet::BitStream message;
        message.Write(uint8_t(kNetIdMasterServerRedirect));
        WriteEngineAddress(message, masterServer);
        WriteEngineAddress(message, facilitator);
        Send(message, target);
    }
    void SendText(const RakNet::SystemAddress& target, int32_t length, const std::string& text)
    {
        RakNet::BitStream message;
        message.Write(uint8_t(kNetIdMasterServerText));
        message.Write(length);
        message.Write(text.data(), text.size());
        Send(message, target);
    }

    void HandleFrame(const RakNet::SystemAddress& sender, RakNet::RakNetGUID guid, const uint8_t* payload, size_t length)
    {
        using namespace RakNet::LightweightDatabaseFrames;
        if (length == 0)
            return;
        RakNet::BitStream in(payload, length, false);
        in.IgnoreBytes(1);
        RakNet::BitStream answer;
        switch (payload[0])
        {
            case RakNet::ID_DATABASE_QUERY_REQUEST:
            {
                Query query;
                if (!ReadQuery(in, query))
                    return;
                ++m_Queries;
                const auto table = m_Tables.find(query.table);
                if (table == m_Tables.end())
                    WriteAnswer(answer, RakNet::ID_DATABASE_UNKNOWN_TABLE);
                else
                    WriteQueryResult(answer, table->second);
                m_Plugin.Reply(sender, answer);
                return;
            }
            case RakNet::ID_DATABASE_UPDATE_ROW:
            {
                UpdateRow update;
                if (!ReadUpdateRow(in, update))
                    return;
                ++m_Updates;
                RakNet::DatabaseTable& table = m_Tables[update.table];
                for (RakNet::DatabaseRow& row : table.rows)
                {
                    if (update.hasRowId && row.rowId == update.rowId)
                    {
                        row.cells = RowCells(sender, guid, row.rowId, update.cells);
                        return;
                    }
                }
                RakNet::DatabaseRow row;
                row.rowId = m_NextRowId++;
                row.cells = RowCells(sender, guid, row.rowId, update.cells);
                if (table.columns.empty())
                {
                    for (const RakNet::DatabaseCell& cell : row.cells)
                        table.columns.push_back(RakNet::DatabaseColumn{cell.columnName, cell.type});
                }
                table.rows.push_back(row);
                RakNet::BitStream identifier;
                identifier.Write(uint8_t(kNetIdMasterServerRowIdentifier));
                identifier.Write(row.rowId);
                Send(identifier, sender);
                return;
            }
            case RakNet::ID_DATABASE_REMOVE_ROW:
            {
                RemoveRow remove;
                if (!ReadRemoveRow(in, remove))
                    return;
                ++m_Removals;
                std::vector<RakNet::DatabaseRow>& rows = m_Tables[remove.table].rows;
                for (size_t i = 0; i < rows.size(); ++i)
                {
                    if (rows[i].rowId == remove.rowId)
                    {
                        rows.erase(rows.begin() + long(i));
                        break;
                    }
                }
                return;
            }
            default:
                return;
        }
    }

private:
    static RakNet::DatabaseCell Numeric(const char* name, double value)
    {
        RakNet::DatabaseCell cell;
        cell.columnName = name;
        cell.type = RakNet::kDatabaseNumeric;
        cell.isEmpty = false;
        cell.number = value;
        return cell;
    }
    static RakNet::DatabaseCell Text(const char* name, const std::string& value)
    {
        RakNet::DatabaseCell cell;
        cell.columnName = name;
        cell.type = RakNet::kDatabaseString;
        cell.isEmpty = false;
        cell.bytes = value;
        return cell;
    }
    std::vector<RakNet::DatabaseCell> RowCells(const RakNet::SystemAddress& sender, RakNet::RakNetGUID guid,
                                               uint32_t rowId, const std::vector<RakNet::DatabaseCell>& host)
    {
        std::vector<RakNet::DatabaseCell> cells;
        cells.push_back(Text("System address", sender.ToString(false)));
        cells.push_back(Numeric("System port", sender.port));
        cells.push_back(Numeric("Row identifier", rowId));
        cells.push_back(Numeric("Updates", m_Updates));
        cells.insert(cells.end(), host.begin(), host.end());
        cells.push_back(Text("GUID", guid.ToString()));
        return cells;
    }

    TestServerPlugin<TestMasterServer> m_Plugin;
    std::map<std::string, RakNet::DatabaseTable> m_Tables;
    uint32_t m_NextRowId = 1;
    int m_Updates = 0;
    int m_Queries = 0;
    int m_Removals = 0;
};
