/*
 * Tests the preference stores: typed reads with defaults, the dirty flag, the JSON file behind
 * FilePrefStore, and what is left when that file is damaged or the process is killed during a
 * save. A FilePrefStore loads in its constructor, so the tests check what was saved by building a
 * new store on the same path. LogCapture has to exist before that store to see its messages. The
 * log echo, the environment variables and the installed store are shared by the whole process, so
 * tests that change them set them back.
 */
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using gw::FilePrefStore;
using gw::LogCapture;
using gw::MemoryPrefStore;
using gw::PrefStore;

namespace {

// Binary mode keeps the bytes as they are, which the comparison with damaged content needs. A file
// that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. The stream closes on return, so a store built next sees the full
// text.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Matches the fragment anywhere in the file name and does not enter subfolders. The order of the
// result is unspecified.
std::vector<fs::path> filesIn(const fs::path& dir, const std::string& fragment) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(fragment) != std::string::npos) out.push_back(e.path());
    return out;
}

class PrefsFile : public ::testing::Test {
protected:
    // The process id and the test name together give each test its own folder. file_ is only a
    // path here: no file exists until a test writes one.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gw-prefs-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.json";
        gw::Log::setEcho(false);
    }
    void TearDown() override {
        gw::Log::setEcho(true);
        fs::remove_all(dir_);
    }
    fs::path dir_, file_;
};

}  // namespace

TEST(PrefStore, DefaultsTypesAndDirtyFlag) {
    MemoryPrefStore s;
    EXPECT_EQ(s.getInt("missing", 7), 7);
    EXPECT_FLOAT_EQ(s.getFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("missing", "dflt"), "dflt");
    EXPECT_FALSE(s.hasKey("missing"));  // a read never stores
    EXPECT_FALSE(s.dirty());

    s.setInt("k", 3);
    EXPECT_TRUE(s.dirty());
    // A read of another type gives the default and leaves the value alone.
    EXPECT_FLOAT_EQ(s.getFloat("k", -1.f), -1.f);
    EXPECT_EQ(s.getString("k", "x"), "x");
    EXPECT_EQ(s.getInt("k"), 3);
    s.setFloat("k", 1.5f);  // a set replaces the type
    EXPECT_EQ(s.getInt("k", -2), -2);
    EXPECT_FLOAT_EQ(s.getFloat("k"), 1.5f);

    // Clears the flag, so that the checks below show which calls set it again.
    s.save();
    EXPECT_FALSE(s.dirty());
    s.setFloat("k", 1.5f);  // same value: nothing changed
    EXPECT_FALSE(s.dirty());
    // Deleting a key that is not there changes nothing, so there is nothing to save.
    s.deleteKey("nothing");
    EXPECT_FALSE(s.dirty());
    s.deleteKey("k");
    EXPECT_TRUE(s.dirty());
    EXPECT_FALSE(s.hasKey("k"));
    s.setString("a", "1");
    s.setString("b", "2");
    s.deleteAll();
    EXPECT_TRUE(s.values().empty());
}

TEST(PrefStore, RefusesValuesTheFileCannotHold) {
    // Muted by hand because this test does not use the PrefsFile fixture.
    gw::Log::setEcho(false);
    LogCapture log;
    MemoryPrefStore s;
    s.setFloat("f", 1.f);
    // JSON has no form for NaN or infinity. A refused set leaves the earlier value 1 in place.
    s.setFloat("f", std::numeric_limits<float>::quiet_NaN());
    s.setFloat("g", std::numeric_limits<float>::infinity());
    s.setString("s", std::string("bad \xff\xfe utf8"));
    // Keys are checked as strictly as string values.
    s.setInt(std::string("\xc0\xaf"), 1);  // overlong form of '/'
    gw::Log::setEcho(true);
    EXPECT_FLOAT_EQ(s.getFloat("f"), 1.f);
    EXPECT_FALSE(s.hasKey("g"));
    EXPECT_FALSE(s.hasKey("s"));
    EXPECT_EQ(s.values().size(), 1u);
    // One warning for each refused call: NaN, infinity, the bad string and the bad key.
    EXPECT_EQ(log.count(gw::LogLevel::Warning), 4);
}

