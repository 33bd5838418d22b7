/*
 * Checks the language derived from the locale variables, the reported memory, and the hand-over of
 * the screen sleep wish to a hook. The language tests run in a fixture that empties the three
 * variables first and restores them afterwards, so the machine's own locale has no influence. The
 * hook test works on static state and therefore sets a known wish before installing its hook.
 */
#include "platform/engine/sysinfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

using gw::SystemInfo;

namespace {

// Sets locale variables for one test and puts the old values back.
class LocaleEnv : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : kVars) {
            const char* v = std::getenv(n);
            // Copies the text before unsetenv can invalidate the pointer. The optional keeps an
            // unset variable apart from an empty one, so each is restored as it was.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(n);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < kVars.size(); ++i) {
            if (saved_[i]) setenv(kVars[i], saved_[i]->c_str(), 1);
            else unsetenv(kVars[i]);
        }
    }
    // Null removes the variable and "" sets it empty, which lets the table below test the two
    // separately.
    static void set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // saved_ is filled in this order, so an index names the same variable in both lists.
    static inline const std::vector<const char*> kVars = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace

TEST_F(LocaleEnv, LanguageFromLocaleVariables) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // Only the part before "_", "." or "@" picks the language, in either case: "IT_it" gives
    // Italian. It has to match as a whole, so "ita" is Unknown although it begins with "it".
    const Case cases[] = {
        {nullptr, nullptr, "it_IT.UTF-8", "Italian"},
        {nullptr, nullptr, "fr_FR.UTF-8", "French"},
        {nullptr, nullptr, "de_DE@euro", "German"},
        {nullptr, nullptr, "es_MX", "Spanish"},
        {nullptr, nullptr, "en_US.UTF-8", "English"},
        {nullptr, nullptr, "pt_BR.UTF-8", "Portuguese"},
        {nullptr, nullptr, "it", "Italian"},
        {nullptr, nullptr, "IT_it", "Italian"},
        {nullptr, nullptr, "C", "Unknown"},
        {nullptr, nullptr, "POSIX", "Unknown"},
        {nullptr, nullptr, "C.UTF-8", "Unknown"},
        {nullptr, nullptr, "xx_YY", "Unknown"},
        {nullptr, nullptr, "ita", "Unknown"},
        {nullptr, nullptr, nullptr, "Unknown"},
        // LC_ALL wins over LC_MESSAGES, which wins over LANG.
        {"fr_FR", "de_DE", "es_ES", "French"},
        {nullptr, "de_DE", "es_ES", "German"},
        // An empty variable counts as unset.
        {"", "", "es_ES", "Spanish"},
        {"", "it_IT", "en_GB", "Italian"},
    };
    // Each row sets or removes all three variables, so nothing carries over from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " / " + (c.lcMessages ? c.lcMessages : "-") + " / " +
                     (c.lang ? c.lang : "-"));
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(SystemInfo::systemLanguage(), c.expected);
    }
}

TEST(SystemInfo, MemoryIsReported) { EXPECT_GT(SystemInfo::memoryMB(), 0); }

TEST(SystemInfo, ScreenSleepWishReachesTheHook) {
    std::vector<bool> calls;
    // Set before the hook exists, so that the call made on installing it has a known value, false.
    SystemInfo::setScreenSleep(false);
    EXPECT_FALSE(SystemInfo::screenSleepAllowed());
    SystemInfo::setScreenSleepHook([&](bool allowed) { calls.push_back(allowed); });
    SystemInfo::setScreenSleep(true);
    SystemInfo::setScreenSleep(false);
    EXPECT_EQ(calls, (std::vector<bool>{false, true, false}));  // the first is the wish applied on install
    // The hook refers to the local calls, so it must be removed before this test returns. The wish
    // itself is still recorded without a hook, but calls stays at three entries.
    SystemInfo::setScreenSleepHook(nullptr);
    SystemInfo::setScreenSleep(true);
    EXPECT_TRUE(SystemInfo::screenSleepAllowed());
    EXPECT_EQ(calls.size(), 3u);
}
