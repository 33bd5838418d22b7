/*
 * Builds a throwaway content tree under the temp directory and checks how ResourcePath turns names
 * into paths, reads text, lists folders and picks its root. The tree holds links that lead out of
 * it as well as one that stays inside, so a name is tested by where it really ends up and not just
 * by its spelling. The root is shared by the whole process: the fixture points it at the tree and
 * clears it again, and the last test, which runs without the fixture, clears it itself before and
 * after.
 */
#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using gw::LogCapture;
using gw::ResourcePath;

namespace {

// The parent folders come first because an ofstream does not create them. Binary mode keeps the
// text byte for byte, so a later read can be compared exactly.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A small content folder with a symlink that leads out of it and one that stays inside.
class ContentDir : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test programs that run side by side out of each
        // other's folders.
        base_ = fs::temp_directory_path() /
                ("gw-content-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder with the same name would make the symlink calls below throw, since a
        // link cannot be created over an existing one.
        fs::remove_all(base_);
        root_ = base_ / "content";
        writeFile(root_ / "resources" / "Vehicles" / "excavator.json", "{}");
        writeFile(root_ / "resources" / "Vehicles" / "dumper.json", "{}");
        writeFile(root_ / "resources" / "Vehicles" / "notes.txt", "x");
        writeFile(root_ / "resources" / "MoreGames.txt", "Game\nDescription\nurl\n");
        writeFile(root_ / "scenes" / "map0.json", "{}");
        writeFile(base_ / "outside" / "secret.txt", "secret");
        writeFile(base_ / "outside" / "stolen.json", "{}");
        // The links follow the writes because those create the folders that hold them.
        fs::create_directory_symlink(base_ / "outside", root_ / "resources" / "escape");
        fs::create_directory_symlink(root_ / "resources" / "Vehicles", root_ / "resources" / "Alias");
        fs::create_symlink(base_ / "outside" / "stolen.json", root_ / "resources" / "Vehicles" / "stolen.json");
        ResourcePath::setContentRoot(root_);
        // Refused names log errors by design; the echo is turned off to keep them out of the test
        // output, while LogCapture still counts them.
        gw::Log::setEcho(false);
    }
    void TearDown() override {
        gw::Log::setEcho(true);
        ResourcePath::setContentRoot({});
        // Removes the links themselves without following them; the outside folder goes too because
        // it also sits under base_.
        fs::remove_all(base_);
    }
    fs::path base_, root_;
};

}  // namespace

TEST_F(ContentDir, MapsNamesToFilesUnderTheirFolders) {
    // Results are compared with the resolved root, so the test also passes where the temp
    // directory is itself reached through a link.
    const fs::path real = fs::canonical(root_);
    EXPECT_EQ(ResourcePath::resource("Vehicles/excavator"), real / "resources/Vehicles/excavator.json");
    EXPECT_EQ(ResourcePath::scene("map0"), real / "scenes/map0.json");
    EXPECT_EQ(ResourcePath::textResource("MoreGames"), real / "resources/MoreGames.txt");
    // The fixture creates no localisation, sounds or textures folder, so these names resolve even
    // when the whole folder is missing. They keep their own extension, whereas the calls above
    // append .json or .txt.
    EXPECT_EQ(ResourcePath::localisation("English.txt"), real / "localisation/English.txt");
    EXPECT_EQ(ResourcePath::sound("engine/idle.wav"), real / "sounds/engine/idle.wav");
    EXPECT_EQ(ResourcePath::texture("ui/button.png"), real / "textures/ui/button.png");
    // A symlink that stays inside the folder is followed.
    EXPECT_EQ(ResourcePath::resource("Alias/excavator"), real / "resources/Vehicles/excavator.json");
    // A name need not exist to be resolved.
    EXPECT_EQ(ResourcePath::resource("Vehicles/none"), real / "resources/Vehicles/none.json");
}