TEST_F(PrefsFile, RoundTripKeepsEveryValueAndType) {
    // Holds UTF-8 sequences of two, three and four bytes, and serves as key and value alike.
    const std::string unicode = "Gr\xc3\xbc\xc3\x9f Gott \xe2\x9c\x93 \xf0\x9f\x9a\x9c";
    {
        LogCapture log;
        FilePrefStore s(file_);  // missing file: defaults, silently
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(s.values().empty());
        s.setInt("one_int", 1);
        s.setFloat("one_float", 1.0f);
        s.setInt("min", std::numeric_limits<int>::min());
        s.setInt("max", std::numeric_limits<int>::max());
        s.setFloat("tiny", 1.17549435e-38f);
        // One third has no finite decimal form, so it comes back exactly only if enough digits are
        // written.
        s.setFloat("third", 1.f / 3.f);
        s.setFloat("neg", -123456.789f);
        s.setString("empty", "");
        // The space after \x01 ends the hex escape; without it the c of "control" would be read as
        // another hex digit.
        s.setString("quotes", "a \"quoted\"\nline\t\\ and \x01 control");
        s.setString(unicode, unicode);
        s.setString("", "empty key");
        ASSERT_TRUE(s.save());
        EXPECT_FALSE(s.dirty());
    }
    FilePrefStore r(file_);
    EXPECT_EQ(r.getInt("one_int", -1), 1);
    // 1 and 1.0 are equal as numbers, so the type must survive in the file, or this read would
    // give 1 and not the default.
    EXPECT_FLOAT_EQ(r.getFloat("one_int", -1.f), -1.f);  // still an int
    EXPECT_FLOAT_EQ(r.getFloat("one_float", -1.f), 1.f);
    EXPECT_EQ(r.getInt("one_float", -1), -1);  // still a float
    EXPECT_EQ(r.getInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(r.getInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(r.getFloat("tiny"), 1.17549435e-38f);  // exact, not approximately
    EXPECT_EQ(r.getFloat("third"), 1.f / 3.f);
    EXPECT_EQ(r.getFloat("neg"), -123456.789f);
    EXPECT_TRUE(r.hasKey("empty"));
    EXPECT_EQ(r.getString("empty", "x"), "");
    EXPECT_EQ(r.getString("quotes"), "a \"quoted\"\nline\t\\ and \x01 control");
    EXPECT_EQ(r.getString(unicode), unicode);
    EXPECT_EQ(r.getString(""), "empty key");
    EXPECT_EQ(r.values().size(), 11u);
    // Loading fills the store without counting as a change.
    EXPECT_FALSE(r.dirty());

    // The file keeps the three kinds apart.
    const auto doc = nlohmann::json::parse(readFile(file_));
    // Each kind has a section of its own at the top level, and a float keeps its decimal form even
    // when it is whole.
    EXPECT_TRUE(doc["ints"]["one_int"].is_number_integer());
    EXPECT_TRUE(doc["floats"]["one_float"].is_number_float());
    EXPECT_TRUE(doc["strings"]["empty"].is_string());
    // No temporary file is left behind.
    EXPECT_TRUE(filesIn(dir_, ".tmp").empty());
}

TEST_F(PrefsFile, CreatesParentFoldersAndDeletesPersist) {
    // Neither a nor b exists yet, so the save has to create both.
    const fs::path deep = dir_ / "a" / "b" / "prefs.json";
    {
        FilePrefStore s(deep);
        s.setInt("x", 1);
        s.setInt("y", 2);
        ASSERT_TRUE(s.save());
    }
    {
        // This store first loads x and y from the file. Its save must write the file without x
        // while keeping y, which it never touched.
        FilePrefStore s(deep);
        s.deleteKey("x");
        ASSERT_TRUE(s.save());
    }
    FilePrefStore r(deep);
    EXPECT_FALSE(r.hasKey("x"));
    EXPECT_EQ(r.getInt("y"), 2);
}

TEST_F(PrefsFile, DamagedFileIsSetAsideAndLogged) {
    // what only labels the case in failure output; text is the complete file.
    struct Case {
        const char* what;
        std::string text;
    };
    // 4294967296 is 2 to the power 32, too large for an int, and 1e300 is beyond a float's limit
    // of about 3.4e38. A key in two sections would have two types at once. One bad entry is enough
    // to reject the whole file.
    const std::vector<Case> cases = {
        {"bad JSON", "{\"ints\": {\"a\": 1"},
        {"empty file", ""},
        {"not UTF-8", "{\"strings\": {\"a\": \"\xff\"}}"},
        {"top level array", "[1, 2]"},
        {"section not an object", "{\"ints\": [1]}"},
        {"float among ints", "{\"ints\": {\"a\": 1.5}}"},
        {"int out of range", "{\"ints\": {\"a\": 4294967296}}"},
        {"string among floats", "{\"floats\": {\"a\": \"1\"}}"},
        {"float out of range", "{\"floats\": {\"a\": 1e300}}"},
        {"number among strings", "{\"strings\": {\"a\": 1}}"},
        {"null value", "{\"strings\": {\"a\": null}}"},
        {"key in two sections", "{\"ints\": {\"a\": 1}, \"strings\": {\"a\": \"x\"}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the files of the previous case, since exactly one file set aside is expected
        // below.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        writeFile(file_, c.text);
        LogCapture log;
        FilePrefStore s(file_);
        EXPECT_TRUE(s.values().empty());
        EXPECT_EQ(s.getInt("a", 9), 9);
        EXPECT_TRUE(log.contains("damaged"));
        EXPECT_TRUE(log.contains(file_.string()));
        EXPECT_FALSE(fs::exists(file_));
        const auto aside = filesIn(dir_, "prefs.json.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), c.text);  // kept as it was

        // The store works on: a save writes a fresh file beside the one set aside.
        s.setInt("a", 2);
        ASSERT_TRUE(s.save());
        LogCapture again;
        // The new file must load silently, which shows that the damage does not carry over into
        // it.
        EXPECT_EQ(FilePrefStore(file_).getInt("a"), 2);
        EXPECT_TRUE(again.lines().empty());
    }
}

TEST_F(PrefsFile, SecondDamagedFileDoesNotReplaceTheFirst) {
    writeFile(file_, "one");
    { FilePrefStore s(file_); }
    // Comes right after the first, so the name chosen for the second file must differ even when
    // both are set aside within a moment.
    writeFile(file_, "two");
    { FilePrefStore s(file_); }
    const auto aside = filesIn(dir_, "prefs.json.damaged-");
    ASSERT_EQ(aside.size(), 2u);
    // Compared as a set because the folder listing has no fixed order.
    std::set<std::string> texts{readFile(aside[0]), readFile(aside[1])};
    EXPECT_EQ(texts, (std::set<std::string>{"one", "two"}));
}

TEST_F(PrefsFile, UnknownTopLevelMembersAreIgnored) {
    writeFile(file_, R"({"version": 3, "ints": {"a": 1}})");
    LogCapture log;
    FilePrefStore s(file_);
    EXPECT_EQ(s.getInt("a"), 1);
    // Extra members are not damage: the file stays in use and nothing is logged.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PrefsFile, SaveFailureIsReportedAndKeepsDirty) {
    // Permission bits do not stop root, so the save would succeed and the test would fail for no
    // reason.
    if (geteuid() == 0) GTEST_SKIP() << "root can write into a read-only folder";
    FilePrefStore s(file_);
    s.setInt("a", 1);
    // Without write permission no new file can be created in the folder.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    EXPECT_FALSE(s.save());
    // Restored before the checks, so that TearDown can delete the folder.
    fs::permissions(dir_, fs::perms::owner_all);
    // The change is still unsaved, so a later save can try again.
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(log.errors(), 1);
}

TEST(PrefsDefaultFile, FollowsXdgDataHomeThenHome) {
    // Copies the value, because the pointer from getenv may become invalid at the next setenv.
    // nullopt keeps an unset variable apart from an empty one.
    auto saved = [](const char* n) -> std::optional<std::string> {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    setenv("XDG_DATA_HOME", "/data/x", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(FilePrefStore::defaultFile(), fs::path("/data/x/groundworks/prefs.json"));
    // An empty value counts as unset, so the path falls back to HOME.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(FilePrefStore::defaultFile(), fs::path("/home/u/.local/share/groundworks/prefs.json"));
    setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: ignored
    EXPECT_EQ(FilePrefStore::defaultFile(), fs::path("/home/u/.local/share/groundworks/prefs.json"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FilePrefStore::defaultFile(), fs::path("/home/u/.local/share/groundworks/prefs.json"));
    // XDG_DATA_HOME has just been unset, so it needs restoring only if it had a value. HOME still
    // holds the test's value and needs both branches.
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    if (home) setenv("HOME", home->c_str(), 1);
    else unsetenv("HOME");
}

TEST_F(PrefsFile, ProcessWideStoreSavesTheOldOneOnInstall) {
    gw::Prefs::store().setInt("mem", 1);  // in memory before anything is installed
    EXPECT_EQ(gw::Prefs::store().getInt("mem"), 1);
    gw::Prefs::install(std::make_unique<FilePrefStore>(file_));
    // Values of the replaced store are not carried over into the new one.
    EXPECT_FALSE(gw::Prefs::store().hasKey("mem"));
    gw::Prefs::store().setString("s", "kept");
    // Nothing here calls save: replacing the file store is what writes "kept" to disk.
    gw::Prefs::install(std::make_unique<MemoryPrefStore>());
    EXPECT_EQ(FilePrefStore(file_).getString("s"), "kept");
    gw::Prefs::install(nullptr);  // back to a fresh in-memory store
    EXPECT_TRUE(gw::Prefs::store().values().empty());
}

// A process killed at any moment of a save leaves the old file or the new one, never a mix.
TEST_F(PrefsFile, KilledDuringSaveLeavesOldOrNewContent) {
    // Makes the whole content depend on one letter, so a mix of two saves would match neither set.
    // The payload of 262144 bytes stretches the write, giving a kill a fair chance to land inside
    // it. The extra float for B makes the two files differ in size.
    auto fill = [](PrefStore& s, char which) {
        s.deleteAll();
        s.setString("payload", std::string(256 << 10, which));
        s.setString("tag", std::string(1, which));
        s.setInt("n", which);
        if (which == 'B') s.setFloat("extra", 0.25f);
        for (int i = 0; i < 200; ++i) s.setInt(std::string(1, which) + std::to_string(i), i);
    };
    // Never saved: these hold the two complete sets that each reloaded file is compared with.
    MemoryPrefStore a, b;
    fill(a, 'A');
    fill(b, 'B');
    // The sizes of the two whole files: any other size seen on disk is a file caught half written.
    std::uintmax_t sizeA = 0, sizeB = 0;
    {
        FilePrefStore first(file_);
        fill(first, 'B');
        ASSERT_TRUE(first.save());
        sizeB = fs::file_size(file_);
        // A is saved last, so the first round starts from a file holding A.
        fill(first, 'A');
        ASSERT_TRUE(first.save());
        sizeA = fs::file_size(file_);
    }
    ASSERT_NE(sizeA, sizeB);
    int badSizes = 0;
    // Watches the file while the child saves, until the deadline or (with a pipe) its next save.
    auto watchUntil = [&](std::chrono::steady_clock::time_point deadline, int pipeFd) {
        // The size is checked before the deadline, so each call looks at least once. An error from
        // file_size is not counted as a bad size. The read does not block, so without a byte
        // waiting it fails and the loop goes on; a pipeFd of -1 leaves only the deadline.
        for (;;) {
            std::error_code ec;
            const auto size = fs::file_size(file_, ec);
            if (!ec && size != sizeA && size != sizeB) ++badSizes;
            if (std::chrono::steady_clock::now() >= deadline) return;
            char c;
            if (pipeFd >= 0 && read(pipeFd, &c, 1) == 1) return;
        }
    };

    // A fixed seed gives the same fractions in each run, though the real timing still varies.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> phase(0.0, 1.0);
    int interrupted = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        // Made before the fork so that both processes hold its ends.
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            FilePrefStore s(file_);
            for (int i = 0;; ++i) {
                // Starts with B, the opposite of what the parent saved last, then alternates, so
                // that each save in a run changes the content.
                fill(s, i % 2 ? 'A' : 'B');
                s.save();
                // One byte reports each finished save call. _exit leaves without running the test
                // program's own cleanup in the child.
                if (write(ready[1], "r", 1) != 1) _exit(1);
            }
        }
        // With the parent's copy of the write end closed, a child that dies early gives end of
        // file below, not an endless wait.
        close(ready[1]);
        // Time one save cycle of the child, then kill it at a random point of the next one.
        char c;
        // Blocks until the child's first save is done, so the timing below starts between two
        // saves.
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        // From here on the pipe is polled between looks at the file size.
        fcntl(ready[0], F_SETFL, O_NONBLOCK);
        const auto t0 = std::chrono::steady_clock::now();
        watchUntil(t0 + std::chrono::seconds(30), ready[0]);
        const auto t1 = std::chrono::steady_clock::now();
        // If a cycle took 40 ms and the fraction is 0.25, the kill comes about 10 ms into the next
        // cycle.
        watchUntil(t1 + std::chrono::duration_cast<std::chrono::steady_clock::duration>((t1 - t0) * phase(rng)), -1);
        kill(child, SIGKILL);
        close(ready[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that had ended by itself would not have been interrupted, and the round would
        // prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status));
        // A temporary file left behind shows that the kill hit a save before it was complete. It
        // is removed so that the next round counts only its own.
        const auto leftovers = filesIn(dir_, ".tmp-");
        if (!leftovers.empty()) ++interrupted;
        for (const auto& f : leftovers) fs::remove(f);

        LogCapture log;
        FilePrefStore s(file_);
        // A silent load means the file was not judged damaged; the next check then requires one
        // complete set.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(s.values() == a.values() || s.values() == b.values());
    }
    EXPECT_EQ(badSizes, 0) << "the file was seen half written while being saved";
    // How many kills landed inside a save (a temporary file was left) depends on timing.
    RecordProperty("interrupted_saves", interrupted);
    std::printf("kills inside a save: %d of 8\n", interrupted);
}
