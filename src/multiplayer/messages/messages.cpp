/*
 * Turns received byte arrays into typed records. A reader asks MessageKindOf for the kind and
 * picks the record type for it; readAs then builds that alternative of the variant and fills it
 * through the record's own DeserializeInto. The lobby and the hub accept separate sets of kinds,
 * so a well-formed hub message given to ReadLobbyMessage yields nothing.
 */
#include "multiplayer/messages/messages.h"

// GPGMessage declares no kSize, so the read checks the layout first and then loads: under 4 bytes
// gives nothing, and longer input is accepted with its tail ignored.
std::optional<InitMessage> GPGMessage::Deserialize(std::span<const uint8_t> in) {
    GPGMessage id;
    if (!message_detail::deserializeInto(in, id)) return std::nullopt;
    InitMessage out;
    out.msg_id = id.msg_id;
    return out;
}

// Ids that share a low byte cannot be told apart here: 52 and 308 (0x134) both start with 0x34.
MessageKind MessageKindOf(std::span<const uint8_t> bytes) {
    // Must come before bytes[0], since indexing an empty span is undefined.
    if (bytes.empty()) return MessageKind::Unknown;
    switch (bytes[0]) {
        case 0x32: return MessageKind::Init;
        case 0x33: return MessageKind::SpawnPoint;
        case 0x34: return MessageKind::VehicleHandler;
        case 0x35: return MessageKind::VehicleStats;
        case 0x36: return MessageKind::ExcavatorHandler;
        case 0x37: return MessageKind::DumperHandler;
        case 0x38: return MessageKind::AddPamant;
        case 0x39: return MessageKind::CathaulHandler;
        case 0x3A: return MessageKind::LogTruckHandler;
        case 0x3B: return MessageKind::FlatbedHandler;
        case 0x3C: return MessageKind::TrailerHandler;
        case 0x64: return MessageKind::Chat;
        default: return MessageKind::Unknown;
    }
}

namespace {

// T must occur exactly once in Variant, or std::get by type does not compile.
template <class Variant, class T>
std::optional<Variant> readAs(std::span<const uint8_t> bytes) {
    std::optional<Variant> out(std::in_place, std::in_place_type<T>);
    if (!T::DeserializeInto(bytes, std::get<T>(*out))) return std::nullopt;
    return out;
}

}  // namespace

std::optional<LobbyMessage> ReadLobbyMessage(std::span<const uint8_t> bytes) {
    switch (MessageKindOf(bytes)) {
        case MessageKind::Init: return readAs<LobbyMessage, InitMessage>(bytes);
        case MessageKind::SpawnPoint: return readAs<LobbyMessage, SpawnPointMessage>(bytes);
        default: return std::nullopt;
    }
}

// A new hub record needs a case here, one in MessageKindOf and its type in HubMessage.
std::optional<HubMessage> ReadHubMessage(std::span<const uint8_t> bytes) {
    switch (MessageKindOf(bytes)) {
        case MessageKind::VehicleHandler: return readAs<HubMessage, VehicleHandlerGPGS>(bytes);
        case MessageKind::VehicleStats: return readAs<HubMessage, VehicleStatsGPGS>(bytes);
        case MessageKind::ExcavatorHandler: return readAs<HubMessage, ExcavatorHandlerGPGS>(bytes);
        case MessageKind::DumperHandler: return readAs<HubMessage, DumperHandlerGPGS>(bytes);
        case MessageKind::AddPamant: return readAs<HubMessage, AddPamantGPGS>(bytes);
        case MessageKind::CathaulHandler: return readAs<HubMessage, CathaulHandlerGPGS>(bytes);
        case MessageKind::LogTruckHandler: return readAs<HubMessage, LogTruckHandlerGPGS>(bytes);
        case MessageKind::FlatbedHandler: return readAs<HubMessage, FlatbedHandlerGPGS>(bytes);
        case MessageKind::TrailerHandler: return readAs<HubMessage, TrailerHandlerGPGS>(bytes);
        case MessageKind::Chat: return readAs<HubMessage, ChatGPGS>(bytes);
        default: return std::nullopt;
    }
}
