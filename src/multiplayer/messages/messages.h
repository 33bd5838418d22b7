#pragma once
// The multiplayer message records. Each is a plain record whose fields travel in declaration order
// as little-endian bytes (see byte_stream.h); the first field is always the 32-bit message id and a
// receiver tells the records apart by the first byte of the array alone.
//
// Every field starts at 0 or empty: the sender sets msg_id itself from MessageIds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "multiplayer/messages/message_record.h"

// The ids the lobby (50, 51) and the hub (52 to 60, 100) put into msg_id.
struct MessageIds {
    static constexpr int32_t msg_init = 50;
    static constexpr int32_t msg_spawnpoint = 51;
    static constexpr int32_t msg_vehicle = 52;
    static constexpr int32_t msg_stats = 53;
    static constexpr int32_t msg_excavator = 54;
    static constexpr int32_t msg_dumper = 55;
    static constexpr int32_t msg_addpamant = 56;
    static constexpr int32_t msg_cathaul = 57;
    static constexpr int32_t msg_logtruck = 58;
    static constexpr int32_t msg_flatbed = 59;
    static constexpr int32_t msg_trailer = 60;
    static constexpr int32_t msg_chat = 100;
};

// "Unchanged" in every field of a stats message but the one that changed.
inline constexpr int32_t kVehicleStatsUnchanged = -50;

// Lobby: the ready announcement. 12 bytes + string.
struct InitMessage {
    int32_t msg_id = 0;
    int32_t from_host = 0;  // 1 host, 0 guest
    int32_t map_id = 0;     // host: the game mode 0 to 8; guest: -1
    std::string veh_id;     // resource name of the vehicle the sender drives

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.from_host);
        v(s.map_id);
        v(s.veh_id);
    }
    GW_MESSAGE_RECORD_OPERATIONS(InitMessage)
};

// Lobby: the host's answer giving a guest its spawn slot. 8 bytes.
struct SpawnPointMessage {
    int32_t msg_id = 0;
    int32_t spawn = 0;

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.spawn);
    }
    static constexpr size_t kSize = 8;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(SpawnPointMessage)
};

// The driven vehicle's pose. 80 bytes. Receivers ignore the velocity.
struct VehicleHandlerGPGS {
    int32_t msg_id = 0;
    double positionX = 0, positionY = 0, positionZ = 0;  // metres, world
    double rotationX = 0, rotationY = 0, rotationZ = 0;  // world Euler degrees in [0, 360)
    double velocityX = 0, velocityY = 0, velocityZ = 0;  // metres per second, world
    int32_t speed = 0;                                   // km/h, truncated, never negative

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.positionX);
        v(s.positionY);
        v(s.positionZ);
        v(s.rotationX);
        v(s.rotationY);
        v(s.rotationZ);
        v(s.velocityX);
        v(s.velocityY);
        v(s.velocityZ);
        v(s.speed);
    }
    static constexpr size_t kSize = 80;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(VehicleHandlerGPGS)
};

// One change of lights, blinkers or horn; the other fields hold kVehicleStatsUnchanged. 28 bytes.
struct VehicleStatsGPGS {
    int32_t msg_id = 0;
    int32_t horn = 0;        // 1 pressed, 0 released
    int32_t blinkers = 0;    // -1 left, 0 off, 1 right, 10 hazards on, 20 hazards off
    int32_t headlights = 0;  // 0 off, 1 low, 2 high
    int32_t stoplights = 0;  // 1 on, 0 off
    int32_t rearlights = 0;  // reversing lights, 1 on, 0 off
    int32_t money = 0;       // always 0

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.horn);
        v(s.blinkers);
        v(s.headlights);
        v(s.stoplights);
        v(s.rearlights);
        v(s.money);
    }
    static constexpr size_t kSize = 28;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(VehicleStatsGPGS)
};

// The excavator's arm, local Euler angles in degrees. 40 bytes.
struct ExcavatorHandlerGPGS {
    int32_t msg_id = 0;
    double base_pivot_y = 0;
    double boom_x = 0;
    double stick_x = 0;
    double bucket_x = 0;
    int32_t particles = 0;  // 0 none, 1 digging, 2 pouring

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.base_pivot_y);
        v(s.boom_x);
        v(s.stick_x);
        v(s.bucket_x);
        v(s.particles);
    }
    static constexpr size_t kSize = 40;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(ExcavatorHandlerGPGS)
};

