// Dispatch-and-read of every multiplayer message as the lobby and the hub do it, every record's
// reader on its own, and the byte reader driven by the input itself.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "record_checks.h"
#include "multiplayer/messages/messages.h"

using fuzz_checks::checkRecord;
using fuzz_checks::require;

namespace {

void checkDispatch(std::span<const uint8_t> in) {
    const MessageKind kind = MessageKindOf(in);
    auto lobby = ReadLobbyMessage(in);
    auto hub = ReadHubMessage(in);
    require(!(lobby && hub));
    if (kind == MessageKind::Unknown) require(!lobby && !hub);
    if (lobby) require(lobby->index() == static_cast<size_t>(kind) - static_cast<size_t>(MessageKind::Init));
    if (hub) {
        require(hub->index() == static_cast<size_t>(kind) - static_cast<size_t>(MessageKind::VehicleHandler));
        std::visit([](const auto& m) { require(!m.Serialize().empty()); }, *hub);
    }
}

// The first bytes choose a sequence of reads over the rest; every read stays inside the input and a
// failed stream stays failed.
void checkReader(std::span<const uint8_t> in) {
    if (in.size() < 2) return;
    const size_t ops = in[0] % 16;
    uint32_t program = in[1];
    ByteReader r(in.subspan(2));
    bool failed = false;
    for (size_t i = 0; i < ops; ++i, program = program * 5 + 1) {
        const size_t before = r.position();
        bool ok = false;
        switch (program % 4) {
            case 0: { int32_t v; ok = r.readInt32(v); break; }
            case 1: { double v; ok = r.readFloat64(v); break; }
            case 2: { uint32_t v; ok = r.readVarUInt32(v); break; }
            case 3: {
                std::string s;
                ok = r.readString(s);
                if (ok) require(fuzz_checks::wellFormedUtf8(s));
                break;
            }
        }
        require(r.position() <= in.size() - 2);
        if (failed) require(!ok);
        if (!ok) failed = true;
        if (ok) require(r.position() > before);
        require(r.ok() == !failed);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> in(data, size);
    checkDispatch(in);
    checkRecord<InitMessage>(in);
    checkRecord<SpawnPointMessage>(in);
    checkRecord<VehicleHandlerGPGS>(in);
    checkRecord<VehicleStatsGPGS>(in);
    checkRecord<ExcavatorHandlerGPGS>(in);
    checkRecord<DumperHandlerGPGS>(in);
    checkRecord<AddPamantGPGS>(in);
    checkRecord<CathaulHandlerGPGS>(in);
    checkRecord<LogTruckHandlerGPGS>(in);
    checkRecord<FlatbedHandlerGPGS>(in);
    checkRecord<TrailerHandlerGPGS>(in);
    checkRecord<ChatGPGS>(in);
    if (auto m = GPGMessage::Deserialize(in)) require(m->veh_id.empty() && m->from_host == 0);
    checkReader(in);
    return 0;
}
