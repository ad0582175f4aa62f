// The code editor's editing model: documents, keys, selections, its own
// clipboard, the mouse and the wheel, and saving; no window is needed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/keys.h"
#include "platform/log.h"
#include "shaders/ShaderCodeEditor.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCtrlA = 1;
constexpr int kCtrlC = 3;
constexpr int kCtrlV = 22;
constexpr int kCtrlX = 24;
constexpr int kShift = -1;  // in a key list: the next arrow is typed with Shift held

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CodeEditor : public ::testing::Test {
protected:
    void SetUp() override {
        dir = morvane::test::makeScratchDir(std::string("code_editor_") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The fonts come from the repository's data folder; documents live in the scratch folder.
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        ofSetLogSink([this](ofLogLevel level, const std::string& module, const std::string& message) {
            if (level >= OF_LOG_WARNING) logs.push_back(module + ": " + message);
        });
        editor.setup();
        view.width = 1280.0f;
        view.height = 720.0f;
    }
    void TearDown() override {
        ofSetLogSink({});
        ofSetDataPathRoot("");
    }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Opens a document holding the text, caret at (0, 0).
    CodeDocument& openText(const std::string& text, const std::string& name = "doc.frag") {
        editor.openCodeDocument(write(name, text), name);
        return *editor.currentDocument();
    }
    void keys(const std::vector<int>& list) {
        bool shift = false;
        for (int k : list) {
            if (k == kShift) {
                shift = true;
                continue;
            }
            CodeEditorInput in = view;
            in.shift = shift;
            editor.keyPressed(k, in);
            shift = false;
        }
    }
    void type(const std::string& text) {
        for (char c : text) editor.keyPressed(c, view);
    }
    // Window point of the middle of a character cell.
    float colX(int col) const { return 86.0f + (float(col) + 0.2f) * editor.charWidth(); }
    float lineY(int line) { return 104.0f + (float(line) + 0.5f) * (editor.currentDocument()->fontPx + 2.0f); }

    fs::path dir;
    ShaderCodeEditor editor;
    CodeEditorInput view;
    std::vector<std::string> logs;
};

TEST_F(CodeEditor, ReadingAFileExpandsTabsAndDropsLineEnds) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"tabs become four blanks", "\tx\t= 1;\n", {"    x    = 1;"}},
        {"one carriage return per line is dropped", "a\r\nb\r\r\n", {"a", "b\r"}},
        {"a final line end makes no extra line", "a\nb\n", {"a", "b"}},
        {"blank lines are kept", "a\n\nb", {"a", "", "b"}},
        {"an empty file is one empty line", "", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readCodeLines(write("read.frag", c.text)), c.lines);
    }
    EXPECT_EQ(readCodeLines((dir / "nothing-here.frag").string()), std::vector<std::string>{""});
    // A relative path is looked up in the data folder first.
    EXPECT_EQ(readCodeLines("shaders/generative/solid_color.frag").front(), "#version 150");
}

TEST_F(CodeEditor, OpeningAnOpenPathFocusesItAndKeepsItsEdits) {
    const std::string a = write("a.frag", "alpha");
    const std::string b = write("b.frag", "beta");
    editor.openCodeDocument(a, "a");
    EXPECT_TRUE(editor.isOpen());
    EXPECT_TRUE(editor.takeShowRequest());
    EXPECT_FALSE(editor.takeShowRequest());
    type("X");
    editor.openCodeDocument(b, "b");
    EXPECT_EQ(editor.current, 1);

    // Changes made outside the editor are not read again.
    write("a.frag", "changed on disk");
    editor.close();
    editor.openCodeDocument(a, "another title");
    EXPECT_TRUE(editor.isOpen());
    EXPECT_TRUE(editor.takeShowRequest());
    ASSERT_EQ(editor.documents.size(), 2u);
    EXPECT_EQ(editor.current, 0);
    EXPECT_EQ(editor.documents[0].lines, std::vector<std::string>{"Xalpha"});
    EXPECT_EQ(editor.documents[0].title, "a");
    EXPECT_TRUE(editor.documents[0].dirty);
}