TEST_F(ContentDir, AcceptedAndRefusedNames) {
    struct Case {
        std::string name;
        bool accepted;
        bool viaLink = false;  // refused only because of a link under resources/
    };
    // Dots matter only when ".." is a whole part between slashes, so "..." and "x.." pass, while
    // "Vehicles/.." is refused though it would stay under the root. The explicit length 19 is 9 +
    // 3 + 1 + 6 characters; without it the string would end at the null and become the plain name
    // "Vehicles/exc".
    const Case cases[] = {
        {"Vehicles/excavator", true},
        {"MoreGames", true},
        {"a b/c-d_e.f", true},
        {"...", true},
        {"..hidden", true},
        {"x..", true},
        {"./Vehicles/excavator", true},
        {"Gr\xc3\xbc\xc3\x9f", true},
        {"", false},
        {"/etc/passwd", false},
        {"/", false},
        {"..", false},
        {"../secret", false},
        {"Vehicles/../../outside/secret", false},
        {"Vehicles/..", false},
        {"a/../b", false},
        {"Vehicles\\excavator", false},
        {"..\\..\\secret", false},
        {std::string("Vehicles/exc\0avator", 19), false},
        {std::string("\0", 1), false},
        {"escape/stolen", false, true},          // directory symlink out of the folder
        {"Vehicles/stolen", false, true},        // file symlink out of the folder
        {"escape/does_not_exist", false, true},  // refused even when the target file is missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        // Made anew for each name, so the count below covers this one call.
        LogCapture log;
        const fs::path p = ResourcePath::resource(c.name);
        EXPECT_EQ(!p.empty(), c.accepted);
        EXPECT_EQ(log.errors(), c.accepted ? 0 : 1);
        if (c.accepted) {
            // Finding the prefix at position 0 means "starts with". The added slash stops a
            // sibling folder such as "content2" from passing as the root.
            EXPECT_EQ(p.string().rfind(fs::canonical(root_).string() + "/", 0), 0u);
        }
        // Every kind of name goes through the same rules.
        if (!c.viaLink) {
            // These calls come after the error count was checked, so whatever they log cannot
            // upset it.
            EXPECT_EQ(!ResourcePath::scene(c.name).empty(), c.accepted);
            EXPECT_EQ(!ResourcePath::texture(c.name).empty(), c.accepted);
            EXPECT_EQ(ResourcePath::acceptableName(c.name), c.accepted);
        }
    }
}

TEST_F(ContentDir, ReadsTextResources) {
    LogCapture log;
    EXPECT_EQ(ResourcePath::readText("MoreGames"), "Game\nDescription\nurl\n");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(ResourcePath::readText("NoSuchList"), std::nullopt);
    EXPECT_TRUE(log.contains("NoSuchList"));
    // Drops the message about the missing list, so the final count of 2 covers just the two
    // refused reads.
    log.clear();
    // The file outside/secret.txt does exist behind this link, so the empty result comes from the
    // refusal and not from a missing file.
    EXPECT_EQ(ResourcePath::readText("escape/secret"), std::nullopt);
    EXPECT_EQ(ResourcePath::readText("../outside/secret"), std::nullopt);
    EXPECT_EQ(log.errors(), 2);
}

TEST_F(ContentDir, ListsTemplatesOfAFolder) {
    // The result is sorted, although excavator was written first. Names keep the folder and lose
    // .json, so they can be passed back to resource(). Left out are notes.txt, for its extension,
    // and stolen.json, whose link leads outside.
    EXPECT_EQ(ResourcePath::listResources("Vehicles/"),
              (std::vector<std::string>{"Vehicles/dumper", "Vehicles/excavator"}));
    EXPECT_EQ(ResourcePath::listResources("Vehicles"), ResourcePath::listResources("Vehicles/"));
    EXPECT_TRUE(ResourcePath::listResources("Missing/").empty());
    EXPECT_TRUE(ResourcePath::listResources("escape").empty());
    EXPECT_TRUE(ResourcePath::listResources("../outside").empty());
}

TEST(ResourcePathRoot, SetterThenEnvironmentThenBuildDefault) {
    const char* old = std::getenv("GW_CONTENT_DIR");
    // Copied because the text getenv points to may change or vanish once the variable is altered;
    // after that, old is only tested for null.
    const std::string saved = old ? old : "";
    ResourcePath::setContentRoot({});
    unsetenv("GW_CONTENT_DIR");
    // Without quotes GW_CONTENT_DIR is a macro set at build time; in quotes it is the environment
    // variable.
    EXPECT_EQ(ResourcePath::contentRoot(), fs::path(GW_CONTENT_DIR));
    setenv("GW_CONTENT_DIR", "/srv/content", 1);
    // The new value shows at once, so the variable is looked up again after the earlier call and
    // not remembered from it.
    EXPECT_EQ(ResourcePath::contentRoot(), fs::path("/srv/content"));
    ResourcePath::setContentRoot("/tmp/other");
    EXPECT_EQ(ResourcePath::contentRoot(), fs::path("/tmp/other"));
    ResourcePath::setContentRoot({});
    if (old) setenv("GW_CONTENT_DIR", saved.c_str(), 1);
    else unsetenv("GW_CONTENT_DIR");
}
