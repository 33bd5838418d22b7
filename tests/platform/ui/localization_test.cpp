/*
 * Checks text lookup by key against small language tables written to a temporary folder, then
 * checks the tables that ship with the program. The fixture points ResourcePath at its folder, so
 * Localization reads the files written there; the language, the stored preference "lang" and the
 * content root are shared state that each test must leave as it found it. Labels with a key are
 * covered too: they take new text when the language changes. The last test uses no fixture and
 * reads the real content.
 */
#include "ui_fixture.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/prefs.h"
#include "platform/engine/resource_path.h"

using namespace gw;

namespace {

class LocalizationTest : public gwtest::UITest {
protected:
    void SetUp() override {
        gwtest::UITest::SetUp();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() / ("gw_ui_loc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "localisation");
        // Each table has its own purpose: English is complete, Italian lacks "hello", German holds
        // a number where a text belongs, and French does not parse.
        write("English.json", R"({"levelcomplete": "LEVEL COMPLETE", "hello": "Hello"})");
        write("Italian.json", R"({"levelcomplete": "LIVELLO COMPLETATO"})");
        write("German.json", R"({"levelcomplete": 5, "hello": "Hallo"})");
        write("French.json", "{not json");
        ResourcePath::setContentRoot(dir);
    }
    void TearDown() override {
        // The content root goes back to the default before the folder is deleted, so that it does
        // not point at a removed path.
        ResourcePath::setContentRoot({});
        std::filesystem::remove_all(dir);
        Prefs::store().deleteKey("lang");
        gwtest::UITest::TearDown();
    }
    void write(const std::string& file, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it. The folder must exist already, because ofstream
        // does not create it.
        std::ofstream(dir / "localisation" / file) << text;
    }
    std::filesystem::path dir;
};

TEST_F(LocalizationTest, LooksUpKeysInTheCurrentLanguage) {
    EXPECT_EQ(Localization::language(), "English");
    EXPECT_EQ(Localization::get("levelcomplete"), "LEVEL COMPLETE");
    EXPECT_TRUE(Localization::setLanguage("Italian"));
    EXPECT_EQ(Localization::get("levelcomplete"), "LIVELLO COMPLETATO");
    EXPECT_TRUE(Localization::exists("levelcomplete"));
    // Only the current table counts; an English entry does not make the key exist in Italian.
    EXPECT_FALSE(Localization::exists("hello"));
}

TEST_F(LocalizationTest, AMissingKeyGivesTheKeyAndOneLogLinePerKey) {
    LogCapture cap;
    Log::setEcho(false);
    Localization::setLanguage("Italian");
    EXPECT_EQ(Localization::get("hello"), "hello");  // in English only: still missing in Italian
    EXPECT_EQ(Localization::get("hello"), "hello");
    EXPECT_EQ(Localization::get("nope"), "nope");
    int lines = 0;
    // Each matching line adds 1. "hello" was asked for twice but logged once, and "nope" once,
    // which makes 2.
    for (const auto& l : cap.lines()) lines += l.text.find("missing key") != std::string::npos;
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(cap.contains("\"hello\""));
    // A text that is not a string, and a broken file, are reported; the rest of the table still works.
    Localization::setLanguage("German");
    EXPECT_EQ(Localization::get("hello"), "Hallo");
    // The number 5 is not used as a text, so the key counts as missing and comes back itself.
    EXPECT_EQ(Localization::get("levelcomplete"), "levelcomplete");
    Localization::setLanguage("French");
    EXPECT_EQ(Localization::get("hello"), "hello");
    EXPECT_TRUE(cap.contains("not a text"));
    EXPECT_TRUE(cap.contains("not a JSON object"));
    Log::setEcho(true);
}

TEST_F(LocalizationTest, UnknownLanguagesAreRefusedAndTheStoredChoiceIsTheStart) {
    LogCapture cap;
    Log::setEcho(false);
    EXPECT_FALSE(Localization::setLanguage("Klingon"));
    EXPECT_FALSE(Localization::setLanguage("../English"));
    // A refused call leaves the current language as it was.
    EXPECT_EQ(Localization::language(), "English");
    Log::setEcho(true);
    Localization::reset();
    // The preference is written after reset(), so it is picked up only if the stored choice is
    // read later, when the language is first asked for.
    Prefs::store().setString("lang", "Italian");
    EXPECT_EQ(Localization::language(), "Italian");
    Localization::reset();
    Prefs::store().setString("lang", "Portuguese");
    EXPECT_EQ(Localization::language(), "English");
}

TEST_F(LocalizationTest, LabelsWithAKeyFollowTheLanguage) {
    Label* title = widget<Label>("title", {0, 0}, {300, 40});
    title->setKey("levelcomplete");
    Label* plain = widget<Label>("plain", {0, 50}, {300, 40});
    plain->setText("as is");
    EXPECT_EQ(title->text, "LEVEL COMPLETE");
    Localization::setLanguage("Italian");
    EXPECT_EQ(title->text, "LIVELLO COMPLETATO");
    EXPECT_EQ(plain->text, "as is");
    // A hidden label catches up when shown again.
    title->gameObject().setActive(false);
    // The label is inactive during this change, so it has to fetch its text again on activation.
    Localization::setLanguage("English");
    title->gameObject().setActive(true);
    EXPECT_EQ(title->text, "LEVEL COMPLETE");
    // A destroyed label is no longer called.
    engine.destroyImmediate(&title->gameObject());
    Localization::setLanguage("Italian");
    // There is no label left to inspect; the test passes if the language change returns normally.
    SUCCEED();
}

// The shipped tables: all five exist, parse, and carry the same keys.
TEST(LocalisationContent, FiveTablesWithTheSameKeys) {
    // Without the fixture, this test has to select the default content itself.
    ResourcePath::setContentRoot({});
    std::set<std::string> englishKeys;
    for (const auto& lang : Localization::knownLanguages()) {
        std::ifstream in(ResourcePath::localisation(lang + ".json"));
        ASSERT_TRUE(in) << lang;
        // With exceptions turned off, a parse error gives a discarded value, which fails
        // is_object() below with the language named.
        auto doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << lang;
        std::set<std::string> keys;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            EXPECT_TRUE(it.value().is_string()) << lang << " " << it.key();
            keys.insert(it.key());
        }
        // English must come first in knownLanguages(): the tables after it are compared with its
        // keys, and before it the set is still empty.
        if (lang == "English") englishKeys = keys;
        else EXPECT_EQ(keys, englishKeys) << lang;
    }
    // Checking English is enough here, since the loop has already compared the other key sets with
    // it.
    for (const char* k : {"levelcomplete", "levelfail", "mode0", "mode8", "xptounlock", "unlocked", "Low", "Medium",
                          "High", "level1", "level10"})
        EXPECT_TRUE(englishKeys.count(k)) << k;
}

}  // namespace
