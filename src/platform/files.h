#pragma once
// The data folder, path helpers, files, folders and byte buffers.
//
// Relative paths resolve against the data folder: the folder named "data"
// beside the executable, whatever the working directory. Every call here
// reports failure through its result and a log line; nothing throws.
// Paths are UTF-8 text as the file system stores it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---- The data folder ----

// Replaces the data folder (tests point it at fixtures). A relative root is
// taken against the working directory at the time of the call; an empty root
// returns to the default beside the executable. Any thread.
void ofSetDataPathRoot(const std::string& root);
// The absolute data folder, ending in a slash.
std::string ofGetDataPathRoot();
// An absolute path is returned unchanged. A relative one is joined to the data
// folder and normalised ("a/./b" -> "a/b"); since the data folder is absolute,
// the answer is absolute whether or not `makeAbsolute` is set. A trailing slash
// is kept, and "" gives the data folder itself. Any thread.
std::string ofToDataPath(const std::string& path, bool makeAbsolute = false);

// Writes `contents` to a temporary file beside the target, flushes it to disk
// and renames it over the target, so that the target holds either its old or
// its new contents, never a part. Relative paths resolve against the data
// folder; the target's folder must exist. A symbolic link as target is followed
// and the file it names is replaced. Returns false (and logs) when anything
// fails, leaving the target untouched and no temporary file behind.
bool ofWriteFileAtomic(const std::string& path, std::string_view contents);
// The same replacement for contents made piece by piece: each piece goes to
// the temporary file at once, so that large contents are never held whole.
// The target is replaced only by commit(); abandon(), or the end of the object
// without a commit, removes the temporary and leaves the target untouched.
// Main thread or any one thread per object.
class ofAtomicFile {
public:
    // Opens the temporary file; a failure is logged and makes every later
    // call fail.
    explicit ofAtomicFile(const std::string& path);
    ~ofAtomicFile();
    ofAtomicFile(const ofAtomicFile&) = delete;
    ofAtomicFile& operator=(const ofAtomicFile&) = delete;
    ofAtomicFile(ofAtomicFile&& other) noexcept;
    ofAtomicFile& operator=(ofAtomicFile&& other) noexcept;

    bool isOpen() const { return fd_ >= 0; }
    // False when the piece could not be written; commit then fails.
    bool write(std::string_view piece);
    // Checks, flushes and renames the temporary over the target as
    // ofWriteFileAtomic does; false (logged, target untouched) on any failure.
    bool commit();
    void abandon();

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int64_t size_ = 0;
    // Why a write failed; empty while none has.
    std::string error_;
};
// The same replacement for writers that make the file themselves (an encoder
// given a file name): `write` is called with a temporary path of its own,
// unique among concurrent writes, and must create the file there; it is then
// flushed and renamed over the target. A false answer (or an exception)
// removes the temporary and leaves the target untouched.
bool ofWriteFileAtomicWith(const std::string& path, const std::function<bool(const std::string& tempPath)>& write);

// Removes the temporary files that saves of processes no longer running left
// in `folder` (one level, relative paths through ofToDataPath): only regular
// files named as the atomic writes above name them (".NAME.tmp-PID-N") whose
// PID is not a running process. A live PID, even one that is not ours, keeps
// its files. Returns how many were removed; logs one line per folder that had
// any. Any thread.
size_t ofRemoveStaleWriteTemps(const std::string& folder);
// Whether a file name has the form the atomic writes give their temporary
// files, and if so the writer's PID.
bool ofParseWriteTempName(const std::string& fileName, long& pid);

// How many names a file that could not be read may be kept aside under.
constexpr int kMaxKeptAsideNames = 1000;
// Moves a file that could not be read out of the way of the next save, so
// that saving never writes over what a person may still want to mend: to the
// first free name of "<path>.unreadable", "<path>.unreadable-2", ... beside
// it, never replacing a file already there (a link is moved, not what it
// names). Relative paths resolve against the data folder unless
// `relativeToData` is false. Answers the new path in the form `path` was
// given (relative stays relative), or "" when nothing is there or it could
// not be moved (logged). Any thread.
std::string ofKeepUnreadableFileAside(const std::string& path, bool relativeToData = true);

// ---- Path text ----

