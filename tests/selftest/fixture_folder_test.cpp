// The self-test and the capture write only inside data/uishots/ as the file
// system lays it out: links that lead elsewhere are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/files.h"
#include "selftest/FixtureFolder.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Builds a scratch tree with data/uishots and a sibling savefiles folder, then checks which folder
// paths fixtureFolderProblem accepts. SetUp makes the scratch data folder the data root before
// either test asks. An empty answer means accepted; other text is the reason for refusal. Links
// are made on disk first, because the verdict depends on where they lead and not only on the
// path's spelling.
class FixtureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = morvane::test::makeScratchDir("fixture_folder");
        data_ = root_ / "data";
        outside_ = root_ / "savefiles";
        fs::create_directories(data_ / "uishots");
        fs::create_directories(outside_);
        ofSetDataPathRoot(data_.string());
    }
    void TearDown() override { ofSetDataPathRoot(""); }

    // Only joins text and ends it with a slash, so it can name folders that do not exist yet.
    std::string uishots(const std::string& rest) const { return (data_ / "uishots" / rest).string() + "/"; }

    fs::path root_, data_, outside_;
};

TEST_F(FixtureFolder, OnlyFoldersThatStayInsideUishotsAreAccepted) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string folder;
        bool accepted;
    };
    // The paths are built here, but each arrange lambda runs only when the loop calls it.
    const Case cases[] = {
        {"a plain folder", [&] { fs::create_directories(data_ / "uishots/persistence"); }, uishots("persistence"), true},
        {"a folder not made yet", [] {}, uishots("later"), true},
        {"a link to a folder inside", [&] {
             fs::create_directories(data_ / "uishots/real");
             // A relative target resolves from the link's own folder, so "real" means uishots/real
             // and "../../savefiles" below reaches outside_.
             fs::create_directory_symlink("real", data_ / "uishots/alias");
         },
         uishots("alias"), true},
        {"a link to the save folder",
         [&] { fs::create_directory_symlink("../../savefiles", data_ / "uishots/persistence"); }, uishots("persistence"),
         false},
        {"a link on the way", [&] { fs::create_directory_symlink(outside_, data_ / "uishots/run"); },
         uishots("run/inspector"), false},
        {"a link to the data folder itself", [&] { fs::create_directory_symlink("..", data_ / "uishots/up"); },
         uishots("up"), false},
        {"a file inside that links out",
         [&] {
             fs::create_directories(data_ / "uishots/persistence");
             // The target must exist, or this would be another dangling link.
             std::ofstream(outside_ / "paint.xml") << "<keep/>";
             fs::create_symlink(outside_ / "paint.xml", data_ / "uishots/persistence/paint.xml");
         },
         uishots("persistence"), false},
        {"a dangling link", [&] { fs::create_directory_symlink(root_ / "gone", data_ / "uishots/persistence"); },
         uishots("persistence"), false},
        {"a folder outside by name", [] {}, (data_ / "savefiles").string() + "/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases reuse the name persistence, so each starts from an empty uishots.
        // remove_all deletes links without following them, leaving outside_ intact.
        fs::remove_all(data_ / "uishots");
        fs::create_directories(data_ / "uishots");
        c.arrange();
        const std::string problem = fixtureFolderProblem(c.folder);
        EXPECT_EQ(problem.empty(), c.accepted) << problem;
    }
}

TEST_F(FixtureFolder, UishotsThatIsItselfALinkOutIsRefused) {
    // Creating the link throws if the real folder still holds its name.
    fs::remove_all(data_ / "uishots");
    fs::create_directory_symlink(outside_, data_ / "uishots");
    const std::string problem = fixtureFolderProblem(uishots("persistence"));
    EXPECT_NE(problem.find("outside"), std::string::npos) << problem;
}

}  // namespace
