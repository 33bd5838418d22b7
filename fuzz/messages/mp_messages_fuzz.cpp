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

// A plain decoder, one sequence at a time, for the replacing reader to be held against: each maximal
// ill-formed subpart becomes one U+FFFD.
std::string referenceSanitize(std::span<const uint8_t> in) {
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        const uint8_t b = in[i];
        size_t need = 1;
        uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) need = 2;
        else if (b >= 0xE0 && b <= 0xEF) need = 3, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4) need = 4, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        else if (b >= 0x80) need = 0;
        size_t got = need == 0 ? 0 : 1;
        if (need > 1 && i + 1 < in.size() && in[i + 1] >= lo && in[i + 1] <= hi) {
            got = 2;
            while (got < need && i + got < in.size() && (in[i + got] & 0xC0) == 0x80) ++got;
        }
        if (need != 0 && got == need) {
            out.append(reinterpret_cast<const char*>(in.data() + i), need);
            i += need;
        } else {
            out.append("\xEF\xBF\xBD");
            i += got == 0 ? 1 : got;
        }
    }
    return out;
}

void checkSanitize(std::span<const uint8_t> in) {
    std::string s = "old";
    AssignSanitizedUtf8(s, in.data(), in.size());
    require(s == referenceSanitize(in));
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
    checkSanitize(in);
    return 0;
}