class ofFilePath {
public:
    // "a/b/c.txt" -> "c.txt"; a path ending in a slash has no file name ("").
    static std::string getFileName(const std::string& path);
    // The file name without its last extension: "a/b.tar.gz" -> "b.tar".
    static std::string getBaseName(const std::string& path);
    // The text after the last dot of the file name, without the dot and in its
    // own letter case: "a/B.Frag" -> "Frag"; "" when there is none.
    static std::string getFileExt(const std::string& path);
    // The path without the file name's last extension: "a/b.txt" -> "a/b".
    static std::string removeExt(const std::string& path);
    // The folder holding the path, ending in a slash ("a/b/c.txt" and "a/b/c/"
    // give ".../a/b/"). With `relativeToData` a relative path is first resolved
    // against the data folder; otherwise a path without a folder gives "".
    static std::string getEnclosingDirectory(const std::string& path, bool relativeToData = true);
    static std::string join(const std::string& base, const std::string& path);
    // Absolute form: relative paths go against the data folder, or against the
    // working directory when `relativeToData` is false.
    static std::string getAbsolutePath(const std::string& path, bool relativeToData = true);
    static bool isAbsolute(const std::string& path);
    static std::string addTrailingSlash(const std::string& path);
    static std::string removeTrailingSlash(const std::string& path);
    // The working directory without a trailing slash; "" when it cannot be read.
    static std::string getCurrentWorkingDirectory();
    // The folder of the running executable, ending in a slash.
    static std::string getCurrentExeDir();
};

// ---- Byte buffers ----

class ofBuffer {
public:
    ofBuffer() = default;
    ofBuffer(const char* data, size_t size) { set(data, size); }
    explicit ofBuffer(std::string_view text) { set(text); }

    void set(const char* data, size_t size);
    void set(std::string_view text);
    void append(const char* data, size_t size);
    void append(std::string_view text);
    // Resizes to `size` bytes; new bytes are zero.
    void allocate(size_t size) { bytes_.resize(size); }
    void clear() { bytes_.clear(); }

    char* getData() { return bytes_.data(); }
    const char* getData() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    // The bytes as a string, embedded zero bytes included.
    std::string getText() const { return std::string(bytes_.begin(), bytes_.end()); }
    // The text split at "\n", a "\r" before it dropped; the piece after a final
    // "\n" is not a line, so "a\nb\n" has two lines and "" has none.
    std::vector<std::string> getLines() const;

private:
    std::vector<char> bytes_;
};

// ---- Reading whole files ----
//
// Every file the program reads whole (shaders, compositions, presets, keymaps,
// settings, palettes, SVG) goes through ofReadFile: only a regular file (a link
// is followed to what it names) is read, opening never waits on a FIFO, and a
// file larger than its kind's limit is refused with a log line that says so.

// Fragment and vertex shader sources.
constexpr size_t kMaxShaderFileBytes = size_t(4) << 20;
// XML and text documents: compositions, presets, keymaps, settings, favourites,
// palettes, SVG.
constexpr size_t kMaxDocumentFileBytes = size_t(64) << 20;

// Reads the whole file (relative paths through ofToDataPath) into `out`. False,
// with one logged error line under `logModule` and the reason in `error` when
// given, for a missing or unreadable file, anything but a regular file, or a
// file over maxBytes; `out` is then untouched. Any thread.
bool ofReadFile(const std::string& path, size_t maxBytes, std::string& out, std::string* error = nullptr,
                const char* logModule = "ofReadFile");

// Reads the whole file as ofReadFile does with kMaxDocumentFileBytes. A missing,
// unreadable, irregular or oversized file gives an empty buffer and a logged
// error. `binary` is accepted for familiarity: reading never translates line
// ends on this system.
ofBuffer ofBufferFromFile(const std::string& path, bool binary = false);
// Writes the buffer through ofWriteFileAtomic; false when that fails.
bool ofBufferToFile(const std::string& path, const ofBuffer& buffer, bool binary = false);

// ---- Files ----

// A path to a file, and a stream on it when opened in a stream mode. Relative
// paths resolve against the data folder.
//
// WriteOnly writes into a temporary file beside the target, which replaces the
// target when the file is closed (close() or the destructor), as
// ofWriteFileAtomic does; until then the target keeps its old contents. ReadWrite
// and Append work on the target itself. A failed open leaves the stream closed;
// a missing file in ReadOnly mode is not logged (existence checks open files
// this way), other failures are. The stream formats numbers in the classic
// locale, whatever the user's.
class ofFile : public std::fstream {
public:
    enum Mode { Reference, ReadOnly, WriteOnly, ReadWrite, Append };

    ofFile() = default;
    explicit ofFile(const std::string& path, Mode mode = ReadOnly, bool binary = true);
    // A copy names the same file; it re-opens it when the original was opened
    // ReadOnly and is a plain Reference otherwise, so that only one object ever
    // writes.
    ofFile(const ofFile& other);
    ofFile& operator=(const ofFile& other);
    ofFile(ofFile&& other) noexcept;
    ofFile& operator=(ofFile&& other) noexcept;
    ~ofFile() override;

    bool open(const std::string& path, Mode mode = ReadOnly, bool binary = true);
    // Ends the stream; in WriteOnly mode, moves the written file over the target
    // and answers whether that worked. True when nothing was open.
    bool close();

