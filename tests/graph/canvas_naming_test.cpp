// Which class the factory makes for a directory, and how new boxes are named.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "composition/RKbox_preset.h"
#include "graph/RKboxgroup.h"
#include "media/RKbox_cam.h"
#include "media/RKbox_camdepth.h"
#include "media/RKbox_image.h"
#include "media/RKbox_kinect2.h"
#include "media/RKbox_ndi.h"
#include "media/RKbox_pointercloud.h"
#include "media/RKbox_spout.h"
#include "media/RKbox_video.h"
#include "paint/RKbox_paint.h"
#include "shaders/RKbox_framedifference.h"
#include "shaders/RKbox_shader.h"

namespace {

// One input path and the class it must produce. std::type_index is used because std::type_info
// cannot be copied into a vector.
struct FactoryRow {
    const char* directory;
    // typeid of the expected class; typeid(void) for no box.
    std::type_index expected;
};

// The order of the rules matters because many paths fit several: "kinect2camdepth" contains three
// keywords and still becomes a Kinect box. The image and video extensions are matched whatever
// their case, as photo.PNG and clip.AVI show, while ".frag" and ".xml" are not.
TEST(CanvasFactory, FirstMatchingRuleDecidesTheClass) {
    const std::vector<FactoryRow> rows = {
        // ".frag" wins over every keyword, the extensions over ".xml".
        {"shaders/generative/camera_glow.frag", typeid(RKbox_shader)},
        {"shaders/paint_kinect2.frag", typeid(RKbox_shader)},
        {"media/cam.mov", typeid(RKbox_video)},
        {"media/paint.jpg", typeid(RKbox_image)},
        {"photo.PNG", typeid(RKbox_image)},
        {"anim.gif", typeid(RKbox_image)},
        {"a.jpeg", typeid(RKbox_image)},
        {"clip.AVI", typeid(RKbox_video)},
        {"clip.mkv", typeid(RKbox_video)},
        {"data/groups/group_5.xml", typeid(RKbox_preset)},
        {"groups/cam_and_paint.xml", typeid(RKbox_preset)},
        {"kinect2", typeid(RKbox_kinect2)},
        {"kinect2camdepth", typeid(RKbox_kinect2)},
        {"pointercloud", typeid(RKbox_pointercloud)},
        // "camdepth" before "cam"; "cam" before "paint".
        {"camdepth", typeid(RKbox_camdepth)},
        {"mycam", typeid(RKbox_cam)},
        {"paintcam", typeid(RKbox_cam)},
        {"spoutReceiver", typeid(RKbox_spout)},
        {"framedifference", typeid(RKbox_framedifference)},
        {"paint", typeid(RKbox_paint)},
        {"ndiReceiver", typeid(RKbox_ndi)},
        // Case-sensitive contains tests: capitals match nothing.
        {"effect.FRAG", typeid(void)},
        {"preset.XML", typeid(void)},
        {"Cam", typeid(void)},
        {"spoutreceiver", typeid(void)},
        {"", typeid(void)},
        {"notes.txt", typeid(void)},
    };
    for (const FactoryRow& row : rows) {
        // The factory returns a raw pointer that the caller owns; the unique_ptr deletes the box
        // at the end of each row.
        std::unique_ptr<RKbox> box(RKboxgroup::createBoxForPath(row.directory));
        if (row.expected == typeid(void)) {
            EXPECT_EQ(box, nullptr) << row.directory;
        } else {
            // A fatal check, since the next line dereferences the pointer.
            ASSERT_NE(box, nullptr) << row.directory;
            // typeid applied to a reference to a polymorphic object gives its actual class;
            // applied to the pointer it would give only the pointer's type.
            const RKbox& made = *box;
            EXPECT_EQ(std::type_index(typeid(made)), row.expected) << row.directory;
        }
    }
}

// A keyword gives a fixed name; otherwise the file name without its folders and last extension is
// used, so "b.tar.gz" becomes "b.tar". Keywords are case-sensitive, which is why
// "shaders/Cam.frag" keeps its own name "Cam".
TEST(CanvasNaming, NameFromDirectory) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"shaders/generative/plasma.frag", "plasma"},
        {"a/b.tar.gz", "b.tar"},
        {"kinect2", "KINECT2"},
        {"camdepth", "CAM DEPTH"},
        {"mycam", "CAMARITA"},
        // The keyword is looked for in the whole path, folders included.
        {"shaders/camera/glow.frag", "CAMARITA"},
        {"shaders/x/paint_drip.frag", "PAINT"},
        {"pointercloud", "PointerCloud"},
        {"spoutReceiver", "SPOUT"},
        {"framedifference", "frameDif"},
        {"ndiReceiver", "NDI"},
        {"shaders/Cam.frag", "Cam"},
    };
    for (const auto& [path, name] : rows) EXPECT_EQ(RKboxgroup::makeNameFromDirectory(path), name) << path;
}

// Boxes named as given; null for an empty slot.
std::vector<RKbox*> makeList(const std::vector<const char*>& names, std::vector<std::unique_ptr<RKbox>>& owner) {
    // The list holds plain pointers, so owner has to outlive it. Growth of owner moves only the
    // unique_ptrs and not the boxes, so pointers taken earlier stay valid.
    std::vector<RKbox*> list;
    for (const char* name : names) {
        if (!name) {
            list.push_back(nullptr);
            continue;
        }
        owner.push_back(std::make_unique<RKbox>());
        owner.back()->nombre = name;
        list.push_back(owner.back().get());
    }
    return list;
}

// A free name comes back unchanged, and a taken one gets numbers from 2 upwards: "blur" and
// "blur2" exist, so "blur" becomes "blur3". Case and trailing blanks count, so "Blur" and "blur "
// are free.
TEST(CanvasNaming, UniqueNameAppendsTheFirstFreeNumber) {
    std::vector<std::unique_ptr<RKbox>> owner;
    const std::vector<RKbox*> list = makeList({"blur", nullptr, "blur2", "glow"}, owner);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"blur", "blur3"},
        // No look at a number the name already ends with.
        {"blur2", "blur22"},
        {"glow", "glow2"},
        {"Blur", "Blur"},
        {"blur ", "blur "},
    };
    for (const auto& [name, unique] : rows) EXPECT_EQ(RKboxgroup::uniqueBoxName(name, list), unique) << name;
    EXPECT_EQ(RKboxgroup::uniqueBoxName("blur", {}), "blur");
}

// The result is one more than the highest number found, not the first gap: 12 and 3 give
// "group13". Leading zeros are read as a number, so "group007" counts as 7. Anything before or
// after the digits disqualifies a name.
TEST(CanvasNaming, NextGroupNameCountsOnlyGroupAndDigits) {
    struct Row {
        std::vector<const char*> names;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {{}, "group1"},
        {{"group1", "group7", "group007"}, "group8"},
        {{"blur", nullptr, "plasma"}, "group1"},
        {{"group", "group2b", "Group3", "group-4", "group 5", "mygroup9"}, "group1"},
        {{"group12", "group3"}, "group13"},
    };
    for (const Row& row : rows) {
        // Created anew for each row, so the boxes live until the check is done and do not leak
        // into the next row's list.
        std::vector<std::unique_ptr<RKbox>> owner;
        EXPECT_EQ(RKboxgroup::nextGroupName(makeList(row.names, owner)), row.expected)
            << "with " << row.names.size() << " names";
    }
}

}  // namespace
