/*
 * Checks the path, file, buffer and folder functions against a real file system. The fixture
 * points the data folder at a scratch folder, so a relative path handed to the library and the
 * same name joined to `root` reach one file. A test acts through one side and checks through the
 * other, with std::filesystem and plain streams as the independent witness. Tests of atomic
 * writing also look for leftover temporary files, and tests of refused operations capture the log.
 * The data root, the working directory and the global locale belong to the whole process, so a
 * test that changes one has to put it back.
 */
#include "platform/file_read_info.h"
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "base_test_helpers.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that line endings and zero bytes compare exactly. A file that cannot be
// opened also gives "", so an empty result does not prove that the file exists.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream closes on return, so the bytes are in the file before
// the library looks at it. The parent folder must exist already: a failed open is not reported.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Everything in a folder whose name marks it as a leftover temporary file.
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    // Looks at direct entries only, so pass the very folder the write was aimed at.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) names.push_back(name);
    }
    return names;
}

// Each test gets a fresh scratch folder as its data folder.
class Files : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The test's name becomes part of the folder name, and
    // the root must be set before any relative path is used.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = morvane::test::makeScratchDir(std::string("base_files_") + info->name());
        ofSetDataPathRoot(root.string());
    }
    // The data root outlives the fixture object; an empty root brings back the default, so a later
    // test does not resolve paths against this one's folder.
    void TearDown() override { ofSetDataPathRoot(""); }

    // The library reports folders with a closing slash, so expected texts are built from this and
    // not from `root` itself.
    std::string rootText() const { return root.string() + "/"; }

    fs::path root;
};