TEST_F(CodeEditor, EditingKeys) {
    struct Case {
        const char* name;
        std::string text;
        int line, col;  // caret before the keys
        std::vector<int> keys;
        std::vector<std::string> lines;
        int endLine, endCol;
        bool dirty;
    };
    const std::vector<Case> cases = {
        {"backspace at the very start", "ab\ncd", 0, 0, {OF_KEY_BACKSPACE}, {"ab", "cd"}, 0, 0, false},
        {"delete at the very end", "ab\ncd", 1, 2, {OF_KEY_DEL}, {"ab", "cd"}, 1, 2, false},
        {"backspace inside a line", "abc", 0, 2, {OF_KEY_BACKSPACE}, {"ac"}, 0, 1, true},
        {"backspace at a line start joins", "ab\ncd", 1, 0, {OF_KEY_BACKSPACE}, {"abcd"}, 0, 2, true},
        {"delete at a line end joins", "ab\ncd", 0, 2, {OF_KEY_DEL}, {"abcd"}, 0, 2, true},
        {"delete inside a line", "abc", 0, 1, {OF_KEY_DEL}, {"ac"}, 0, 1, true},
        {"return splits without indenting", "    ab", 0, 5, {OF_KEY_RETURN}, {"    a", "b"}, 1, 0, true},
        {"tab inserts four blanks", "ab", 0, 1, {OF_KEY_TAB}, {"a    b"}, 0, 5, true},
        {"a character is inserted", "ab", 0, 1, {'+'}, {"a+b"}, 0, 2, true},
        {"keys outside the printable range do nothing", "ab", 0, 1, {200, 31}, {"ab"}, 0, 1, false},
        {"left from a line start goes to the previous end", "abc\nd", 1, 0, {OF_KEY_LEFT}, {"abc", "d"}, 0, 3, false},
        {"right from a line end goes to the next start", "abc\nd", 0, 3, {OF_KEY_RIGHT}, {"abc", "d"}, 1, 0, false},
        {"right on the last line end stays", "abc", 0, 3, {OF_KEY_RIGHT}, {"abc"}, 0, 3, false},
        {"up keeps the column within the line", "ab\nlonger", 1, 5, {OF_KEY_UP}, {"ab", "longer"}, 0, 2, false},
        {"down on the last line stays", "ab\ncd", 1, 1, {OF_KEY_DOWN}, {"ab", "cd"}, 1, 1, false},
        {"home and end", "abcd", 0, 2, {OF_KEY_END, OF_KEY_HOME, OF_KEY_RIGHT}, {"abcd"}, 0, 1, false},
        {"shift-right then shift-left leaves an empty selection backspace deletes",
         "line one\nline two",
         1,
         3,
         {kShift, OF_KEY_RIGHT, kShift, OF_KEY_LEFT, OF_KEY_BACKSPACE},
         {"line one", "line two"},
         1,
         3,
         true},
        {"typing replaces a selection spanning lines",
         "abc\ndef\nghi",
         0,
         1,
         {kShift, OF_KEY_DOWN, kShift, OF_KEY_DOWN, 'Z'},
         {"aZhi"},
         0,
         2,
         true},
        {"a plain arrow drops the selection", "abcd", 0, 0, {kShift, OF_KEY_RIGHT, OF_KEY_RIGHT, 'Z'}, {"abZcd"}, 0,
         3, true},
        {"a backward selection is deleted from its start", "abcdef", 0, 4, {kShift, OF_KEY_LEFT, kShift, OF_KEY_LEFT,
         kShift, OF_KEY_LEFT, OF_KEY_DEL}, {"aef"}, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.closeDocument(0);
        CodeDocument& d = openText(c.text);
        d.cursorLine = c.line;
        d.cursorCol = c.col;
        keys(c.keys);
        EXPECT_EQ(d.lines, c.lines);
        EXPECT_EQ(d.cursorLine, c.endLine);
        EXPECT_EQ(d.cursorCol, c.endCol);
        EXPECT_EQ(d.dirty, c.dirty);
    }
}

TEST_F(CodeEditor, ShiftArrowsSelectAndTheSelectionFollowsTheCaret) {
    CodeDocument& d = openText("line one\nline two");
    d.cursorLine = 1;
    d.cursorCol = 3;
    keys({kShift, OF_KEY_RIGHT});
    EXPECT_EQ(editor.selectedText(0), "e");
    keys({kShift, OF_KEY_UP});
    EXPECT_EQ(editor.selectedText(0), " one\nlin");
    EXPECT_EQ((std::vector<int>{d.selAnchorLine, d.selAnchorCol, d.selEndLine, d.selEndCol}),
              (std::vector<int>{1, 3, 0, 4}));
    EXPECT_FALSE(d.dirty);
}

TEST_F(CodeEditor, EscapeOnlyHidesTheEditor) {
    CodeDocument& d = openText("abc");
    d.cursorCol = 99;  // left unclamped by Escape
    editor.keyPressed(OF_KEY_ESC, view);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(d.cursorCol, 99);
    EXPECT_EQ(editor.documents.size(), 1u);
}

TEST_F(CodeEditor, ClipboardCopyCutAndPaste) {
    CodeDocument& d = openText("first\nsecond line\nthird");
    d.cursorLine = 1;
    d.cursorCol = 4;
    // Copy without a selection takes the caret's line and leaves it selected.
    editor.commandKey(kCtrlC);
    EXPECT_EQ(editor.clipboardText, "second line");
    EXPECT_EQ(editor.selectedText(0), "second line");
    type("X");
    EXPECT_EQ(d.lines, (std::vector<std::string>{"first", "X", "third"}));

    // Three pieces pasted into the middle of a line: the caret ends right after
    // the last piece, with the rest of the old line behind it.
    editor.clipboardText = "A\r\nBB\nCCC";
    d.cursorLine = 0;
    d.cursorCol = 2;
    editor.commandKey(kCtrlV);
    EXPECT_EQ(d.lines, (std::vector<std::string>{"fiA", "BB", "CCCrst", "X", "third"}));
    EXPECT_EQ(d.cursorLine, 2);
    EXPECT_EQ(d.cursorCol, 3);

    // A text ending in a line end pastes an empty last piece.
    editor.clipboardText = "new\n";
    d.cursorLine = 3;
    d.cursorCol = 0;
    editor.commandKey(kCtrlV);
    EXPECT_EQ(d.lines[3], "new");
    EXPECT_EQ(d.lines[4], "X");
    EXPECT_EQ(d.cursorLine, 4);
    EXPECT_EQ(d.cursorCol, 0);

    // Cut needs a selection; select all, then cut everything.
    const std::string before = editor.clipboardText;
    editor.commandKey(kCtrlX);
    EXPECT_EQ(editor.clipboardText, before);
    const int caretLine = d.cursorLine;
    editor.commandKey(kCtrlA);
    EXPECT_EQ(d.cursorLine, caretLine);
    editor.commandKey(kCtrlX);
    EXPECT_EQ(editor.clipboardText, "fiA\nBB\nCCCrst\nnew\nX\nthird");
    EXPECT_EQ(d.lines, std::vector<std::string>{""});

    // An empty clipboard pastes nothing; copying an empty line keeps the clipboard.
    d.dirty = false;
    editor.commandKey(kCtrlC);
    EXPECT_EQ(editor.clipboardText, "fiA\nBB\nCCCrst\nnew\nX\nthird");
    editor.clipboardText.clear();
    editor.commandKey(kCtrlV);
    EXPECT_FALSE(d.dirty);
    editor.commandKey(99);
    EXPECT_FALSE(d.dirty);
}

TEST_F(CodeEditor, SavingWritesTheLinesAtomicallyWithoutAFinalLineEnd) {
    const std::string path = write("saved.frag", "\tvoid main() {}\n");
    editor.openCodeDocument(path, "saved");
    type("//");
    EXPECT_TRUE(editor.currentDocument()->dirty);
    EXPECT_TRUE(editor.saveCurrentDocument());
    EXPECT_FALSE(editor.currentDocument()->dirty);
    EXPECT_EQ(readFile(path), "//    void main() {}");
    // Nothing is left beside the file.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename() == "saved.frag" ? 0 : 1;
    EXPECT_EQ(entries, 0u);

    // A file that could not be read opens as one empty line; saving creates it.
    const std::string fresh = (dir / "fresh.frag").string();
    editor.openCodeDocument(fresh, "fresh");
    type("x");
    EXPECT_TRUE(editor.saveCurrentDocument());
    EXPECT_EQ(readFile(fresh), "x");
}

TEST_F(CodeEditor, AFailedSaveKeepsTheDocumentChangedAndSaysSo) {
    const std::string path = (dir / "no-such-folder" / "lost.frag").string();
    editor.openCodeDocument(path, "lost");
    type("keep me");
    EXPECT_FALSE(editor.saveCurrentDocument());
    EXPECT_TRUE(editor.currentDocument()->dirty);
    EXPECT_NE(editor.saveError.find("lost.frag"), std::string::npos);
    EXPECT_FALSE(logs.empty());
    EXPECT_FALSE(fs::exists(path));

    // The SAVE button saves the same way; once the folder exists the save goes through.
    fs::create_directories(dir / "no-such-folder");
    editor.mousePressed(view.width - 140.0f, 60.0f, view);
    EXPECT_FALSE(editor.currentDocument()->dirty);
    EXPECT_TRUE(editor.saveError.empty());
    EXPECT_EQ(readFile(path), "keep me");

    editor.closeDocument(0);
    EXPECT_FALSE(editor.saveCurrentDocument());
}

// The middle of the status bar: a failed save first, then the compile error
// the boxes report for the file, then the changed mark.
TEST_F(CodeEditor, TheStatusBarTellsOfAFailedSaveACompileErrorOrChanges) {
    const std::string path = (dir / "status.frag").string();
    std::ofstream(path) << "void main() {}";
    editor.openCodeDocument(path, "status");
    CodeDocument& doc = *editor.currentDocument();
    std::string asked;
    const struct {
        const char* name;
        std::string saveError, compileError;
        bool dirty;
        std::string shown;
    } cases[] = {
        {"clean", "", "", false, ""},
        {"changed", "", "", true, kModifiedMark},
        {"does not compile", "", "SHADER ERROR: 0:1(12): error: syntax error", true,
         "SHADER ERROR: 0:1(12): error: syntax error"},
        {"failed save first", "Could not save status.frag", "SHADER ERROR: x", true, "Could not save status.frag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.saveError = c.saveError;
        doc.dirty = c.dirty;
        editor.compileErrorFor = [&](const std::string& p) {
            asked = p;
            return c.compileError;
        };
        EXPECT_EQ(editor.statusBarMessage(doc), c.shown);
        EXPECT_EQ(asked, c.saveError.empty() ? path : "");
        asked.clear();
    }
    editor.saveError.clear();
}

TEST_F(CodeEditor, WheelZoomsScrollsAndStopsAtItsLimits) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
    CodeDocument& d = openText(text);
    CodeEditorInput ctrl = view;
    ctrl.control = true;
    struct Step {
        float scroll;
        float px;
    };
    for (const Step& s : {Step{-1.0f, 12.0f}, Step{-20.0f, 28.0f}, Step{-1.0f, 28.0f}, Step{1.5f, 25.0f},
                          Step{30.0f, 10.0f}, Step{1.0f, 10.0f}}) {
        editor.mouseScrolled(s.scroll, ctrl);
        EXPECT_EQ(d.fontPx, s.px);
        EXPECT_EQ(editor.fontPx, s.px);
    }

    // Plain wheel: three lines a notch, the fraction dropped, kept within the text.
    editor.mouseScrolled(-2.7f, view);
    EXPECT_EQ(d.firstVisibleLine, 6);
    editor.mouseScrolled(-1000.0f, view);
    const int visible = int((view.height - 142.0f) / (editor.fontPx + 2.0f));
    EXPECT_EQ(d.firstVisibleLine, 100 - visible);
    editor.mouseScrolled(1000.0f, view);
    EXPECT_EQ(d.firstVisibleLine, 0);

    CodeEditorInput shift = view;
    shift.shift = true;
    editor.mouseScrolled(-2.0f, shift);
    EXPECT_EQ(d.scrollCol, 6);
    editor.mouseScrolled(5.0f, shift);
    EXPECT_EQ(d.scrollCol, 0);
}

TEST_F(CodeEditor, KeysKeepTheCaretInView) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "x\n";
    CodeDocument& d = openText(text + std::string(400, 'y'));
    const int page = int((view.height - 142.0f) / (editor.fontPx + 2.0f));
    editor.keyPressed(OF_KEY_PAGE_DOWN, view);
    EXPECT_EQ(d.cursorLine, page);
    EXPECT_EQ(d.firstVisibleLine, page);
    editor.keyPressed(OF_KEY_PAGE_UP, view);
    editor.keyPressed(OF_KEY_PAGE_UP, view);
    EXPECT_EQ(d.cursorLine, 0);
    EXPECT_EQ(d.firstVisibleLine, 0);
    for (int i = 0; i < page + 3; ++i) editor.keyPressed(OF_KEY_DOWN, view);
    EXPECT_EQ(d.firstVisibleLine, 4);

    // Paging past the end stops the caret on the last line, which stays in view.
    for (int i = 0; i < 10; ++i) editor.keyPressed(OF_KEY_PAGE_DOWN, view);
    EXPECT_EQ(d.cursorLine, 200);
    EXPECT_EQ(d.firstVisibleLine, 200);

    // Sideways: the end of a long line scrolls so that the caret shows, 4 columns in.
    editor.keyPressed(OF_KEY_END, view);
    const int columns = int((view.width - 126.0f) / editor.charWidth());
    EXPECT_EQ(d.scrollCol, 400 + 4 - columns);
    editor.keyPressed(OF_KEY_HOME, view);
    EXPECT_EQ(d.scrollCol, 0);
}

