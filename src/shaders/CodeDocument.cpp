/*
 * Turns files into editor lines, decides where a document is saved, and puts a selection's two
 * ends in text order. Reading and saving both try the data folder first, so a file found there is
 * also written back there. Positions are clamped on each query while the document keeps its raw
 * values, so a selection left over from longer text still yields positions inside it.
 */
#include "shaders/CodeDocument.h"

#include <algorithm>
#include <filesystem>

#include "platform/files.h"

namespace {

// The line is clamped first because the column's limit is that line's length. A column equal to
// the length is allowed and means the place after the last character.
TextPosition clampedPosition(const CodeDocument& d, int32_t line, int32_t col) {
    if (d.lines.empty()) return {};
    const int32_t l = std::clamp(line, 0, d.lineCount() - 1);
    return {l, std::clamp(col, 0, d.lineLength(l))};
}

std::string fileText(const std::string& path) {
    std::string text;
    ofReadFile(path, kMaxShaderFileBytes, text);
    return text;
}

bool isReadableFile(const std::string& path) {
    // The error_code form reports a missing or inaccessible path as false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

int32_t CodeDocument::lineLength(int32_t line) const {
    if (line < 0 || line >= lineCount()) return 0;
    return int32_t(lines[size_t(line)].size());
}

TextPosition selectionStart(const CodeDocument& d) {
    const TextPosition a = clampedPosition(d, d.selAnchorLine, d.selAnchorCol);
    const TextPosition e = clampedPosition(d, d.selEndLine, d.selEndCol);
    return e < a ? e : a;
}

TextPosition selectionEnd(const CodeDocument& d) {
    const TextPosition a = clampedPosition(d, d.selAnchorLine, d.selAnchorCol);
    const TextPosition e = clampedPosition(d, d.selEndLine, d.selEndCol);
    return e < a ? a : e;
}

std::vector<std::string> readCodeLines(const std::string& path) {
    std::vector<std::string> lines;
    std::string text;
    const std::string inData = ofToDataPath(path);
    if (isReadableFile(inData)) {
        text = fileText(inData);
    } else if (isReadableFile(path)) {
        text = fileText(path);
    }
    size_t begin = 0;
    // A final line end does not open another line: "a\n" gives one line, while "a\n\nb" gives
    // three with an empty one between.
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string expanded;
        expanded.reserve(line.size());
        for (char c : line) {
            if (c == '\t') {
                expanded += "    ";
            } else {
                expanded += c;
            }
        }
        lines.push_back(std::move(expanded));
        begin = end + 1;
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

std::string codeDocumentSavePath(const std::string& path) {
    const std::string inData = ofToDataPath(path);
    if (isReadableFile(inData)) return inData;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If no absolute path can be formed, the path is returned as it was given.
    return ec ? path : absolute.string();
}
