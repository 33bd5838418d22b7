/*
 * Checks the cloud save record: the text that packs level states and stars, the byte layout around
 * it, and the refusal of damaged bytes. BuildLevelsInfo turns two tables into text, a test stores
 * that text in levels_info, and Serialize and Deserialize take the record to bytes and back. The
 * fixture opens level 0 of each mode and leaves the rest 0, so its expected text follows from that
 * one state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/cloudsave/cloud_save_message.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Progress right after the first menu start of a fresh install: level 0 of every mode open.
struct FreshInstall : ::testing::Test {
    CloudSaveMessage::LevelTable states{};
    CloudSaveMessage::LevelTable stars{};
    void SetUp() override {
        for (auto& mode : states) mode[0] = 1;
    }
};

TEST_F(FreshInstall, LevelsInfoText) {
    const std::string text = CloudSaveMessage::BuildLevelsInfo(states, stars);
    EXPECT_EQ(text.size(), 800u);  // 100 entries of 8 characters
    EXPECT_EQ(text.rfind("0.0.1.0,0.1.0.0,0.2.0.0,", 0), 0u);
    // Mode 9 is written too, with what is stored for it.
    EXPECT_NE(text.find(",9.0.1.0,9.1.0.0,"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), "9.9.0.0,");
}

TEST_F(FreshInstall, RecordBytes) {
    CloudSaveMessage m;
    m.xp = 1234;
    m.coins = -5;
    m.level = 2;
    m.levels_info = CloudSaveMessage::BuildLevelsInfo(states, stars);
    const Bytes b = m.Serialize();
    ASSERT_EQ(b.size(), 814u);
    // 1234 is 0x04D2 and -5 is 0xFFFFFFFB, low byte first. The text length is a varint: 800 = 6 x
    // 128 + 32, so 0x20 plus the continuation bit gives 0xA0, then 0x06.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 14),
              (Bytes{0xD2, 0x04, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0xA0, 0x06}));
    EXPECT_EQ(std::string(b.begin() + 14, b.end()), m.levels_info);

    auto back = CloudSaveMessage::Deserialize(b);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, m);
}

TEST(CloudSaveMessage, LevelsInfoCarriesStatesAndStarsInOrder) {
    CloudSaveMessage::LevelTable states{}, stars{};
    states[0][1] = 2;
    stars[0][1] = 3;
    states[4][7] = 2;
    stars[4][7] = 1;
    const std::string text = CloudSaveMessage::BuildLevelsInfo(states, stars);
    EXPECT_EQ(text.substr(0, 16), "0.0.0.0,0.1.2.3,");
    EXPECT_NE(text.find(",4.7.2.1,4.8.0.0,"), std::string::npos);
}

TEST(CloudSaveMessage, ShortOrMalformedRecordsGiveNothing) {
    CloudSaveMessage m;
    m.xp = 7;
    m.levels_info = "0.0.1.0,";
    const Bytes good = m.Serialize();
    ASSERT_EQ(good.size(), 21u);
    // The cuts fall before and after xp, inside level, before the length prefix, right after it,
    // and one byte before the end of the text.
    for (size_t n : {size_t{0}, size_t{4}, size_t{11}, size_t{12}, size_t{13}, size_t{20}}) {
        EXPECT_FALSE(CloudSaveMessage::Deserialize(Bytes(good.begin(), good.begin() + n)).has_value()) << n;
    }
    Bytes huge_prefix(good.begin(), good.begin() + 12);
    huge_prefix.insert(huge_prefix.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'});
    EXPECT_FALSE(CloudSaveMessage::Deserialize(huge_prefix).has_value());

    Bytes longer = good;
    longer.push_back(0x55);
    auto back = CloudSaveMessage::Deserialize(longer);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, m);
}

TEST(CloudSaveMessage, TimeStampHasNoPaddingOrSeparators) {
    // Joined without padding, the text cannot be split back into its parts: 1 then 11 and 11 then
    // 1 both give 111.
    EXPECT_EQ(CloudSaveMessage::TimeStampText(9, 5, 7, 3, 1, 2024), "957312024");
    EXPECT_EQ(CloudSaveMessage::TimeStampText(23, 59, 0, 31, 12, 2025), "2359031122025");
}

}  // namespace
