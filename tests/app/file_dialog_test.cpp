#include <gtest/gtest.h>

#include "app/FileDialogWorkers.h"

namespace {

TEST(OpenLoader, ClassifiesByTheFirstTextFoundAnywhereInThePath) {
    const struct {
        const char* path;
        OpenFileKind previous;
        OpenFileKind expected;
    } cases[] = {
        {"/a/b/tunnel.frag", OpenFileKind::Video, OpenFileKind::Shader},
        {"/a/b/show.xml", OpenFileKind::Shader, OpenFileKind::Composition},
        {"/a/pic.png", OpenFileKind::Shader, OpenFileKind::Image},
        {"/a/pic.jpg", OpenFileKind::Shader, OpenFileKind::Image},
        {"/a/pic.JPEG", OpenFileKind::Shader, OpenFileKind::Image},
        {"/a/pic.JPG", OpenFileKind::Composition, OpenFileKind::Composition},  // three upper-case letters: no match
        {"/a/clip.mp4", OpenFileKind::Shader, OpenFileKind::Video},
        {"/footage.mov/notes.txt", OpenFileKind::Shader, OpenFileKind::Video},  // searched anywhere
        {"/a/readme.txt", OpenFileKind::Image, OpenFileKind::Image},           // keeps the previous kind
        {"/x.frag.xml", OpenFileKind::Video, OpenFileKind::Shader},            // ".frag" is tested first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(classifyOpenedPath(c.path, c.previous), c.expected);
    }
}

}  // namespace