TEST_F(Files, DataPathResolvesRelativePathsAgainstTheRoot) {
    EXPECT_EQ(ofGetDataPathRoot(), rootText());
    struct Case {
        const char* name;
        std::string path;
        std::string expected;
    };
    // None of these files is created, so the answers come from the text of the path alone.
    // "a/./b/../c.frag" folds to "a/c.frag", while an absolute path comes back letter for letter,
    // its ".." included.
    const Case cases[] = {
        {"file", "a/b.txt", rootText() + "a/b.txt"},
        {"folder keeps its slash", "shaders/", rootText() + "shaders/"},
        {"dots are folded", "a/./b/../c.frag", rootText() + "a/c.frag"},
        {"empty is the root", "", rootText()},
        {"absolute is unchanged", "/tmp/x/../y.xml", "/tmp/x/../y.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ofToDataPath(c.path), c.expected) << c.name;
        // The root is absolute here, so asking with the extra flag must give the same answer.
        EXPECT_EQ(ofToDataPath(c.path, true), c.expected) << c.name;
    }
}

TEST_F(Files, DataPathRootDefaultsBesideTheExecutableWhateverTheWorkingDirectory) {
    // Undoes the root that SetUp set, which leaves the default to be tested.
    ofSetDataPathRoot("");
    const std::string expected = ofFilePath::getCurrentExeDir() + "data/";
    // readlink() writes no terminating zero. The buffer starts zeroed and its last byte is held
    // back from the call, so the result is a proper C string even when the link fills it.
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    EXPECT_EQ(expected, fs::path(exe).parent_path().string() + "/data/");
    EXPECT_EQ(ofGetDataPathRoot(), expected);

    // The working directory is shared by the whole process, so it is remembered here and restored
    // below. The checks in between are EXPECTs, which carry on after a failure and so cannot skip
    // the restoring.
    const fs::path cwd = fs::current_path();
    fs::current_path(root);
    EXPECT_EQ(ofGetDataPathRoot(), expected);
    EXPECT_EQ(ofToDataPath("x.xml"), expected + "x.xml");

    // A relative root is taken against the working directory of the moment.
    ofSetDataPathRoot("fixtures/");
    // Moving back before asking shows that the relative root was resolved when it was set: the
    // answer still lies under `root`, though that is no longer the working directory.
    fs::current_path(cwd);
    EXPECT_EQ(ofGetDataPathRoot(), rootText() + "fixtures/");
}

TEST(FilePath, NamePieces) {
    struct Case {
        std::string path;
        std::string fileName, baseName, ext, withoutExt;
    };
    // The extension starts at the last dot of the last path component. "/abs/arch.tar.gz"
    // therefore splits into "arch.tar" and "gz", the dot in "dir.d/noext" does not count, and a
    // path ending in a slash has no file name.
    const Case cases[] = {
        {"a/b/c.txt", "c.txt", "c", "txt", "a/b/c"},
        {"/abs/arch.tar.gz", "arch.tar.gz", "arch.tar", "gz", "/abs/arch.tar"},
        {"shaders/Glow.FRAG", "Glow.FRAG", "Glow", "FRAG", "shaders/Glow"},
        {"noext", "noext", "noext", "", "noext"},
        {"dir.d/noext", "noext", "noext", "", "dir.d/noext"},
        {"folder/", "", "", "", "folder/"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ofFilePath::getFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(ofFilePath::getBaseName(c.path), c.baseName) << c.path;
        EXPECT_EQ(ofFilePath::getFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ofFilePath::removeExt(c.path), c.withoutExt) << c.path;
    }
}

TEST_F(Files, FilePathFolders) {
    // With false the answer stays relative; without it, as further down, a relative path is first
    // placed under the data root. A closing slash does not count as a level of its own, so "a/b/"
    // gives "a/".
    EXPECT_EQ(ofFilePath::getEnclosingDirectory("a/b/c.txt", false), "a/b/");
    EXPECT_EQ(ofFilePath::getEnclosingDirectory("a/b/", false), "a/");
    EXPECT_EQ(ofFilePath::getEnclosingDirectory("c.txt", false), "");
    EXPECT_EQ(ofFilePath::getEnclosingDirectory("a/b/c.txt"), rootText() + "a/b/");
    EXPECT_EQ(ofFilePath::getEnclosingDirectory("/x/y.txt"), "/x/");

    EXPECT_EQ(ofFilePath::join("a/", "b.txt"), "a/b.txt");
    EXPECT_EQ(ofFilePath::join("a", "b.txt"), "a/b.txt");
    EXPECT_EQ(ofFilePath::addTrailingSlash("a"), "a/");
    EXPECT_EQ(ofFilePath::addTrailingSlash("a/"), "a/");
    EXPECT_EQ(ofFilePath::removeTrailingSlash("a//"), "a");
    // Several slashes are stripped at once, but a lone one stays: without it the root folder would
    // turn into an empty path.
    EXPECT_EQ(ofFilePath::removeTrailingSlash("/"), "/");

    EXPECT_TRUE(ofFilePath::isAbsolute("/a"));
    EXPECT_FALSE(ofFilePath::isAbsolute("a"));
    EXPECT_EQ(ofFilePath::getAbsolutePath("s/x.frag"), rootText() + "s/x.frag");
    // With false the path is taken against the working directory instead of the data root.
    EXPECT_EQ(ofFilePath::getAbsolutePath("s/x.frag", false), (fs::current_path() / "s/x.frag").string());
    EXPECT_EQ(ofFilePath::getCurrentWorkingDirectory(), fs::current_path().string());
}

TEST_F(Files, AtomicWriteReplacesTheWholeFile) {
    // The old text is longer than the new one, so an overwrite in place that forgot to cut the
    // file would leave a visible tail.
    writeText(root / "settings.xml", "old contents that are longer than the new");
    // Owner-only access differs from what a newly made file commonly gets, so a replacement that
    // did not carry the permissions over would show.
    fs::permissions(root / "settings.xml", fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(ofWriteFileAtomic("settings.xml", "new"));
    EXPECT_EQ(readText(root / "settings.xml"), "new");
    // The file keeps its permissions: a private file stays private.
    EXPECT_EQ(fs::status(root / "settings.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The length is given because a plain literal would end at the zero byte: three bytes must
    // arrive, not one. This call also covers an absolute path.
    ASSERT_TRUE(ofWriteFileAtomic((root / "fresh.bin").string(), std::string("a\0b", 3)));
    EXPECT_EQ(readText(root / "fresh.bin"), std::string("a\0b", 3));
    ASSERT_TRUE(ofWriteFileAtomic("empty.txt", ""));
    // Existence and size are checked directly, since readText() would return "" for a missing file
    // too.
    EXPECT_TRUE(fs::is_regular_file(root / "empty.txt"));
    EXPECT_EQ(fs::file_size(root / "empty.txt"), 0u);
    EXPECT_TRUE(leftovers(root).empty());
}

TEST_F(Files, AtomicWriteThroughALinkReplacesTheLinkedFile) {
    fs::create_directory(root / "real");
    writeText(root / "real/target.txt", "old");
    fs::create_symlink(root / "real/target.txt", root / "link.txt");

    ASSERT_TRUE(ofWriteFileAtomic("link.txt", "new"));
    // Renaming a temporary file onto the link's own name would turn the link into a regular file
    // and leave the old text in the target; these two checks tell the cases apart.
    EXPECT_TRUE(fs::is_symlink(root / "link.txt"));
    EXPECT_EQ(readText(root / "real/target.txt"), "new");
}

TEST_F(Files, FailedAtomicWriteLeavesTheTargetUntouched) {
    morvane::test::LogCapture log;

    // The rename fails: a folder with contents stands where the file should go.
    fs::create_directories(root / "occupied/inner");
    writeText(root / "occupied/inner/keep.txt", "kept");
    EXPECT_FALSE(ofWriteFileAtomic("occupied", "data"));
    EXPECT_EQ(readText(root / "occupied/inner/keep.txt"), "kept");

    // The temporary file cannot be made: the folder does not exist.
    EXPECT_FALSE(ofWriteFileAtomic("missing/file.txt", "data"));
    // A failed write must not create the missing folder as a side effect.
    EXPECT_FALSE(fs::exists(root / "missing"));

    // No file name at all.
    EXPECT_FALSE(ofWriteFileAtomic("folder/", "data"));

    // A temporary file for "occupied" would lie beside it, directly in `root`, so this is the
    // folder to search after the failed rename.
    EXPECT_TRUE(leftovers(root).empty());
    EXPECT_TRUE(log.has(OF_LOG_ERROR, "ofFile"));
}

TEST_F(Files, FailedAtomicWriteInAReadOnlyFolder) {
    // The superuser could write into the locked folder, so the write would succeed and the
    // expectation would fail for no fault of the library.
    if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
    fs::create_directory(root / "locked");
    writeText(root / "locked/file.txt", "old");
    // Read and execute let the folder be listed and entered, but no entry can be added or renamed.
    // The file itself stays writable, so a fallback that wrote into it directly would be caught by
    // the "old" check below.
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    morvane::test::LogCapture log;
    EXPECT_FALSE(ofWriteFileAtomic("locked/file.txt", "new"));
    // Given back before the remaining checks, so that the folder's contents can be deleted again
    // afterwards.
    fs::permissions(root / "locked", fs::perms::owner_all);
    EXPECT_EQ(readText(root / "locked/file.txt"), "old");
    EXPECT_TRUE(leftovers(root / "locked").empty());
}

// A file that could not be read is moved beside itself under a name that says
// so; later ones take the next free name and never replace one kept before;
// a link is moved, not the file it names; nothing there gives no name.
TEST_F(Files, UnreadableFilesAreKeptAsideUnderFreeNames) {
    fs::create_directory(root / "savefiles");
    writeText(root / "savefiles/data.xml", "first");
    // The answer has the form of the question: a relative path gives a relative name, which is why
    // it is joined to `root` below, and an absolute path gives an absolute one.
    const std::string first = ofKeepUnreadableFileAside("savefiles/data.xml");
    EXPECT_EQ(first, "savefiles/data.xml.unreadable");
    EXPECT_TRUE(fs::exists(root / first));
    EXPECT_FALSE(fs::exists(root / "savefiles/data.xml"));
    EXPECT_EQ(readText(root / first), "first");

    writeText(root / "savefiles/data.xml", "second");
    writeText(root / "savefiles/data.xml.unreadable-2", "a file of the user's");
    // ".unreadable" is taken by the first call and "-2" by the user's file, so the search must go
    // on to "-3". The path is absolute, and false says that it is not to be resolved against the
    // data folder.
    const std::string third = ofKeepUnreadableFileAside(root.string() + "/savefiles/data.xml", false);
    EXPECT_EQ(third, (root / "savefiles/data.xml.unreadable-3").string());
    EXPECT_EQ(readText(root / first), "first");
    EXPECT_EQ(readText(root / "savefiles/data.xml.unreadable-2"), "a file of the user's");
    EXPECT_EQ(readText(third), "second");

    writeText(root / "elsewhere.xml", "linked");
    fs::create_symlink(root / "elsewhere.xml", root / "savefiles/link.xml");
    const std::string link = ofKeepUnreadableFileAside("savefiles/link.xml");
    // The link itself must arrive under the new name, still a link, while the file it points to
    // keeps its place and text.
    EXPECT_TRUE(fs::is_symlink(root / link));
    EXPECT_EQ(readText(root / "elsewhere.xml"), "linked");

    morvane::test::LogCapture quiet;
    EXPECT_EQ(ofKeepUnreadableFileAside("savefiles/missing.xml"), "");
}

// Whatever a path names, reading it whole ends at once: a FIFO (nobody writes
// to it, so open() would wait forever), a device without end, a link to one,
// a folder and a file over the limit are refused with a log line; a regular
// file within the limit, also through a link, is read. The same read says
// whether anything is there and when it was written, as a look of its own would.
TEST_F(Files, ReadsOnlyRegularFilesWithinTheLimit) {
    writeText(root / "small.frag", "void main(){}");
    // Twice the limit of 1024 bytes that the reads below pass.
    writeText(root / "big.frag", std::string(2048, 'x'));
    ASSERT_EQ(::mkfifo((root / "pipe.frag").c_str(), 0600), 0);
    fs::create_directory(root / "folder.frag");
    fs::create_symlink("/dev/zero", root / "zero.frag");
    fs::create_symlink(root / "small.frag", root / "link.frag");
    struct Case {
        const char* name;
        std::string path;
        bool read;
        const char* why;
        bool exists;
    };
    // In the row that leaves the data folder, the ".." steps climb to the top of the file system,
    // where further ones stay put. The name ends in a device only after "dev/.frag/../zero" has
    // been folded.
    const Case cases[] = {
        {"regular file", "small.frag", true, "", true},
        {"link to a regular file", "link.frag", true, "", true},
        {"over the limit", "big.frag", false, "more than the 1024", true},
        {"FIFO", "pipe.frag", false, "not a regular file", true},
        {"link to a device", "zero.frag", false, "not a regular file", true},
        {"device, path leaving the data folder", "../../../../../../../../../../dev/.frag/../zero", false,
         "not a regular file", true},
        {"folder", "folder.frag", false, "folder", true},
        {"missing", "none.frag", false, "No such file", false},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that an error logged for one is not counted for the
        // next.
        morvane::test::LogCapture log;
        // The text starts with a marker, so a refused read that cleared or partly filled it would
        // be noticed.
        std::string text = "untouched", error;
        ofFileReadInfo info;
        EXPECT_EQ(ofReadFile(c.path, 1024, text, &error, "ofReadFile", info), c.read) << c.name;
        EXPECT_EQ(info.exists, c.exists) << c.name;
        // What the read reports is compared with separate queries of the same path, so the two
        // ways of asking cannot drift apart. A modification time of 0 stands for "nothing there".
        EXPECT_EQ(info.exists, ofFile::doesFileExist(c.path)) << c.name;
        EXPECT_EQ(info.modifiedNs, ofFileModifiedNs(c.path)) << c.name;
        EXPECT_EQ(info.modifiedNs != 0, c.exists) << c.name;
        if (c.read) {
            EXPECT_EQ(text, "void main(){}") << c.name;
            EXPECT_FALSE(log.has(OF_LOG_ERROR, "ofReadFile")) << c.name;
        } else {
            EXPECT_EQ(text, "untouched") << c.name;
            EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
            EXPECT_TRUE(log.has(OF_LOG_ERROR, "ofReadFile")) << c.name;
        }
    }
    // The buffer reader and the XML reader go through the same checks.
    morvane::test::LogCapture log;
    // A reader that skipped the check would not fail here but hang: the pipe has no writer and the
    // device has no end.
    EXPECT_TRUE(ofBufferFromFile("pipe.frag").empty());
    EXPECT_TRUE(ofBufferFromFile("zero.frag").empty());
}

TEST_F(Files, Buffers) {
    // The length counts the embedded zero: ten bytes up to the first line feed and nine after it.
    // Any step that treated the data as a C string would lose the end.
    const std::string bytes("line one\r\nline\0two\n", 19);
    ASSERT_TRUE(ofBufferToFile("buf.bin", ofBuffer(bytes), true));
    const ofBuffer read = ofBufferFromFile("buf.bin", true);
    EXPECT_EQ(read.getText(), bytes);
    EXPECT_EQ(read.size(), bytes.size());

    {
        morvane::test::LogCapture log;
        const ofBuffer missing = ofBufferFromFile("nope.txt");
        EXPECT_TRUE(missing.empty());
        EXPECT_TRUE(log.has(OF_LOG_ERROR, "ofBufferFromFile"));
    }
    {
        morvane::test::LogCapture log;
        fs::create_directory(root / "afolder");
        EXPECT_TRUE(ofBufferFromFile("afolder").empty());
        EXPECT_TRUE(log.has(OF_LOG_ERROR, "ofBufferFromFile"));
    }

    using V = std::vector<std::string>;
    struct Case {
        std::string text;
        V lines;
    };
    // A line feed ends a line and does not start another, so "a\nb\n" has two lines and "\n\n" two
    // empty ones. A carriage return is dropped only directly before a line feed; the one in
    // "a\rb\n" stays in the text.
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}}, {"a\r\nb", {"a", "b"}}, {"", {}},       {"\n\n", {"", ""}},
        {"a", {"a"}},           {"a\rb\n", {"a\rb"}},   {"\r\n", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(ofBuffer(c.text).getLines(), c.lines) << c.text;
}

TEST_F(Files, FileQueries) {
    writeText(root / "shader.frag", "12345");
    fs::create_directory(root / "sub");

    ofFile file("shader.frag");
    EXPECT_EQ(file.path(), rootText() + "shader.frag");
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(file.isDirectory());
    EXPECT_EQ(file.getSize(), 5u);
    EXPECT_EQ(file.getFileName(), "shader.frag");
    EXPECT_EQ(file.getBaseName(), "shader");
    EXPECT_EQ(file.getExtension(), "frag");
    EXPECT_EQ(file.getEnclosingDirectory(), rootText());
    EXPECT_EQ(file.readToBuffer().getText(), "12345");
    std::string word;
    // The stream still starts at the first byte, so reading the whole file into a buffer must not
    // use up its position.
    file >> word;
    EXPECT_EQ(word, "12345");

    // Whole seconds since the Unix epoch, so the comparison is exact. The file clock may count
    // from another epoch, hence the conversion when the time is set.
    const auto stamp = std::chrono::sys_seconds(std::chrono::seconds(1700000000));
    fs::last_write_time(root / "shader.frag", std::chrono::file_clock::from_sys(stamp));
    EXPECT_EQ(file.lastModifiedSeconds(), 1700000000);
    EXPECT_EQ(file.lastModified(), fs::last_write_time(root / "shader.frag"));

    // Reference mode names a path without opening it, which also suits a folder.
    ofFile folder("sub", ofFile::Reference);
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.getSize(), 0u);

    morvane::test::LogCapture log;
    ofFile missing("missing.frag");
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.is_open());
    EXPECT_EQ(missing.getSize(), 0u);
    // A missing file has the earliest time the type can hold; expressed in seconds it must be 0
    // and not a huge negative number.
    EXPECT_EQ(missing.lastModified(), fs::file_time_type::min());
    EXPECT_EQ(missing.lastModifiedSeconds(), 0);
    EXPECT_TRUE(log.lines.empty()) << "a missing file opened for reading is an ordinary answer";

    EXPECT_TRUE(ofFile::doesFileExist("shader.frag"));
    EXPECT_TRUE(ofFile::doesFileExist("sub"));
    EXPECT_TRUE(ofFile::doesFileExist((root / "shader.frag").string(), false));
    // With false the name is looked up from the working directory, where this file does not lie.
    // The empty path below is refused as well, although ofToDataPath("") gives the existing root.
    EXPECT_FALSE(ofFile::doesFileExist("shader.frag", false));
    EXPECT_FALSE(ofFile::doesFileExist(""));
}

TEST_F(Files, WriteOnlyStreamReplacesTheTargetWhenClosed) {
    writeText(root / "out.txt", "old");
    {
        // Must come before the file object, because a standard stream takes over the global locale
        // when it is constructed. With that locale 1.5 would be written as "1,5"; the file has to
        // hold "1.5" all the same.
        morvane::test::CommaDecimalLocale comma;
        ofFile out("out.txt", ofFile::WriteOnly);
        ASSERT_TRUE(out.is_open());
        out << "new " << 1.5;
        out.flush();
        // Even flushed text must not be in the target yet. The replacement happens when `out` is
        // destroyed at the end of this scope.
        EXPECT_EQ(readText(root / "out.txt"), "old");
    }
    EXPECT_EQ(readText(root / "out.txt"), "new 1.5");

    ofFile appended("out.txt", ofFile::Append);
    appended << "!";
    EXPECT_TRUE(appended.close());
    EXPECT_EQ(readText(root / "out.txt"), "new 1.5!");
    EXPECT_TRUE(leftovers(root).empty());

    morvane::test::LogCapture log;
    // The failure has to show when the file is opened, not only at the close, when the caller has
    // already written its data.
    ofFile nowhere("no/such/folder/out.txt", ofFile::WriteOnly);
    EXPECT_FALSE(nowhere.is_open());
    EXPECT_TRUE(log.has(OF_LOG_ERROR, "ofFile"));
}

TEST_F(Files, FileMoveCopyCreateRemove) {
    writeText(root / "a.txt", "A");
    writeText(root / "b.txt", "B");
    morvane::test::LogCapture log;

    ofFile a("a.txt", ofFile::Reference);
    EXPECT_TRUE(a.copyTo("copy.txt"));
    EXPECT_EQ(readText(root / "copy.txt"), "A");
    // An existing target is refused unless the last flag allows overwriting, as it does two lines
    // further on.
    EXPECT_FALSE(a.copyTo("b.txt"));
    EXPECT_EQ(readText(root / "b.txt"), "B");
    EXPECT_TRUE(a.copyTo("b.txt", true, true));
    EXPECT_EQ(readText(root / "b.txt"), "A");

    EXPECT_TRUE(a.renameTo("renamed.txt"));
    // The object follows the file to its new name. The refused rename below must leave the file
    // where it is.
    EXPECT_EQ(a.getFileName(), "renamed.txt");
    EXPECT_FALSE(fs::exists(root / "a.txt"));
    EXPECT_FALSE(a.renameTo("copy.txt"));
    EXPECT_TRUE(fs::exists(root / "renamed.txt"));

    EXPECT_TRUE(ofFile::moveFromTo("copy.txt", "moved.txt"));
    EXPECT_TRUE(ofFile::copyFromTo("moved.txt", "again.txt"));
    EXPECT_FALSE(ofFile::moveFromTo("ghost.txt", "x.txt"));

    ofFile nested("deep/er/new.txt", ofFile::Reference);
    // Missing parent folders are made along the way.
    EXPECT_TRUE(nested.create());
    EXPECT_TRUE(fs::is_regular_file(root / "deep/er/new.txt"));

    EXPECT_TRUE(ofFile::removeFile("moved.txt"));
    EXPECT_FALSE(fs::exists(root / "moved.txt"));
    EXPECT_FALSE(ofFile::removeFile("moved.txt"));
    ofFile deep("deep", ofFile::Reference);
    // The folder still holds "er/new.txt", so a plain remove refuses; only the recursive form
    // deletes it.
    EXPECT_FALSE(deep.remove());
    EXPECT_TRUE(deep.remove(true));
    EXPECT_FALSE(fs::exists(root / "deep"));
}

TEST_F(Files, FileCopiesNameTheSameFileAndOnlyOneWrites) {
    writeText(root / "r.txt", "read me");
    const ofFile reader("r.txt");
    // A copy of a reader can read for itself, from the start of the file.
    ofFile copy = reader;
    std::string word;
    copy >> word;
    EXPECT_EQ(word, "read");
    EXPECT_EQ(copy.getMode(), ofFile::ReadOnly);

    ofFile writer("w.txt", ofFile::WriteOnly);
    writer << "one";
    // A copy of a writer only names the path. If it could write as well, two objects would each
    // replace the same file on closing.
    const ofFile writerCopy = writer;
    EXPECT_EQ(writerCopy.getMode(), ofFile::Reference);
    EXPECT_EQ(writerCopy.path(), writer.path());

    // Moving hands over the unfinished write: "one" was streamed into `writer`, yet closing
    // `moved` is what puts it in the file.
    ofFile moved = std::move(writer);
    EXPECT_TRUE(moved.close());
    EXPECT_EQ(readText(root / "w.txt"), "one");
    EXPECT_TRUE(leftovers(root).empty());
}

TEST_F(Files, DirectoryListingFiltersAndSorts) {
    fs::create_directories(root / "shaders/sub");
    for (const char* name : {"b.frag", "A.FRAG", "c.vert", "10.frag", "9.frag", "007.frag", ".hidden.frag"}) {
        writeText(root / "shaders" / name, "x");
    }

    ofDirectory all;
    // Eight entries are made, the sub folder included; without ".hidden.frag" seven remain.
    EXPECT_EQ(all.listDir("shaders"), 7u);  // hidden entries are never listed; the sub folder is
    EXPECT_EQ(all.path(), rootText() + "shaders");

    ofDirectory frags("shaders");
    // The filter ignores case, so "A.FRAG" passes, while "c.vert" and the sub folder drop out:
    // five are left.
    frags.allowExt("frag");
    ASSERT_EQ(frags.listDir(), 5u);
    frags.sort();
    std::vector<std::string> names;
    for (size_t i = 0; i < frags.size(); ++i) names.push_back(frags.getName(i));
    // 9 and 10 compare as numbers; "007" is not the text of a number, so it
    // compares as text with the others.
    EXPECT_EQ(names, (std::vector<std::string>{"007.frag", "9.frag", "10.frag", "A.FRAG", "b.frag"}));
    EXPECT_EQ(frags.getPath(1), rootText() + "shaders/9.frag");
    EXPECT_TRUE(frags.getFile(1).isFile());

    std::vector<std::string> iterated;
    for (const ofFile& f : frags) iterated.push_back(f.getFileName());
    EXPECT_EQ(iterated, names);

    // Filters add up instead of replacing each other, and neither the leading dot nor the case
    // matters. The five from before and "c.vert" make six.
    frags.allowExt(".VERT");
    EXPECT_EQ(frags.listDir(), 6u);

    // An index past the end gives empty answers, and a file object that does not exist, rather
    // than reading outside the list.
    EXPECT_EQ(frags.getPath(99), "");
    EXPECT_EQ(frags.getName(99), "");
    EXPECT_FALSE(frags.getFile(99).exists());

    morvane::test::LogCapture log;
    ofDirectory missing;
    EXPECT_EQ(missing.listDir("no_such_folder"), 0u);
    EXPECT_TRUE(log.has(OF_LOG_ERROR, "ofDirectory"));
}

TEST_F(Files, DirectoryCreateAndRemove) {
    morvane::test::LogCapture log;
    // By default the parent folders must exist already; the last flag of the next call has them
    // made.
    EXPECT_FALSE(ofDirectory::createDirectory("x/y/z"));
    EXPECT_TRUE(ofDirectory::createDirectory("x/y/z", true, true));
    EXPECT_TRUE(ofDirectory::createDirectory("x/y/z", true, true)) << "an existing folder is fine";
    EXPECT_TRUE(ofDirectory::doesDirectoryExist("x/y/z"));
    EXPECT_TRUE(ofDirectory::isDirectoryEmpty("x/y/z"));
    EXPECT_FALSE(ofDirectory::isDirectoryEmpty("x"));

    writeText(root / "plain", "file");
    // A regular file under the name makes creation fail, and it does not count as an existing
    // folder.
    EXPECT_FALSE(ofDirectory::createDirectory("plain"));
    EXPECT_FALSE(ofDirectory::doesDirectoryExist("plain"));

    // Without the recursive flag a folder with contents is refused and nothing inside it is
    // touched.
    EXPECT_FALSE(ofDirectory::removeDirectory("x", false));
    EXPECT_TRUE(fs::exists(root / "x/y/z"));
    EXPECT_TRUE(ofDirectory::removeDirectory("x", true));
    EXPECT_FALSE(fs::exists(root / "x"));

    ofDirectory dir("made/here");
    EXPECT_FALSE(dir.exists());
    EXPECT_TRUE(dir.create(true));
    EXPECT_TRUE(dir.isDirectory());
    // The plain form is enough because "here" is empty.
    EXPECT_TRUE(dir.remove(false));
    EXPECT_FALSE(dir.exists());
}

}  // namespace

namespace {

// A PID that names no process: a child that has exited and been reaped.
long deadPid() {
    // The child leaves through _exit(), so it neither runs the test program's exit handlers nor
    // flushes output buffers copied from the parent. Waiting for it matters: until it is reaped,
    // its PID still counts as existing. The system may hand the number out again later, so use it
    // soon.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return long(child);
}

}  // namespace

TEST_F(Files, WriteTempNamesAreRecognisedExactly) {
    struct Case {
        const char* name;
        bool matches;
        long pid;
    };
    // A name must be hidden, name a target and end in ".tmp-", a PID and a counter. The last such
    // mark counts: in ".a.tmp-b.png.tmp-99-12" the earlier ".tmp-" belongs to the target's name
    // and the PID is 99.
    const Case cases[] = {
        {".data.xml.tmp-4242-7", true, 4242},
        {".settings.xml.tmp-1-0", true, 1},
        {".a.tmp-b.png.tmp-99-12", true, 99},
        {"data.xml.tmp-4242-7", false, 0},      // not hidden
        {".data.xml.tmp-4242", false, 0},       // no counter
        {".data.xml.tmp--7", false, 0},         // no PID
        {".data.xml.tmp-42x-7", false, 0},      // not a number
        {".data.xml.tmp-0-7", false, 0},        // no process has PID 0
        {".tmp-42-7", false, 0},                // no target name
        {".data.xml.tmp-42-7.bak", false, 0},   // something after the counter
        {".data.xml.tmp-12345678901-1", false, 0},  // longer than any PID
    };
    for (const Case& c : cases) {
        long pid = 0;
        EXPECT_EQ(ofParseWriteTempName(c.name, pid), c.matches) << c.name;
        if (c.matches) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
}

TEST_F(Files, StaleWriteTempsOfDeadProcessesAreRemovedAndNothingElse) {
    const std::string dead = std::to_string(deadPid());
    // The test's own PID is certain to be running, so a file carrying it stands for a save in
    // progress.
    const std::string live = std::to_string(long(::getpid()));
    const std::vector<std::string> stale = {".data.xml.tmp-" + dead + "-3", ".settings.xml.tmp-" + dead + "-0"};
    const std::vector<std::string> kept = {
        ".data.xml.tmp-" + live + "-1",  // a save of a running process
        "data.xml.tmp-" + dead + "-1",   // not our naming
        ".data.xml.tmp-" + dead,         // not our naming
        "data.xml",
        ".hidden",
    };
    for (const std::string& name : stale) writeText(root / name, "partial");
    for (const std::string& name : kept) writeText(root / name, "keep");
    fs::create_directory(root / (".folder.tmp-" + dead + "-2"));  // only files are ours
    fs::create_directories(root / "sub");
    writeText(root / "sub" / (".x.xml.tmp-" + dead + "-1"), "another folder");

    // The empty path means the data root, and the result is the number of files removed, two here.
    // The folder, the file in "sub" and the names in `kept` must neither be counted nor deleted.
    EXPECT_EQ(ofRemoveStaleWriteTemps(""), stale.size());
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(root / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(root / name)) << name;
    EXPECT_TRUE(fs::is_directory(root / (".folder.tmp-" + dead + "-2")));
    EXPECT_TRUE(fs::exists(root / "sub" / (".x.xml.tmp-" + dead + "-1")));
    // A missing folder is an ordinary case with nothing to remove.
    EXPECT_EQ(ofRemoveStaleWriteTemps("missing-folder"), 0u);
}
