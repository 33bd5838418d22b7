#pragma once
// A snapshot of the player's progress as a byte record for a cloud-save service. No such service
// exists, so the menu builds the record and drops it. Layout: xp, coins, level as int32, then
// levels_info as a length-prefixed UTF-8 string, little-endian, no header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "multiplayer/messages/message_record.h"

struct CloudSaveMessage {
    int32_t xp = 0;     // "xppoints"
    int32_t coins = 0;  // "gold"
    int32_t level = 0;  // "level"
    std::string levels_info;

    template <class Self, class V>
    static void Fields(Self& s, V&& v) {
        v(s.xp);
        v(s.coins);
        v(s.level);
        v(s.levels_info);
    }
    // Deserialize gives nothing on a short or malformed record; the caller logs and keeps its state.
    GW_MESSAGE_RECORD_OPERATIONS(CloudSaveMessage)

    // Ten modes (0 to 9, one more than the game has, as the stored progress covers it) by ten levels.
    static constexpr int kModes = 10;
    static constexpr int kLevels = 10;
    using LevelTable = std::array<std::array<int, kLevels>, kModes>;  // [mode][level]

    // "m.l.state.stars," for every mode (outer) and level (inner), the last entry too.
    static std::string BuildLevelsInfo(const LevelTable& states, const LevelTable& stars);

    // The local time as hour, minute, second, day, month, year: decimal, no padding, no separators.
    static std::string TimeStampText(int hour, int minute, int second, int day, int month, int year);
};