// The dumper truck's body. 20 bytes.
struct DumperHandlerGPGS {
    int32_t msg_id = 0;
    double dipper_x = 0;  // tipping body, local Euler X degrees
    double pamant_y = 0;  // local height of the earth-load mesh

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.dipper_x);
        v(s.pamant_y);
    }
    static constexpr size_t kSize = 20;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(DumperHandlerGPGS)
};

// One load of earth poured by the excavator; the id is the whole message. 4 bytes.
struct AddPamantGPGS {
    int32_t msg_id = 0;

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
    }
    static constexpr size_t kSize = 4;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(AddPamantGPGS)
};

// The cat-haul dumper. 16 bytes.
struct CathaulHandlerGPGS {
    int32_t msg_id = 0;
    double dipper_x = 0;
    int32_t rocks = 0;  // 1 while a rock load is on the hauler

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.dipper_x);
        v(s.rocks);
    }
    static constexpr size_t kSize = 16;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(CathaulHandlerGPGS)
};

// 8 bytes.
struct LogTruckHandlerGPGS {
    int32_t msg_id = 0;
    int32_t logs = 0;  // 1 while a log load is on the truck

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.logs);
    }
    static constexpr size_t kSize = 8;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(LogTruckHandlerGPGS)
};

// 8 bytes.
struct FlatbedHandlerGPGS {
    int32_t msg_id = 0;
    int32_t load = 0;  // 1 while a pallet load is on the flatbed trailer

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.load);
    }
    static constexpr size_t kSize = 8;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(FlatbedHandlerGPGS)
};

// The pose of the vehicle's trailer. 56 bytes. Receivers ignore speed.
struct TrailerHandlerGPGS {
    int32_t msg_id = 0;
    double positionX = 0, positionY = 0, positionZ = 0;
    double rotationX = 0, rotationY = 0, rotationZ = 0;
    int32_t speed = 0;

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.positionX);
        v(s.positionY);
        v(s.positionZ);
        v(s.rotationX);
        v(s.rotationY);
        v(s.rotationZ);
        v(s.speed);
    }
    static constexpr size_t kSize = 56;  // bytes on the wire
    GW_MESSAGE_RECORD_OPERATIONS(TrailerHandlerGPGS)
};

// One chat line. 4 bytes + string.
struct ChatGPGS {
    int32_t msg_id = 0;
    std::string msg_text;

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
        v(s.msg_text);
    }
    GW_MESSAGE_RECORD_OPERATIONS(ChatGPGS)
};

// A generic record of the id alone; it writes 4 bytes and reads back an InitMessage with only
// msg_id filled. Nothing builds or reads it.
struct GPGMessage {
    int32_t msg_id = 0;

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.msg_id);
    }
    size_t SerializedSize() const { return 4; }
    std::vector<uint8_t> Serialize() const { return message_detail::serialize(*this); }
    size_t SerializeTo(std::span<uint8_t> out) const { return message_detail::serializeTo(*this, out); }
    static std::optional<InitMessage> Deserialize(std::span<const uint8_t> in);
    bool operator==(const GPGMessage&) const = default;
};

// Which record an array holds, judged by byte 0 only (the low byte of the little-endian id).
enum class MessageKind {
    Unknown,
    Init,
    SpawnPoint,
    VehicleHandler,
    VehicleStats,
    ExcavatorHandler,
    DumperHandler,
    AddPamant,
    CathaulHandler,
    LogTruckHandler,
    FlatbedHandler,
    TrailerHandler,
    Chat,
};

MessageKind MessageKindOf(std::span<const uint8_t> bytes);

// The records each receiver knows. The alternative's index follows MessageKind's order.
using LobbyMessage = std::variant<InitMessage, SpawnPointMessage>;
using HubMessage = std::variant<VehicleHandlerGPGS, VehicleStatsGPGS, ExcavatorHandlerGPGS, DumperHandlerGPGS,
                                AddPamantGPGS, CathaulHandlerGPGS, LogTruckHandlerGPGS, FlatbedHandlerGPGS,
                                TrailerHandlerGPGS, ChatGPGS>;

// Dispatch and read as the lobby does: bytes 0x32 and 0x33. Nothing for an empty, short or
// malformed message and for a first byte the lobby does not know; such a message is dropped.
std::optional<LobbyMessage> ReadLobbyMessage(std::span<const uint8_t> bytes);

// Dispatch and read as the hub does: bytes 0x34 to 0x3C and 0x64; the same dropping rules.
std::optional<HubMessage> ReadHubMessage(std::span<const uint8_t> bytes);
