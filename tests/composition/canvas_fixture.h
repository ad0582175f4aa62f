#pragma once
// A canvas on a fresh data folder of its own (the bundled shaders linked in),
// with an 8 x 8 render size and the console silenced, for the tests of
// compositions and preset boxes. Boxes made outside the canvas can be handed
// to `owned` to be cleared and freed at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "composition/RKbox_preset.h"
#include "graph/GraphClock.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/gl_context.h"
#include "support/render_size.h"
#include "support/test_paths.h"

namespace morvane::test {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CanvasOnDataFolder : public ::testing::Test {
protected:
    // `prefix` names the scratch folders of the suite.
    explicit CanvasOnDataFolder(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        ASSERT_NE(ensureGlContext(), nullptr);
        data = makeScratchDir(prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_symlink(fs::path(MORVANE_SOURCE_DIR) / "data" / "shaders", data / "shaders");
        ofSetDataPathRoot(data.string());
        renderSize_.emplace(8, 8);
        ofSetConsoleSink([](const std::string&) {});
        canvas.setup(nullptr, &activeIndex);
    }
    void TearDown() override {
        setGraphClockOverride(std::nullopt);
        canvas.clear();
        for (RKbox* box : owned) {
            box->clear();
            delete box;
        }
        owned.clear();
        ofSetConsoleSink(nullptr);
        renderSize_.reset();
        ofSetDataPathRoot("");
    }
    // Writes a file under the data folder, making its folders.
    void write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((data / relative).parent_path());
        std::ofstream(data / relative, std::ios::binary) << text;
    }
    // A box of the kind the directory names, set up, switched on and placed.
    static RKbox* make(const std::string& directory, const std::string& name, int x = 0, int y = 0) {
        RKbox* box = RKboxgroup::createBoxForPath(directory);
        box->setup(directory, name);
        box->setOnoff(true);
        box->setPosition(float(x), float(y));
        return box;
    }
    // A group as grouping makes one: no file read, the children given, one
    // cleared exposure row per child.
    static RKbox_preset* group(const std::string& directory, const std::string& name, std::vector<RKbox*> children,
                               int32_t active, int x = 0, int y = 0) {
        auto* preset = new RKbox_preset();
        preset->RKbox::setup(directory, name);
        preset->setTipo(int32_t(BoxKind::preset));
        preset->setOnoff(true);
        preset->setPosition(float(x), float(y));
        preset->children = std::move(children);
        preset->activerender = active;
        preset->resizeExposedParams(int32_t(preset->children.size()));
        return preset;
    }

    std::filesystem::path data;
    int32_t activeIndex = 0;
    RKboxgroup canvas;
    std::vector<RKbox*> owned;

private:
    std::string prefix_;
    std::optional<ScopedRenderSize> renderSize_;
};

}  // namespace morvane::test