    // The resolved path (absolute for relative input), "" before open.
    std::string path() const { return path_; }
    std::string getAbsolutePath() const { return path_; }
    std::string getFileName() const;
    std::string getBaseName() const;
    std::string getExtension() const;
    std::string getEnclosingDirectory() const;
    Mode getMode() const { return mode_; }

    // Whether anything exists at the path (file or folder).
    bool exists() const;
    bool isFile() const;
    bool isDirectory() const;
    // Size in bytes of a regular file, 0 otherwise.
    uint64_t getSize() const;
    // Last write time; file_time_type::min() when the file cannot be read.
    std::filesystem::file_time_type lastModified() const;
    // Last write time in whole seconds since 1970-01-01 UTC; 0 when the file cannot be read.
    int64_t lastModifiedSeconds() const;

    // Deletes the file (a folder only when `recursive`); closes the stream first.
    bool remove(bool recursive = false);
    // Moves the file; this object then names the new path. An existing target is
    // replaced only with `overwrite`.
    bool renameTo(const std::string& path, bool relativeToData = true, bool overwrite = false);
    bool moveTo(const std::string& path, bool relativeToData = true, bool overwrite = false) {
        return renameTo(path, relativeToData, overwrite);
    }
    bool copyTo(const std::string& path, bool relativeToData = true, bool overwrite = false) const;
    // Makes an empty file when none exists (and the folders leading to it);
    // true when the file exists afterwards.
    bool create();
    ofBuffer readToBuffer() const;
    // Replaces the contents atomically, as ofWriteFileAtomic.
    bool writeFromBuffer(const ofBuffer& buffer);

    static bool doesFileExist(const std::string& path, bool relativeToData = true);
    static bool removeFile(const std::string& path, bool relativeToData = true);
    static bool moveFromTo(const std::string& from, const std::string& to, bool relativeToData = true,
                           bool overwrite = false);
    static bool copyFromTo(const std::string& from, const std::string& to, bool relativeToData = true,
                           bool overwrite = false);

private:
    void reset();

    std::string path_;
    // The temporary file a WriteOnly stream writes into; empty otherwise.
    std::string tempPath_;
    Mode mode_ = Reference;
    bool binary_ = true;
};

// ---- Folders ----

// A folder and a listing of its entries. Entries whose names begin with a dot
// are never listed.
class ofDirectory {
public:
    ofDirectory() = default;
    explicit ofDirectory(const std::string& path) { open(path); }

    // Names the folder (relative paths through ofToDataPath) and drops the listing.
    void open(const std::string& path);
    void close();
    std::string path() const { return path_; }
    std::string getAbsolutePath() const { return path_; }
    bool exists() const;
    bool isDirectory() const;
    // Makes the folder; true when it exists afterwards.
    bool create(bool recursive = false);
    bool remove(bool recursive);

    // Restricts listings to entries with one of the allowed extensions, given
    // with or without the dot and compared in any letter case; several calls
    // add up. With any extension allowed, folders (which have none) drop out.
    void allowExt(const std::string& extension);
    // Lists the folder's entries (files and folders, one level), ordered by
    // path; returns how many. A missing folder lists nothing and logs.
    size_t listDir(const std::string& path);
    size_t listDir();
    // Natural order: two entries whose stems are both whole decimal numbers
    // (the stem is exactly the text of its value, so "7" but not "07")
    // compare by value; any other pair compares by path, byte by byte.
    void sort();

    size_t size() const { return files_.size(); }
    // Out-of-range indices give "" and an empty ofFile.
    std::string getPath(size_t i) const;
    std::string getName(size_t i) const;
    ofFile getFile(size_t i, ofFile::Mode mode = ofFile::Reference, bool binary = true) const;
    ofFile operator[](size_t i) const { return getFile(i); }
    const std::vector<ofFile>& getFiles() const { return files_; }
    std::vector<ofFile>::const_iterator begin() const { return files_.begin(); }
    std::vector<ofFile>::const_iterator end() const { return files_.end(); }

    // True when the folder exists afterwards (an existing folder is fine);
    // without `recursive` the parent must exist.
    static bool createDirectory(const std::string& path, bool relativeToData = true, bool recursive = false);
    static bool doesDirectoryExist(const std::string& path, bool relativeToData = true);
    static bool isDirectoryEmpty(const std::string& path, bool relativeToData = true);
    // A folder with entries is removed only with `deleteIfNotEmpty`.
    static bool removeDirectory(const std::string& path, bool deleteIfNotEmpty, bool relativeToData = true);

private:
    std::string path_;
    std::vector<std::string> extensions_;
    std::vector<ofFile> files_;
};
