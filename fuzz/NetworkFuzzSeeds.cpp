// Writes the seeds of the legacy networking's fuzz targets with the
// engine's own writers, into <corpus>/<target>/:
//   network_fuzz_seeds fuzz/corpus

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Network/NetworkProtocol.h"
#include "Runtime/Platform/RakNet/BitStream.h"
#include "Runtime/Platform/RakNet/LayerFrames.h"
#include "Runtime/Platform/RakNet/LightweightDatabaseClient.h"
#include "Runtime/Platform/RakNet/NatPunchthroughClient.h"
#include "Runtime/Platform/RakNet/NatTypeDetectionClient.h"
#include "Runtime/Platform/RakNet/PluginInterface.h"
#include "Runtime/Platform/RakNet/StringCompressor.h"

namespace
{
// Set once by main before the first seed is written; WriteSeed builds each path from it.
std::string s_Corpus;
// Set on a failed write and never cleared, so main can run through all the groups and still return
// 1 at the end.
bool s_Failed = false;

// Copies the used part of the stream. A stream that ends within a byte is rounded up to whole
// bytes: 33 bits give 5 bytes.
std::vector<uint8_t> Bytes(const RakNet::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Writes one seed and makes the target's folder on the way. The mkdir result is ignored, because
// from the second seed of a target on the folder already exists. Failures are reported and noted
// in s_Failed instead of being returned, so the callers carry on with the next seed.
void WriteSeed(const char* target, const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string folder = s_Corpus + "/" + target;
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    // The null test comes first, so fwrite never gets a null file. A short write also ends up in
    // this branch, which is why the close below has its own test.
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        std::fprintf(stderr, "network_fuzz_seeds: cannot write %s\n", path.c_str());
        s_Failed = true;
    }
    if (file != nullptr)
        std::fclose(file);
}

void WriteDatagramSeeds()
{
    using namespace RakNet;
    BitStream hello;
    // The password is passed with its length of 6, so the terminating zero of the literal is not
    // part of it.
    WriteHelloFrame(hello, RakNetGUID(1234567), SystemAddress("127.0.0.1", 25000),
                    reinterpret_cast<const uint8_t*>("secret"), 6);
    WriteSeed("fuzz_net_datagram", "hello", Bytes(hello));
    BitStream accept;
    WriteAcceptFrame(accept, RakNetGUID(7654321), SystemAddress("127.0.0.1", 40000));
    WriteSeed("fuzz_net_datagram", "accept", Bytes(accept));
    BitStream refuse;
    WriteRefuseFrame(refuse, ID_INVALID_PASSWORD);
    WriteSeed("fuzz_net_datagram", "refuse", Bytes(refuse));
    BitStream plugin;
    const uint8_t payload[4] = {1, 2, 3, 4};
    WritePluginFrame(plugin, kFrameNatPunchthrough, payload, sizeof(payload));
    WriteSeed("fuzz_net_datagram", "plugin", Bytes(plugin));
    BitStream parameters;
    // An int and a single bit make 33 bits. That is no whole number of bytes, which is why
    // WriteRPCFrame below is given the length in bits.
    parameters.Write(int32_t(42));
    parameters.Write1();
    const uint64_t timestamp = 1000;
    BitStream rpc;
    // The timestamp is passed by pointer, so that null can stand for no timestamp, as the next
    // seed does.
    WriteRPCFrame(rpc, "Hit", parameters.GetData(), uint32_t(parameters.GetNumberOfBitsUsed()), &timestamp);
    WriteSeed("fuzz_net_datagram", "rpc_timestamped", Bytes(rpc));
    BitStream empty;
    // The smallest call: a name of one letter, no parameter bits and no timestamp.
    WriteRPCFrame(empty, "A", nullptr, 0, nullptr);
    WriteSeed("fuzz_net_datagram", "rpc_empty", Bytes(empty));
    UnconnectedDatagram ping;
    ping.time = 99;
    // The encoder writes into memory the caller provides, so the vector has to have its full size
    // before the call.
    std::vector<uint8_t> pingBytes(kUnconnectedDatagramSize);
    EncodeUnconnectedDatagram(ping, pingBytes.data());
    WriteSeed("fuzz_net_datagram", "ping", pingBytes);
}

void WriteEncodingSeeds()
{
    using RakNet::BitStream;
    BitStream ids;
    // Scene and allocated IDs with small and large numbers follow each other in one stream, with
    // no count or length between them. Each must therefore be readable from its own bits alone, or
    // the ones after it are lost.
    for (const NetworkViewID& id : {NetworkViewID::Scene(15, 1023), NetworkViewID::Allocated(300),
                                    NetworkViewID::Scene(16, 1), NetworkViewID::Allocated(20000)})
        id.Write(ids);
    WriteSeed("fuzz_net_encodings", "view_ids", Bytes(ids));

    ClientInitMessage init;
    init.clientPlayerIndex = 1;
    init.batchSize = 50;
    init.batches = {0, 1};
    BitStream initStream;
    WriteClientInit(initStream, init);
    std::vector<uint8_t> initBytes = Bytes(initStream);
    initBytes.erase(initBytes.begin()); // the readers start after the id
    WriteSeed("fuzz_net_encodings", "client_init", initBytes);

    ProxyConnectRequestMessage proxy;
    proxy.server = RakNet::SystemAddress("127.0.0.1", 25000);
    proxy.hasPassword = true;
    proxy.password = "pw";
    BitStream proxyStream;
    WriteProxyConnectRequest(proxyStream, proxy);
    std::vector<uint8_t> proxyBytes = Bytes(proxyStream);
    // Takes off the message ID, as was done for client_init. It is the first byte of the stream,
    // so erasing one byte leaves the rest in place.
    proxyBytes.erase(proxyBytes.begin());
    WriteSeed("fuzz_net_encodings", "proxy_connect", proxyBytes);

    NetworkInstantiateParameters instantiate;
    instantiate.viewIDs = {NetworkViewID::Allocated(50), NetworkViewID::Allocated(51)};
    BitStream instantiateStream;
    WriteNetworkInstantiate(instantiateStream, instantiate);
    // Written whole, with no byte taken off, unlike the two messages before it.
    WriteSeed("fuzz_net_encodings", "instantiate", Bytes(instantiateStream));

    BitStream text;
    // The text is five plain bytes behind a 32-bit length, without a terminating zero. The
    // compressed strings elsewhere go through EncodeString instead.
    text.Write(int32_t(5));
    text.Write("hello", 5);
    WriteSeed("fuzz_net_encodings", "text", Bytes(text));

    BitStream strings;
    WriteEngineAddress(strings, RakNet::SystemAddress("127.0.0.1", 25000));
    // The string is packed bit by bit and can end in the middle of a byte, so the timestamp prefix
    // after it need not start on a byte boundary. 4096 is the upper limit on the characters, not
    // the length written.
    RakNet::StringCompressor::Instance()->EncodeString("hello", 4096, &strings);
    WriteTimestampPrefix(strings, 12345);
    strings.Write(uint8_t(127));
    WriteSeed("fuzz_net_encodings", "address_string_header", Bytes(strings));
}
// A record of fuzz_net_manager: flags, length, bytes.
void AddManagerRecord(std::vector<uint8_t>& input, uint8_t flags, const std::vector<uint8_t>& packet)
{
    input.push_back(flags);
    // The length has one byte, so a packet may have at most 255 bytes. One of 256 would be stored
    // with length 0, and its contents would then be taken for further records.
    input.push_back(uint8_t(packet.size()));
    input.insert(input.end(), packet.begin(), packet.end());
}

std::vector<uint8_t> StreamBytes(const RakNet::BitStream& stream)
{
    return Bytes(stream);
}

// Builds three inputs for the manager target, each a chain of records that is played in order. The
// order within a chain matters: a peer is registered before it sends an update, and the client is
// accepted before it is initialised.
void WriteManagerSeeds()
{
    using RakNet::BitStream;
    // The flags are combined with |. kFromServer is 0 and adds no bit; it only makes the sender
    // readable in the calls. For example, kToClient | kFromServer | kFrame is 17, and
    // kFromStranger | kPrefixed is 10.
    const uint8_t kToClient = 1, kFromServer = 0, kFromStranger = 2, kFrame = 16, kPrefixed = 8;
    // A registration on the server, a state update and a disconnect of it.
    std::vector<uint8_t> server;
    BitStream request;
    WriteRequestClientInit(request);
    AddManagerRecord(server, kFromStranger | kFrame, StreamBytes(request));
    BitStream state;
    // A state update is put together by hand here: the message ID, the view it belongs to, then
    // the state, a single float.
    state.Write(uint8_t(kNetIdStateUpdate));
    NetworkViewID::Allocated(7).Write(state);
    state.Write(1.5f);
    AddManagerRecord(server, kFromStranger | kPrefixed, StreamBytes(state));
    AddManagerRecord(server, kFromStranger, {RakNet::ID_CONNECTION_LOST});
    WriteSeed("fuzz_net_manager", "server_register_update_leave", server);

    // The client accepted, initialised, then the server gone.
    std::vector<uint8_t> client;
    AddManagerRecord(client, kToClient | kFromServer | kFrame, {RakNet::ID_CONNECTION_REQUEST_ACCEPTED});
    ClientInitMessage init;
    init.clientPlayerIndex = 1;
    init.batchSize = 50;
    init.batches = {0, 1};
    BitStream initStream;
    WriteClientInit(initStream, init);
    AddManagerRecord(client, kToClient | kFromServer | kFrame, StreamBytes(initStream));
    BitStream rpc;
    // WriteRPCFrame already produces a whole frame, and its record is added without kFrame.
    RakNet::WriteRPCFrame(rpc, "__RPCReceiveViewIDBatch", nullptr, 0, nullptr);
    AddManagerRecord(client, kToClient | kFromServer, StreamBytes(rpc));
    AddManagerRecord(client, kToClient | kFromServer, {RakNet::ID_DISCONNECTION_NOTIFICATION});
    WriteSeed("fuzz_net_manager", "client_init_and_loss", client);

    // Every layer event once to each side.
    std::vector<uint8_t> events;
    // Both ends are included, so this covers 15 IDs with two records each. A record has three
    // bytes, flags, length 1 and the ID, which makes an input of 90 bytes.
    for (uint8_t id = 14; id <= 28; ++id)
    {
        AddManagerRecord(events, kFromServer, {id});
        AddManagerRecord(events, kToClient | kFromStranger, {id});
    }
    WriteSeed("fuzz_net_manager", "layer_events", events);
}
// Puts the selector in front of the parameters. Its two lowest bits pick the group, 0 for script
// calls, 1 for internal ones, 2 for the transform state and 3 for the script state. In groups 0
// and 1 the next bits pick the function; the two state seeds set 16 instead.
void WriteRPCSeed(const char* name, uint8_t selector, const RakNet::BitStream& parameters)
{
    std::vector<uint8_t> seed{selector};
    std::vector<uint8_t> bytes = Bytes(parameters);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    WriteSeed("fuzz_net_rpc", name, seed);
}

void WriteRPCSeeds()
{
    using RakNet::BitStream;
    RakNet::StringCompressor& strings = *RakNet::StringCompressor::Instance();
    BitStream hit;
    // A script call begins with the view ID and a 3-bit field, followed by the arguments in order,
    // here an int and a string. Nothing in the stream names their types, so the reader has to know
    // the signature.
    NetworkViewID::Scene(0, 1).Write(hit);
    hit.WriteBitsFromValue(1, 3);
    hit.Write(int32_t(42));
    strings.EncodeString("hello", 4096, &hit);
    WriteRPCSeed("script_hit", 0, hit);

    BitStream forwarded;
    NetworkViewID::Scene(0, 1).Write(forwarded);
    // With 3 in the 3-bit field, a set bit and the number 2 stand before the arguments, which
    // script_hit does not have. After them comes the same pair of an int and a string.
    forwarded.WriteBitsFromValue(3, 3);
    forwarded.Write1();
    forwarded.Write(uint32_t(2));
    forwarded.Write(int32_t(7));
    strings.EncodeString("you", 4096, &forwarded);
    WriteRPCSeed("script_hit_for_one", 0, forwarded);

    // One argument after another of many kinds. Single values are written bare, while the three
    // arrays at the end each start with a 32-bit count.
    BitStream kinds;
    NetworkViewID::Scene(0, 1).Write(kinds);
    kinds.WriteBitsFromValue(0, 3);
    kinds.Write1();
    kinds.Write(1.5f);
    // These seven floats are single values as well, so no count stands before them.
    for (float value : {0.0f, 2.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        kinds.Write(value);
    kinds.Write(int32_t(3));
    NetworkViewID::Allocated(77).Write(kinds);
    // The count is in elements, not bytes: 2 ints take 8 bytes. In the same way, the last array
    // has count 1 for a point of three floats, which is 12 bytes.
    kinds.Write(int32_t(2));
    const int32_t numbers[2] = {4, 5};
    // The array is handed over as raw memory, so its numbers are in the machine's own byte order.
    kinds.WriteBytes(reinterpret_cast<const uint8_t*>(numbers), sizeof(numbers));
    kinds.Write(int32_t(1));
    kinds.Write(uint8_t(9));
    kinds.Write(int32_t(1));
    const float point[3] = {0, 0, 8.5f};
    kinds.WriteBytes(reinterpret_cast<const uint8_t*>(point), sizeof(point));
    // Group 0, function 1: the selector is 4. The next seed uses function 3, which gives 12.
    WriteRPCSeed("script_kinds", 0 | (1 << 2), kinds);

    BitStream spare;
    NetworkViewID::Scene(0, 1).Write(spare);
    spare.WriteBitsFromValue(0, 3);
    spare.Write(int32_t(9));
    WriteRPCSeed("script_spare", 0 | (3 << 2), spare);

    NetworkInstantiateParameters instantiate;
    // Four different words, so that an exchange of two of them would show.
    instantiate.assetGUID[0] = 1;
    instantiate.assetGUID[1] = 2;
    instantiate.assetGUID[2] = 3;
    instantiate.assetGUID[3] = 4;
    instantiate.viewIDs = {NetworkViewID::Allocated(300)};
    BitStream instantiateStream;
    WriteNetworkInstantiate(instantiateStream, instantiate);
    WriteRPCSeed("internal_instantiate", 1, instantiateStream);

    BitStream batch;
    WriteViewIDBatch(batch, 5);
    WriteRPCSeed("internal_receive_batch", 1 | (1 << 2), batch);
    // An empty stream adds nothing, so this seed is only the selector byte, 1 | 8 = 9.
    WriteRPCSeed("internal_request_batch", 1 | (2 << 2), BitStream());
    BitStream destroy;
    // Names the same view ID, 300, that internal_instantiate uses.
    WriteNetworkDestroy(destroy, NetworkViewID::Allocated(300));
    WriteRPCSeed("internal_destroy", 1 | (3 << 2), destroy);

    BitStream transform;
    // Ten pairs of a set bit and a float make 10 * 33 = 330 bits, which take 42 bytes. With the
    // selector the seed has 43.
    for (int i = 0; i < 10; ++i)
    {
        transform.Write1();
        transform.Write(float(i));
    }
    WriteRPCSeed("transform_initial_state", 2 | 16, transform);
    BitStream script;
    // A set bit stands right before the int, the float and the string, and the clear bits in
    // between stand alone with no value after them. The first set bit is followed by another bit,
    // not by a value.
    script.Write1();
    script.Write1();
    script.Write(int32_t(12));
    script.Write1();
    script.Write(0.25f);
    for (int i = 0; i < 3; ++i)
        script.Write0();
    script.Write1();
    strings.EncodeString("state", 4096, &script);
    WriteRPCSeed("script_initial_state", 3 | 16, script);
}

// A record of fuzz_net_services: flags (where, side, clock), length, bytes.
void AddServicesRecord(std::vector<uint8_t>& input, uint8_t flags, const std::vector<uint8_t>& bytes)
{
    input.push_back(flags);
    input.push_back(uint8_t(bytes.size()));
    input.insert(input.end(), bytes.begin(), bytes.end());
}

// Builds a table with 13 columns and a single row, used for both query results and the bare table
// encoding. names and types run in parallel and the row's cells follow the same order, so a column
// added to one list has to be added at the same place in the other, and the size 13 changed
// throughout.
RakNet::DatabaseTable ServicesSeedTable()
{
    using namespace RakNet;
    DatabaseTable table;
    const char* names[13] = {"System address", "System port", "Row identifier", "Updates", "NAT", "Game name",
                             "Connected players", "Player limit", "Password protected", "IP address", "Port",
                             "Comment", "GUID"};
    const DatabaseColumnType types[13] = {kDatabaseString,  kDatabaseNumeric, kDatabaseNumeric, kDatabaseNumeric,
                                          kDatabaseNumeric, kDatabaseString,  kDatabaseNumeric, kDatabaseNumeric,
                                          kDatabaseNumeric, kDatabaseBinary,  kDatabaseNumeric, kDatabaseString,
                                          kDatabaseString};
    DatabaseRow row;
    row.rowId = 1;
    for (int i = 0; i < 13; ++i)
    {
        table.columns.push_back(DatabaseColumn{names[i], types[i]});
        DatabaseCell cell;
        cell.columnName = names[i];
        cell.type = types[i];
        cell.isEmpty = false;
        // Number and bytes are filled in every cell whatever its type, which spares a case for
        // each kind; the type says which of the two applies.
        cell.number = 25000;
        // Column 9 is the binary one. Its text contains zero bytes, so the length is given: 8
        // characters and 8 zeros make 16. Without it the string would end at the first zero.
        cell.bytes = i == 9 ? std::string("10.0.0.1\0\0\0\0\0\0\0\0", 16) : std::string("x");
        row.cells.push_back(cell);
    }
    table.rows.push_back(row);
    return table;
}

// Builds five inputs for the services target, one for each part of the networking it reaches. As
// with the manager's seeds, the records are played in order, so the accept of a connection comes
// before the answers that arrive over it.
void WriteServicesSeeds()
{
    using namespace RakNet;
    // The numbers 0 to 7 say where a record comes from and fill the three lowest bits. kClient is
    // the next bit, and the high half holds the clock, so the parts can be combined freely:
    // kClient | kProxy | kLater is 8 + 1 + 32 = 41.
    const uint8_t kFacilitator = 0, kProxy = 1, kTesterAddress = 2, kMaster = 3, kOwnPeer = 4, kTesterPeer = 5,
                  kPlugin = 6, kDecoder = 7, kClient = 8, kLater = 0x20;
    // The server's side: the proxy's answers and a relayed client.
    std::vector<uint8_t> proxy;
    BitStream init;
    // The reply is built before the accept record is added, but only the order of the
    // AddServicesRecord calls counts.
    WriteProxyInitReply(init, 1, 41000);
    AddServicesRecord(proxy, kProxy, {ID_CONNECTION_REQUEST_ACCEPTED});
    AddServicesRecord(proxy, kProxy, Bytes(init));
    BitStream join;
    // A relayed message starts with its own ID and the address of the client it stands for; the
    // inner message follows directly. All three relayed records use the same address, so they
    // belong to one client that joins, sends state and leaves.
    join.Write(uint8_t(kNetIdRelayedMessage));
    WriteEngineAddress(join, SystemAddress("10.0.0.30", 5000));
    join.Write(uint8_t(kNetIdRequestClientInit));
    join.Write(int32_t(1));
    join.Write(int32_t(1));
    AddServicesRecord(proxy, kProxy, Bytes(join));
    BitStream state;
    state.Write(uint8_t(kNetIdRelayedMessage));
    WriteEngineAddress(state, SystemAddress("10.0.0.30", 5000));
    // The timestamp prefix belongs to the inner message, so it comes after the relay address and
    // before the inner ID.
    WriteTimestampPrefix(state, 5000);
    state.Write(uint8_t(kNetIdStateInitial));
    NetworkViewID::Allocated(3).Write(state);
    AddServicesRecord(proxy, kProxy, Bytes(state));
    BitStream leave;
    leave.Write(uint8_t(kNetIdRelayedMessage));
    WriteEngineAddress(leave, SystemAddress("10.0.0.30", 5000));
    leave.Write(uint8_t(ID_DISCONNECTION_NOTIFICATION));
    AddServicesRecord(proxy, kProxy, Bytes(leave));
    WriteSeed("fuzz_net_services", "proxy_server", proxy);

    // The client's side: the facilitator, the proxy's 129, a pong, NAT notices.
    std::vector<uint8_t> client;
    AddServicesRecord(client, kClient | kFacilitator, {ID_CONNECTION_REQUEST_ACCEPTED});
    AddServicesRecord(client, kClient | kFacilitator, {ID_NAT_PUNCHTHROUGH_SUCCEEDED, 1});
    BitStream missing;
    // The ID is followed by a 64-bit number, 7, to tell which target was not connected.
    missing.Write(uint8_t(ID_NAT_TARGET_NOT_CONNECTED));
    missing.Write(uint64_t(7));
    AddServicesRecord(client, kClient | kFacilitator, Bytes(missing));
    AddServicesRecord(client, kClient | kFacilitator, {ID_NAT_PUNCHTHROUGH_FAILED, 0x80});
    AddServicesRecord(client, kClient | kProxy, {ID_CONNECTION_REQUEST_ACCEPTED});
    ClientInitMessage clientInit;
    clientInit.clientPlayerIndex = 1;
    clientInit.batchSize = 50;
    clientInit.batches = {0, 1};
    BitStream initStream;
    WriteClientInit(initStream, clientInit);
    AddServicesRecord(client, kClient | kProxy, Bytes(initStream));
    // The ID is followed by eight bytes, seven zeros and a 1. This record also sets kLater, so the
    // clock part of its flags is not zero.
    AddServicesRecord(client, kClient | kProxy | kLater, {ID_PONG, 0, 0, 0, 0, 0, 0, 0, 1});
    AddServicesRecord(client, kClient | kProxy, {ID_CONNECTION_LOST});
    WriteSeed("fuzz_net_services", "client_nat_proxy", client);

    // The tester: its peer's accept and answers, the connect-back, the time limit.
    std::vector<uint8_t> tester;
    AddServicesRecord(tester, kTesterPeer, {ID_CONNECTION_REQUEST_ACCEPTED});
    AddServicesRecord(tester, kTesterPeer, {ID_NAT_TYPE_DETECTION_RESULT, 3});
    AddServicesRecord(tester, kTesterAddress, {ID_NEW_INCOMING_CONNECTION});
    // 0xF0 sets all the clock bits, giving flags of 0xF5, the largest clock value a record can
    // carry.
    AddServicesRecord(tester, kTesterPeer | 0xF0, {kNetIdConnectionTestReply});
    WriteSeed("fuzz_net_services", "tester", tester);

    // The master server: accepts, an identifier, a text, a redirection, a table.
    std::vector<uint8_t> master;
    AddServicesRecord(master, kMaster, {ID_CONNECTION_REQUEST_ACCEPTED});
    // Numbers written by hand have their highest byte first: 0, 0, 0, 9 is 9. In the next record
    // 0, 0, 0, 2 is the length of the two letters behind it, so the two must be changed together.
    AddServicesRecord(master, kMaster, {kNetIdMasterServerRowIdentifier, 0, 0, 0, 9});
    AddServicesRecord(master, kMaster, {kNetIdMasterServerText, 0, 0, 0, 2, 'h', 'i'});
    // The redirection carries two addresses one after the other, and their order is part of the
    // message.
    BitStream redirect;
    redirect.Write(uint8_t(kNetIdMasterServerRedirect));
    WriteEngineAddress(redirect, SystemAddress("10.0.0.40", 23466));
    WriteEngineAddress(redirect, SystemAddress("10.0.0.41", 50005));
    AddServicesRecord(master, kMaster | kLater, Bytes(redirect));
    // The table comes over the client's own peer, so that peer has to be accepted first,
    // separately from the master server connection above.
    AddServicesRecord(master, kClient | kOwnPeer, {ID_CONNECTION_REQUEST_ACCEPTED});
    BitStream table;
    LightweightDatabaseFrames::WriteQueryResult(table, ServicesSeedTable());
    AddServicesRecord(master, kClient | kOwnPeer, Bytes(table));
    AddServicesRecord(master, kMaster, {ID_CONNECTION_LOST});
    WriteSeed("fuzz_net_services", "master_server", master);

    // Plug-in frames (the first byte picks punch-through, NAT type, database) and the decoder.
    std::vector<uint8_t> frames;
    BitStream result;
    // The pick byte is written into the stream before the frame, because the frame writers append
    // to what is there. The two streams below begin with 1 and 2 in the same way.
    result.Write(uint8_t(0));
    NatPunchthroughFrames::Result punched;
    punched.initiated = true;
    punched.succeeded = true;
    punched.other = SystemAddress("10.0.0.1", 25000);
    NatPunchthroughFrames::WriteResult(result, punched);
    AddServicesRecord(frames, kClient | kPlugin, Bytes(result));
    BitStream type;
    type.Write(uint8_t(1));
    NatTypeDetectionFrames::WriteDetectResult(type, 4);
    AddServicesRecord(frames, kPlugin, Bytes(type));
    BitStream rows;
    rows.Write(uint8_t(2));
    LightweightDatabaseFrames::WriteQueryResult(rows, ServicesSeedTable());
    AddServicesRecord(frames, kClient | kPlugin, Bytes(rows));
    BitStream encoded;
    // The decoder gets the encoded table alone, with neither a pick byte nor the query result
    // frame around it.
    EncodeDatabaseTable(encoded, ServicesSeedTable());
    AddServicesRecord(frames, kDecoder, Bytes(encoded));
    WriteSeed("fuzz_net_services", "plugins_and_table", frames);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: network_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // Has to come before the writers, which take the corpus path from s_Corpus. Among themselves
    // the five groups share no files and could run in another order.
    s_Corpus = argv[1];
    WriteDatagramSeeds();
    WriteEncodingSeeds();
    WriteManagerSeeds();
    WriteRPCSeeds();
    WriteServicesSeeds();
    return s_Failed ? 1 : 0;
}