TEST_F(CodeEditor, MousePlacesTheCaretSelectsAndWorksTheTabs) {
    CodeDocument& a = openText("first line\nsecond line\nthird", "a.frag");
    editor.mousePressed(colX(3), lineY(1), view);
    EXPECT_EQ(a.cursorLine, 1);
    EXPECT_EQ(a.cursorCol, 3);
    // Past the end of a line and below the text the caret stops at the text's end.
    editor.mousePressed(colX(40), lineY(9), view);
    EXPECT_EQ(a.cursorLine, 2);
    EXPECT_EQ(a.cursorCol, 5);

    editor.mousePressed(colX(2), lineY(0), view);
    editor.mouseDragged(colX(4), lineY(1), view);
    EXPECT_EQ(editor.selectedText(0), "rst line\nseco");
    editor.mouseDragged(colX(1), lineY(0), view);
    EXPECT_EQ(editor.selectedText(0), "i");
    // A drag outside the text area does nothing.
    editor.mouseDragged(40.0f, lineY(1), view);
    EXPECT_EQ(editor.selectedText(0), "i");
    editor.mousePressed(colX(0), lineY(0), view);
    EXPECT_FALSE(a.hasSelection());

    // Tabs: 80 px wide at least, from x 34, two apart; the close mark is at the right end.
    openText("b", "b.frag");
    openText("c", "c.frag");
    EXPECT_EQ(editor.current, 2);
    editor.mousePressed(34.0f + 82.0f + 10.0f, 90.0f, view);
    EXPECT_EQ(editor.current, 1);
    editor.mousePressed(34.0f + 80.0f - 10.0f, 90.0f, view);  // close mark of the first tab
    ASSERT_EQ(editor.documents.size(), 2u);
    EXPECT_EQ(editor.documents[0].title, "b.frag");
    EXPECT_EQ(editor.current, 1);
    EXPECT_TRUE(editor.isOpen());

    // CLOSE and a press outside the panel only hide the editor.
    editor.mousePressed(view.width - 70.0f, 60.0f, view);
    EXPECT_FALSE(editor.isOpen());
    editor.open();
    editor.mousePressed(10.0f, 300.0f, view);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.documents.size(), 2u);

    // Closing every document leaves none shown and hides the editor.
    editor.open();
    editor.closeDocument(5);
    editor.closeDocument(1);
    editor.closeDocument(0);
    EXPECT_EQ(editor.current, -1);
    EXPECT_FALSE(editor.isOpen());
}

}  // namespace
