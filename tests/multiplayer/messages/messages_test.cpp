/*
 * Checks the multiplayer records: their bytes, how they are read, and how the first byte selects
 * the record type. A record starts with a 4-byte msg_id, low byte first, and that first byte
 * decides what ReadLobbyMessage and ReadHubMessage decode. Fixed byte vectors pin the layout,
 * while the typed tests run the same checks over twelve record types, with samples taken from
 * RecordCase. Both read functions return nothing for bytes that are too short, malformed or meant
 * for the other one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "multiplayer/messages/messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One filled record of each kind, with values that tell the fields apart.
InitMessage sampleInit() {
    InitMessage m;
    m.msg_id = MessageIds::msg_init;
    m.from_host = 1;
    m.map_id = 8;
    m.veh_id = "excavator";
    return m;
}
// The braces fill by position, so this sample and those like it depend on the order in which a
// record takes its fields.
SpawnPointMessage sampleSpawn() { return {MessageIds::msg_spawnpoint, 3}; }
VehicleHandlerGPGS sampleVehicle() {
    return {MessageIds::msg_vehicle, 1.5, -2.25, 1000.125, 359.5, 0.0, 90.0, -3.5, 0.0, 12.75, 87};
}
VehicleStatsGPGS sampleStats() { return {MessageIds::msg_stats, -50, 20, -50, -50, -50, 0}; }
ExcavatorHandlerGPGS sampleExcavator() { return {MessageIds::msg_excavator, 270.0, 12.5, 300.25, 45.0, 2}; }
DumperHandlerGPGS sampleDumper() { return {MessageIds::msg_dumper, 25.5, -0.375}; }
AddPamantGPGS sampleAddPamant() { return {MessageIds::msg_addpamant}; }
CathaulHandlerGPGS sampleCathaul() { return {MessageIds::msg_cathaul, 31.0, 1}; }
LogTruckHandlerGPGS sampleLogTruck() { return {MessageIds::msg_logtruck, 1}; }
FlatbedHandlerGPGS sampleFlatbed() { return {MessageIds::msg_flatbed, 1}; }
TrailerHandlerGPGS sampleTrailer() { return {MessageIds::msg_trailer, -7.5, 0.5, 3.0, 1.0, 181.5, 359.0, 40}; }
ChatGPGS sampleChat() {
    ChatGPGS m;
    m.msg_id = MessageIds::msg_chat;
    // 17 characters but 20 bytes, as à takes two and ✓ three, so a count taken in characters would
    // fail the round trip.
    m.msg_text = "ciao, già fatto ✓";
    return m;
}

// ---- Golden byte vectors ---------------------------------------------------------------------

struct Golden {
    const char* name;
    Bytes actual;
    size_t offset;   // where the expected bytes start
    Bytes expected;  // the bytes at offset
    size_t size;     // total size of the message
};

TEST(MessageBytes, GoldenVectors) {
    VehicleStatsGPGS horn{MessageIds::msg_stats, 1, -50, -50, -50, -50, 0};
    ChatGPGS hi;
    hi.msg_id = MessageIds::msg_chat;
    hi.msg_text = "hi";
    ChatGPGS empty;
    empty.msg_id = MessageIds::msg_chat;
    ChatGPGS long_text;
    long_text.msg_id = MessageIds::msg_chat;
    long_text.msg_text = std::string(200, 'x');
    VehicleHandlerGPGS pose;
    pose.msg_id = MessageIds::msg_vehicle;
    pose.positionX = 1.5;
    InitMessage init;
    init.msg_id = MessageIds::msg_init;
    init.from_host = 0;
    init.map_id = -1;
    init.veh_id = "dumper1";

    // Sizes add up from the fields: the horn record is 7 x 4 = 28 bytes, the pose 4 + 9 x 8 + 4 =
    // 80, and the guest init 4 + 4 + 4, a count byte and 7 letters = 20. A text of 200 bytes needs
    // a two-byte count, giving 4 + 2 + 200 = 206. The pose and the long chat list just their first
    // bytes, with the size covering the rest.
    const std::vector<Golden> cases = {
        {"add earth", sampleAddPamant().Serialize(), 0, {0x38, 0, 0, 0}, 4},
        {"spawn slot 1", SpawnPointMessage{MessageIds::msg_spawnpoint, 1}.Serialize(), 0,
         {0x33, 0, 0, 0, 0x01, 0, 0, 0}, 8},
        {"horn pressed", horn.Serialize(), 0,
         {0x35, 0, 0, 0, 0x01, 0, 0, 0, 0xCE, 0xFF, 0xFF, 0xFF, 0xCE, 0xFF, 0xFF, 0xFF, 0xCE, 0xFF, 0xFF,
          0xFF, 0xCE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
         28},
        {"chat hi", hi.Serialize(), 0, {0x64, 0, 0, 0, 0x02, 0x68, 0x69}, 7},
        {"chat empty", empty.Serialize(), 0, {0x64, 0, 0, 0, 0x00}, 5},
        {"chat of 200 bytes", long_text.Serialize(), 0, {0x64, 0, 0, 0, 0xC8, 0x01, 'x'}, 206},
        {"pose x 1.5", pose.Serialize(), 0, {0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 80},
        {"guest init", init.Serialize(), 0,
         {0x32, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'd', 'u', 'm', 'p', 'e', 'r', '1'}, 20},
        {"generic id", GPGMessage{77}.Serialize(), 0, {77, 0, 0, 0}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.actual.size(), c.size);
        // Stops the test before the slice below could run past the end of the message.
        ASSERT_GE(c.actual.size(), c.offset + c.expected.size());
        EXPECT_EQ(Bytes(c.actual.begin() + c.offset, c.actual.begin() + c.offset + c.expected.size()),
                  c.expected);
    }
}

TEST(MessageBytes, FieldOffsetsOfThePoseRecords) {
    // Each float64 field in its own slot: set one field, find its pattern at its offset only.
    const Bytes one = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};  // 1.0
    for (int field = 0; field < 9; ++field) {
        // A fresh record in each round, so the 1.0 set in the round before is gone.
        VehicleHandlerGPGS v;
        double* slots[] = {&v.positionX, &v.positionY, &v.positionZ, &v.rotationX, &v.rotationY,
                           &v.rotationZ, &v.velocityX, &v.velocityY, &v.velocityZ};
        *slots[field] = 1.0;
        v.speed = 0x11223344;
        const Bytes b = v.Serialize();
        // The 4-byte id comes first, then nine doubles, so field 8 starts at 68 and ends at 76,
        // where speed begins.
        const size_t at = 4 + 8 * field;
        EXPECT_EQ(Bytes(b.begin() + at, b.begin() + at + 8), one) << field;
        EXPECT_EQ(Bytes(b.begin() + 76, b.end()), (Bytes{0x44, 0x33, 0x22, 0x11}));
    }
    TrailerHandlerGPGS t;
    t.rotationZ = 1.0;
    t.speed = 5;
    const Bytes b = t.Serialize();
    // rotationZ is the sixth double: 4 + 5 x 8 = 44. The speed follows at 52.
    EXPECT_EQ(Bytes(b.begin() + 44, b.begin() + 52), one);
    EXPECT_EQ(b[52], 5);
}

// ---- Per-record properties, over every record --------------------------------------------------

template <class T>
struct RecordCase;
// Each use specialises RecordCase with a filled sample and a flag that tells receive which read
// function to call. The primary template has no body, so a type listed in RecordTypes without a
// line here does not compile.
#define RECORD_CASE(T, sampleFn, isLobby)           \
    template <>                                     \
    struct RecordCase<T> {                          \
        static T sample() { return sampleFn(); }    \
        static constexpr bool lobby = isLobby;      \
    };
// The flag has to match the function that accepts the record: with the wrong one receive gives
// nothing and the round trip fails.
RECORD_CASE(InitMessage, sampleInit, true)
RECORD_CASE(SpawnPointMessage, sampleSpawn, true)
RECORD_CASE(VehicleHandlerGPGS, sampleVehicle, false)
RECORD_CASE(VehicleStatsGPGS, sampleStats, false)
RECORD_CASE(ExcavatorHandlerGPGS, sampleExcavator, false)
RECORD_CASE(DumperHandlerGPGS, sampleDumper, false)
RECORD_CASE(AddPamantGPGS, sampleAddPamant, false)
RECORD_CASE(CathaulHandlerGPGS, sampleCathaul, false)
RECORD_CASE(LogTruckHandlerGPGS, sampleLogTruck, false)
RECORD_CASE(FlatbedHandlerGPGS, sampleFlatbed, false)
RECORD_CASE(TrailerHandlerGPGS, sampleTrailer, false)
RECORD_CASE(ChatGPGS, sampleChat, false)
#undef RECORD_CASE

// What the matching receiver makes of the bytes, as the record type, or nothing.
template <class T>
std::optional<T> receive(const Bytes& bytes) {
    // The choice is made at compile time because std::get and std::holds_alternative do not
    // compile for a type that a variant lacks; the branch not taken is never instantiated for T.
    if constexpr (RecordCase<T>::lobby) {
        auto m = ReadLobbyMessage(bytes);
        // A refused message and one decoded as another type both end as nullopt, so a test that
        // expects nothing does not tell them apart.
        if (!m || !std::holds_alternative<T>(*m)) return std::nullopt;
        return std::get<T>(*m);
    } else {
        auto m = ReadHubMessage(bytes);
        if (!m || !std::holds_alternative<T>(*m)) return std::nullopt;
        return std::get<T>(*m);
    }
}

// An empty fixture: its type parameter makes each TYPED_TEST below run once for each type in
// RecordTypes.
template <class T>
class EveryRecord : public ::testing::Test {};
using RecordTypes =
    ::testing::Types<InitMessage, SpawnPointMessage, VehicleHandlerGPGS, VehicleStatsGPGS, ExcavatorHandlerGPGS,
                     DumperHandlerGPGS, AddPamantGPGS, CathaulHandlerGPGS, LogTruckHandlerGPGS,
                     FlatbedHandlerGPGS, TrailerHandlerGPGS, ChatGPGS>;
TYPED_TEST_SUITE(EveryRecord, RecordTypes);

TYPED_TEST(EveryRecord, StartsEmpty) {
    EXPECT_EQ(TypeParam{}, TypeParam{});
    // A new record has id 0, not the id of its kind, so a sender has to set msg_id first; a first
    // byte of 0 is dispatched as Unknown.
    EXPECT_EQ(TypeParam{}.msg_id, 0);
}

TYPED_TEST(EveryRecord, RoundTripThroughBothReadPaths) {
    const TypeParam sent = RecordCase<TypeParam>::sample();
    const Bytes bytes = sent.Serialize();
    ASSERT_EQ(bytes.size(), sent.SerializedSize());
    // Where a type has kSize, the length must match that constant too; a type without it is held
    // to SerializedSize alone.
    if constexpr (requires { TypeParam::kSize; }) {
        EXPECT_EQ(bytes.size(), TypeParam::kSize);
    }

    auto direct = TypeParam::Deserialize(bytes);
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(*direct, sent);

    // Unlike the direct call above, which already names the type, this path must find it from the
    // first byte.
    auto received = receive<TypeParam>(bytes);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, sent);
}

TYPED_TEST(EveryRecord, SerializeToWritesIntoTheCallersBufferOrNothing) {
    const TypeParam sent = RecordCase<TypeParam>::sample();
    const Bytes expected = sent.Serialize();
    // The 8 spare bytes of 0xAA show whether a write goes beyond the record.
    Bytes buf(expected.size() + 8, 0xAA);
    ASSERT_EQ(sent.SerializeTo(buf), expected.size());
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + expected.size()), expected);
    EXPECT_EQ(buf[expected.size()], 0xAA);  // nothing written past the record

    // One byte too few must give a return value of 0. The subtraction cannot wrap, since a record
    // has at least its 4-byte id.
    Bytes small(expected.size() - 1);
    EXPECT_EQ(sent.SerializeTo(small), 0u);
}

TYPED_TEST(EveryRecord, EveryShortPrefixIsDroppedAndTrailingBytesAreIgnored) {
    const TypeParam sent = RecordCase<TypeParam>::sample();
    const Bytes bytes = sent.Serialize();
    // The cuts cover an empty input, a partial id and a partial last field. For the chat record
    // they also cover a complete count with too little text behind it.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const Bytes prefix(bytes.begin(), bytes.begin() + n);
        EXPECT_FALSE(TypeParam::Deserialize(prefix).has_value()) << n;
        EXPECT_FALSE(receive<TypeParam>(prefix).has_value()) << n;
    }
    Bytes longer = bytes;
    // The extra bytes are not looked at, so a longer message still reads as the same record.
    longer.insert(longer.end(), {0xFF, 0x80, 0x00, 0x7F});
    auto received = receive<TypeParam>(longer);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, sent);
}

TYPED_TEST(EveryRecord, FailedReadLeavesTheCallersRecordAlone) {
    TypeParam kept = RecordCase<TypeParam>::sample();
    const TypeParam before = kept;
    Bytes bytes = kept.Serialize();
    bytes.pop_back();
    EXPECT_FALSE(TypeParam::DeserializeInto(bytes, kept));
    EXPECT_EQ(kept, before);
}

// ---- Dispatch ----------------------------------------------------------------------------------

TEST(MessageDispatch, FirstByteAloneDecides) {
    // The first byte is the low byte of msg_id, so these are the ids 50 to 60 and 100.
    const std::vector<std::pair<uint8_t, MessageKind>> known = {
        {0x32, MessageKind::Init},           {0x33, MessageKind::SpawnPoint},
        {0x34, MessageKind::VehicleHandler}, {0x35, MessageKind::VehicleStats},
        {0x36, MessageKind::ExcavatorHandler}, {0x37, MessageKind::DumperHandler},
        {0x38, MessageKind::AddPamant},      {0x39, MessageKind::CathaulHandler},
        {0x3A, MessageKind::LogTruckHandler}, {0x3B, MessageKind::FlatbedHandler},
        {0x3C, MessageKind::TrailerHandler}, {0x64, MessageKind::Chat},
    };
    // The 0xFF bytes make the full id a different number from the plain one, yet the kind stays
    // the same.
    for (const auto& [b, kind] : known) EXPECT_EQ(MessageKindOf(Bytes{b, 0xFF, 0xFF, 0xFF}), kind) << int(b);
    // 0x31, 0x3D, 0x63 and 0x65 are the direct neighbours of the known ids, so a range test that
    // is off by one fails here.
    for (uint8_t b : {0x00, 0x31, 0x3D, 0x63, 0x65, 0xFF}) EXPECT_EQ(MessageKindOf(Bytes{b}), MessageKind::Unknown);
    EXPECT_EQ(MessageKindOf(Bytes{}), MessageKind::Unknown);
}

TEST(MessageDispatch, PoseWithNonZeroHighIdBytesIsReadAsAPose) {
    Bytes bytes = sampleVehicle().Serialize();
    // The id bytes become 34 12 00 80, which low byte first is 0x80001234. The first is still
    // 0x34, so dispatch picks the pose.
    bytes[1] = 0x12;
    bytes[3] = 0x80;
    auto m = ReadHubMessage(bytes);
    ASSERT_TRUE(m.has_value());
    ASSERT_TRUE(std::holds_alternative<VehicleHandlerGPGS>(*m));
    const auto& v = std::get<VehicleHandlerGPGS>(*m);
    // The id is read back as written, not compared with 52.
    EXPECT_EQ(v.msg_id, static_cast<int32_t>(0x80001234));
    EXPECT_EQ(v.positionX, 1.5);
    EXPECT_EQ(v.speed, 87);
}

TEST(MessageDispatch, EachReceiverIgnoresTheOthersAndUnknownBytes) {
    const Bytes init = sampleInit().Serialize();
    const Bytes spawn = sampleSpawn().Serialize();
    const Bytes chat = sampleChat().Serialize();
    const Bytes stats = sampleStats().Serialize();
    EXPECT_FALSE(ReadHubMessage(init).has_value());
    EXPECT_FALSE(ReadHubMessage(spawn).has_value());
    EXPECT_FALSE(ReadLobbyMessage(chat).has_value());
    EXPECT_FALSE(ReadLobbyMessage(stats).has_value());

    // The bytes keep the full length of a stats record, so the unknown first byte is the reason
    // for the refusal.
    Bytes unknown = stats;
    unknown[0] = 0x3D;
    EXPECT_FALSE(ReadHubMessage(unknown).has_value());
    EXPECT_FALSE(ReadLobbyMessage(unknown).has_value());
    EXPECT_FALSE(ReadHubMessage(Bytes{}).has_value());
    EXPECT_FALSE(ReadLobbyMessage(Bytes{}).has_value());
}

TEST(MessageDispatch, MalformedStringsAreDropped) {
    // The first row claims 5 bytes where 3 follow. In the fourth, 0x1F as fifth byte sets bit 32,
    // which a 32-bit count cannot hold.
    const std::vector<std::pair<const char*, Bytes>> chats = {
        {"count past the end", {0x64, 0, 0, 0, 0x05, 'a', 'b', 'c'}},
        {"prefix cut off", {0x64, 0, 0, 0, 0x80}},
        {"prefix of six bytes", {0x64, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
        {"prefix over 32 bits", {0x64, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
        {"no prefix", {0x64, 0, 0, 0}},
    };
    for (const auto& [name, bytes] : chats) EXPECT_FALSE(ReadHubMessage(bytes).has_value()) << name;

    // The three integers are complete, but the count 0x0C claims 12 bytes of text and 2 follow, so
    // the whole record is dropped and not returned without its veh_id.
    const Bytes init = {0x32, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x0C, 'e', 'x'};
    EXPECT_FALSE(ReadLobbyMessage(init).has_value());
}

TEST(MessageDispatch, InvalidUtf8InAChatLineArrivesReplaced) {
    const Bytes bytes = {0x64, 0, 0, 0, 0x04, 'o', 0xFF, 'k', 0xC3};
    auto m = ReadHubMessage(bytes);
    ASSERT_TRUE(m.has_value());
    // 0xFF can never be valid, and 0xC3 is a lead byte cut off by the end of the text; each
    // becomes the three bytes EF BF BD. The 4 bytes received turn into 8, so serializing the
    // record again does not give the same message.
    EXPECT_EQ(std::get<ChatGPGS>(*m).msg_text, "o\xEF\xBF\xBDk\xEF\xBF\xBD");
}

TEST(GenericMessage, WritesTheIdAndReadsBackAnInitMessageWithOnlyTheId) {
    EXPECT_EQ(GPGMessage{52}.Serialize(), (Bytes{0x34, 0, 0, 0}));
    // A complete init record goes in, yet from_host, map_id and veh_id stay at their defaults, as
    // the comparison with expected shows. To get the contents, use InitMessage::Deserialize or
    // ReadLobbyMessage.
    auto m = GPGMessage::Deserialize(sampleInit().Serialize());
    ASSERT_TRUE(m.has_value());
    InitMessage expected;
    expected.msg_id = MessageIds::msg_init;
    EXPECT_EQ(*m, expected);
    // The id needs all 4 bytes, so 3 give nothing even though the first already names the kind.
    EXPECT_FALSE(GPGMessage::Deserialize(Bytes{0x32, 0, 0}).has_value());
}

}  // namespace
