// Files and folders on std::filesystem and POSIX calls.
// Sections: data folder state, atomic replacement, the data folder, path text,
// byte buffers, files, folders.

#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <locale>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/file_read_info.h"
#include "platform/log.h"
#include "platform/utils.h"

namespace fs = std::filesystem;

namespace {

// ---- Data folder state ----

std::mutex gRootMutex;
// Guarded by gRootMutex. Code outside these few functions goes through dataRoot(), which returns a
// copy, so a path in use stays valid when ofSetDataPathRoot() swaps the root on another thread.
fs::path gRoot;  // empty until first use or after a reset to the default

// The kernel's link to the running binary does not depend on how the program was started. If it
// cannot be read, the working directory stands in, and "/" after that, so the result is not empty.
fs::path exeDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.parent_path();
    const fs::path cwd = fs::current_path(ec);
    return ec ? fs::path("/") : cwd;
}

// The default is worked out on first use and then kept. The lock is held across exeDir(), which
// takes no lock of its own; calling back into dataRoot() from there would deadlock.
fs::path dataRoot() {
    std::lock_guard<std::mutex> lock(gRootMutex);
    if (gRoot.empty()) gRoot = exeDir() / "data";
    return gRoot;
}

// Empty text stays empty: adding a slash to it would turn "no path" into the root folder.
std::string withTrailingSlash(std::string text) {
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}

// The path a static helper works on: relative paths through the data folder,
// or through the working directory when not relative to data.
fs::path resolve(const std::string& path, bool relativeToData) {
    // An empty path relative to data resolves to the data folder itself, which is why most static
    // helpers turn empty paths away before they get here.
    if (relativeToData) return fs::path(ofToDataPath(path, true));
    return fs::path(path);
}

// Reads errno at the moment of the call, so it must run before any close(), unlink() or other call
// that may overwrite the value. Several callers below keep the text in a variable for that reason.
std::string errnoText() { return std::strerror(errno); }

// ---- Atomic replacement ----

std::atomic<uint64_t> gTempCounter{0};

// A hidden name in the target's folder, unique in this process and among
// processes, so that listings skip it and rename stays within one file system.
fs::path makeTempPath(const fs::path& target) {
    // For target /d/a.json in process 4242 with the counter at 0 this gives /d/.a.json.tmp-4242-0.
    // ofParseWriteTempName() takes the same format apart to find leftovers, so the two must change
    // together.
    const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(gTempCounter.fetch_add(1));
    return target.parent_path() / name;
}

// A symbolic link as target is replaced by what it points to, not by a file.
fs::path followLink(const fs::path& target) {
    // symlink_status looks at the link itself, not at what it leads to. A plain file, or a target
    // that does not exist yet, comes back unchanged; so does a link that cannot be resolved.
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
    const fs::path resolved = fs::weakly_canonical(target, ec);
    return ec ? target : resolved;
}

// A rename lasts through a power loss once the folder that holds the name is flushed too. This is
// best effort: by then the new file is already in place, so a failure here is not reported.
void syncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which stands for the working directory.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What the temporary file must hold before it may replace the target.
constexpr int64_t kAnySize = -1;
// Both markers are negative, so neither can be taken for a real byte count. kAnySize skips both
// size checks; ofFile::close() uses it when the stream's final position is not known.
constexpr int64_t kAnyNonEmpty = -2;

// Flushes the finished temporary file, checks that it holds what was written
// (`expectedSize` bytes, or any non-empty file for encoders that write it
// themselves), gives it the target's permissions and renames it over the
// target. A file system that ran out of space can leave a short or empty file
// behind writes that seemed to succeed; such a file never replaces the target.
// On failure the temporary is removed.
bool finishAtomicWrite(const fs::path& temp, const fs::path& target, int64_t expectedSize) {
    // The reason arrives as finished text, so the unlink() in here cannot disturb the errno it was
    // made from.
    const auto fail = [&](const std::string& what) {
        ofLogError("ofFile") << "cannot write " << ofLogExcerpt(target.string()) << ": " << what
                             << "; the old file is kept";
        ::unlink(temp.c_str());
        return false;
    };
    // The writer has closed its own descriptor by now. A read-only one is enough for the fchmod,
    // fsync and fstat calls below.
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errnoText());
    struct stat st {};
    // The mask drops the file type bits and keeps the permissions: 0100644 & 07777 is 0644. With
    // no regular file at the target, the temporary keeps the mode it was created with.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    // The flush has to come before the rename. In the other order a crash could leave the target's
    // name on a file whose bytes had not reached the disk, with the old contents already gone.
    if (::fsync(fd) != 0) {
        const std::string error = errnoText();
        ::close(fd);
        return fail(error);
    }
    struct stat written {};
    if (::fstat(fd, &written) != 0) {
        const std::string error = errnoText();
        ::close(fd);
        return fail(error);
    }
    ::close(fd);
    // If 1000 bytes were written and the file holds 600, the save stops here with the old file
    // untouched. An expected size of 0 is a real size too: an empty file passes when that is what
    // was asked for.
    if (expectedSize >= 0 && int64_t(written.st_size) != expectedSize) {
        return fail("only " + std::to_string(int64_t(written.st_size)) + " of " + std::to_string(expectedSize) +
                    " bytes reached the disk (is it full?)");
    }
    if (expectedSize == kAnyNonEmpty && written.st_size == 0) {
        return fail("nothing reached the disk (is it full?)");
    }
    // rename() swaps the name in one step, so a reader opening the target gets either the whole
    // old file or the whole new one.
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errnoText());
    syncFolder(target.parent_path());
    return true;
}

// write() may take less than it is given. Of 10000 bytes it might accept 4096; the pointer then
// moves on by 4096 and the loop goes round for the other 5904. A size of 0 succeeds without any
// call.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal arrived before anything was written; the same piece is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The seconds are widened to 64 bits before the multiplication. 12 s and 500 ns give 12000000500.
int64_t modifiedNs(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// `seen`, when given, says what is under the path whether or not it could be read.
bool readWholeFile(const fs::path& path, std::string& out, size_t maxBytes, std::string& error,
                   ofFileReadInfo* seen = nullptr) {
    // Non-blocking, so that a FIFO named by a file cannot hold the thread in
    // open(); the descriptor is checked to be a regular file before any read,
    // which also covers a link that leads to a device.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Kept in a variable because the calls below may change errno before it is tested.
        const int why = errno;
        error = errnoText();
        if (seen) {
            // Refused, not missing: look at it without opening it.
            struct stat st {};
            *seen = {};
            // ENOENT and ENOTDIR mean that nothing is under the path, so `exists` stays false.
            // After another error, such as a missing read permission, stat() can still succeed and
            // supply the time.
            if (why != ENOENT && why != ENOTDIR && ::stat(path.c_str(), &st) == 0) *seen = {true, modifiedNs(st)};
            seen->failure = ofFileReadInfo::Failure::Unreadable;
        }
        return false;
    }
    struct stat st {};
    // Asking the descriptor rather than the path ties type, size and time to the very file that is
    // read, even if the path is replaced in the meantime.
    if (::fstat(fd, &st) != 0) {
        error = errnoText();
        // The open succeeded, so something is there, but its time could not be learned and stays
        // 0.
        if (seen) *seen = {true, 0, ofFileReadInfo::Failure::Unreadable};
        ::close(fd);
        return false;
    }
    // Filled before the checks below, so a folder or an oversized file still reports that it
    // exists and when it changed. The omitted third member resets `failure` to None.
    if (seen) *seen = {true, modifiedNs(st)};
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
        if (seen) seen->failure = ofFileReadInfo::Failure::NotRegular;
        ::close(fd);
        return false;
    }
    // A file of exactly maxBytes is accepted. Checking here refuses a large file before any memory
    // is set aside for it.
    if (uint64_t(st.st_size) > maxBytes) {
        error = "it holds " + std::to_string(uint64_t(st.st_size)) + " bytes, more than the " +
                std::to_string(maxBytes) + " this kind of file may have";
        if (seen) seen->failure = ofFileReadInfo::Failure::TooLarge;
        ::close(fd);
        return false;
    }
    out.clear();
    // The size is just a hint that saves reallocations. The loop reads until end of file, so a
    // file that reports size 0 yet has contents, as many under /proc do, is still read in full.
    out.reserve(size_t(st.st_size));
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errnoText();
            if (seen) seen->failure = ofFileReadInfo::Failure::Unreadable;
            ::close(fd);
            return false;
        }
        // Zero bytes from a regular file means its end was reached.
        if (n == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (out.size() + size_t(n) > maxBytes) {
            error = "it grew past the " + std::to_string(maxBytes) + " bytes this kind of file may have";
            if (seen) seen->failure = ofFileReadInfo::Failure::TooLarge;
            ::close(fd);
            return false;
        }
        out.append(chunk, size_t(n));
    }
    ::close(fd);
    return true;
}

// Shared by the member and static forms of rename, move and copy. Both paths must already be
// resolved. Each failure is logged here, so callers just pass the result on.
bool moveOrCopy(const fs::path& from, const fs::path& to, bool overwrite, bool move) {
    const char* verb = move ? "move" : "copy";
    std::error_code ec;
    if (!fs::exists(from, ec)) {
        ofLogError("ofFile") << "cannot " << verb << " " << ofLogExcerpt(from.string()) << ": it does not exist";
        return false;
    }
    // Without `overwrite` anything at the destination stops the operation, even when it is the
    // source itself.
    if (fs::exists(to, ec) && !overwrite) {
        ofLogError("ofFile") << "cannot " << verb << " to " << ofLogExcerpt(to.string()) << ": it exists";
        return false;
    }
    // Both names lead to the same file, so there is nothing to do. Going on would ask copy_file to
    // copy a file onto itself, which is an error.
    if (fs::equivalent(from, to, ec)) return true;
    if (move) {
        // A plain rename does not cross file systems; such a move fails and is reported below
        // instead of becoming a copy.
        fs::rename(from, to, ec);
    } else if (fs::is_directory(from, ec)) {
        // Copying onto an existing folder merges: files of the same name are overwritten, and
        // others already there stay.
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    } else {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) {
        ofLogError("ofFile") << "cannot " << verb << " " << ofLogExcerpt(from.string()) << " to "
                             << ofLogExcerpt(to.string()) << ": " << ec.message();
        return false;
    }
    return true;
}

// The stem as a whole decimal number, when it is exactly that number's text.
bool numericStem(const std::string& path, long long& value) {
    // "shots/12.png" gives 12. "12a.png" fails because parsing stops before the end, and a number
    // too large for long long fails through the error code.
    const std::string stem = fs::path(path).stem().string();
    if (stem.empty()) return false;
    const auto result = std::from_chars(stem.data(), stem.data() + stem.size(), value);
    if (result.ec != std::errc() || result.ptr != stem.data() + stem.size()) return false;
    // Turning the value back into text rejects padded forms: "007" parses as 7, whose text is "7",
    // so it is not treated as a number.
    return std::to_string(value) == stem;
}

}  // namespace

// ---- The data folder ----

void ofSetDataPathRoot(const std::string& root) {
    // Left empty for an empty `root`, which makes dataRoot() work out the default again on its
    // next call.
    fs::path next;
    if (!root.empty()) {
        std::error_code ec;
        // A relative root is fixed against the working directory as it is now, so a later change
        // of directory does not move the data folder.
        next = fs::path(root).is_absolute() ? fs::path(root) : fs::absolute(root, ec);
        if (ec) next = fs::path(root);
        next = next.lexically_normal();
        // A trailing slash leaves an empty last element; keep the folder itself.
        if (!next.has_filename() && next.has_parent_path() && next != next.root_path()) next = next.parent_path();
    }
    // The path is built before the lock is taken, which keeps the locked part down to the
    // assignment.
    std::lock_guard<std::mutex> lock(gRootMutex);
    gRoot = next;
}

std::string ofGetDataPathRoot() { return withTrailingSlash(dataRoot().string()); }

// With root /app/data, "img/../a.txt" becomes /app/data/a.txt. Normalising is purely textual and
// does not look at links. An absolute path comes back exactly as given, so passing an already
// resolved path through again does no harm.
std::string ofToDataPath(const std::string& path, bool /*makeAbsolute*/) {
    if (path.empty()) return ofGetDataPathRoot();
    const fs::path p(path);
    if (p.is_absolute()) return path;
    return (dataRoot() / p).lexically_normal().string();
}

// If the write fails, commit() is skipped and the destructor of `file` removes the temporary.
bool ofWriteFileAtomic(const std::string& path, std::string_view contents) {
    ofAtomicFile file(path);
    return file.write(contents) && file.commit();
}

// A failed open leaves fd_ negative, which makes write() and commit() return false; the
// constructor itself reports through the log.
ofAtomicFile::ofAtomicFile(const std::string& path) {
    // The link is followed before the temporary is named, so that the temporary lands beside the
    // real file and the final rename stays in one folder.
    const fs::path target = followLink(fs::path(ofToDataPath(path)));
    target_ = target.string();
    if (!target.has_filename()) {
        ofLogError("ofFile") << "cannot write " << ofLogExcerpt(target_) << ": no file name";
        return;
    }
    const fs::path temp = makeTempPath(target);
    // O_EXCL refuses a name that already exists rather than writing into someone else's file. The
    // mode 0666 is narrowed by the process's umask.
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        ofLogError("ofFile") << "cannot write " << ofLogExcerpt(target_) << ": " << errnoText();
        return;
    }
    // Set after the open succeeded, so abandon() does not delete a file this object did not
    // create.
    temp_ = temp.string();
}

// A write that was not committed is dropped here, and the target keeps its old contents.
ofAtomicFile::~ofAtomicFile() { abandon(); }

ofAtomicFile::ofAtomicFile(ofAtomicFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), fd_(other.fd_), size_(other.size_),
      error_(std::move(other.error_)) {
    // The source must give up both the descriptor and the temporary's name; otherwise its
    // destructor would close the file and delete it under the new owner.
    other.fd_ = -1;
    other.temp_.clear();
}

ofAtomicFile& ofAtomicFile::operator=(ofAtomicFile&& other) noexcept {
    if (this != &other) {
        // An unfinished write of this object is discarded before its descriptor and name are
        // overwritten, or both would leak.
        abandon();
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
        fd_ = other.fd_;
        size_ = other.size_;
        error_ = std::move(other.error_);
        other.fd_ = -1;
        other.temp_.clear();
    }
    return *this;
}

bool ofAtomicFile::write(std::string_view piece) {
    // Errors stick: after one failed piece the file may have a gap, so later pieces are refused
    // and commit() reports the first error.
    if (fd_ < 0 || !error_.empty()) return false;
    if (!writeAll(fd_, piece.data(), piece.size())) {
        error_ = errnoText();
        return false;
    }
    // The running total becomes the size that commit() demands of the finished file.
    size_ += int64_t(piece.size());
    return true;
}

// Works once. Success or failure, fd_ is negative afterwards, so a second call returns false.
bool ofAtomicFile::commit() {
    if (fd_ < 0) return false;
    const int fd = fd_;
    fd_ = -1;
    // Some file systems report a failed write as late as close(). An earlier write error takes
    // precedence, being nearer to the cause.
    if (::close(fd) != 0 && error_.empty()) error_ = errnoText();
    if (!error_.empty()) {
        ofLogError("ofFile") << "cannot write " << ofLogExcerpt(target_) << ": " << error_ << "; the old file is kept";
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    // finishAtomicWrite() either renames the temporary or removes it, so the name is forgotten in
    // both cases and abandon() has nothing left to delete.
    const bool done = finishAtomicWrite(fs::path(temp_), fs::path(target_), size_);
    temp_.clear();
    return done;
}

// Safe to repeat: each step clears what it released. After commit() it does nothing.
void ofAtomicFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool ofWriteFileAtomicWith(const std::string& path, const std::function<bool(const std::string&)>& write) {
    const fs::path target = followLink(fs::path(ofToDataPath(path)));
    if (!target.has_filename()) {
        ofLogError("ofFile") << "cannot write " << ofLogExcerpt(target.string()) << ": no file name";
        return false;
    }
    const fs::path temp = makeTempPath(target);
    bool written = false;
    try {
        // The callback gets a path that does not exist yet and must create the file there. The
        // name ends in ".tmp-PID-counter", so an encoder cannot tell the format from the
        // extension.
        written = write(temp.string());
    } catch (const std::exception&) {
        // An exception derived from std::exception counts as a failed write and goes no further
        // than this function.
        written = false;
    }
    // Nothing is logged on this path; the callback knows the reason. The unlink also copes with a
    // callback that failed before creating the file.
    if (!written) {
        ::unlink(temp.c_str());
        return false;
    }
    // The encoder's own writes are not seen from here; at least an empty
    // result (what a full disk leaves) never replaces the target.
    return finishAtomicWrite(temp, target, kAnyNonEmpty);
}

// ".a.json.tmp-4242-7" has its marker at 7, leaving the tail "4242-7" with the dash at 4, so pid
// becomes 4242. When the shape does not fit, `pid` is left as it was.
bool ofParseWriteTempName(const std::string& fileName, long& pid) {
    // "." + target name + ".tmp-" + PID + "-" + counter
    if (fileName.size() < 2 || fileName[0] != '.') return false;
    // The last marker counts, since the target's own name may contain ".tmp-". A position below 2
    // would leave no target name between the leading dot and the marker.
    const size_t marker = fileName.rfind(".tmp-");
    if (marker == std::string::npos || marker < 2) return false;
    const std::string tail = fileName.substr(marker + 5);
    const size_t dash = tail.find('-');
    // Both numbers must be present, and the PID may have at most nine digits. The largest is then
    // 999999999, which std::stol can hold, so it cannot throw.
    if (dash == std::string::npos || dash == 0 || dash + 1 >= tail.size() || dash > 9) return false;
    const auto allDigits = [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string pidText = tail.substr(0, dash);
    if (!allDigits(pidText) || !allDigits(tail.substr(dash + 1))) return false;
    pid = std::stol(pidText);
    // PID 0 must not pass: kill(0, 0) addresses the caller's own process group rather than one
    // process.
    return pid > 0;
}

size_t ofRemoveStaleWriteTemps(const std::string& folder) {
    const fs::path dir(ofToDataPath(folder));
    std::error_code ec;
    size_t removed = 0;
    uint64_t bytes = 0;
    // The error_code forms keep the scan from throwing. A folder that is missing or cannot be
    // opened ends the loop at once, and the result is 0.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        long pid = 0;
        if (!ofParseWriteTempName(it->path().filename().string(), pid)) continue;
        std::error_code typeError;
        // is_regular_file() follows links, so a link to a file would pass it; the second test
        // leaves links alone.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        // Only a PID that names no process at all marks the file as stale.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        // The size has to be read before the unlink; if that fails, the file is still counted,
        // with 0 bytes.
        const uint64_t size = it->file_size(typeError);
        if (::unlink(it->path().c_str()) == 0) {
            ++removed;
            bytes += typeError ? 0 : size;
        }
    }
    if (removed > 0) {
        ofLogNotice("ofFile") << "removed " << removed << " temporary file(s) (" << bytes << " bytes) left in "
                              << ofLogExcerpt(dir.string()) << " by saves that never finished";
    }
    return removed;
}

// Returns the name now in use, built from the caller's own `path`, so a relative path stays
// relative. An empty result means nothing was moved: either nothing was there, which is not
// logged, or the move failed, which is.
std::string ofKeepUnreadableFileAside(const std::string& path, bool relativeToData) {
    const fs::path from = resolve(path, relativeToData);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) return {};
    for (int n = 1; n <= kMaxKeptAsideNames; ++n) {
        // The names tried are ".unreadable", then ".unreadable-2", ".unreadable-3" and so on up to
        // kMaxKeptAsideNames.
        const std::string suffix = n == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(n);
        fs::path to = from;
        to += suffix;
        // Never over a file kept earlier: each is something a person may still want.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return path + suffix;
        // This name is taken by an earlier file; try the next number.
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without no-replace renames: look, then move.
            if (fs::exists(fs::symlink_status(to, ec))) continue;
            if (::rename(from.c_str(), to.c_str()) == 0) return path + suffix;
        }
        ofLogError("ofFile") << "cannot move " << from.string() << " aside to " << to.string() << ": "
                             << errnoText();
        return {};
    }
    ofLogError("ofFile") << "cannot move " << from.string() << " aside: " << kMaxKeptAsideNames
                         << " files kept aside from it already stand beside it";
    return {};
}

// ---- Path text ----

std::string ofFilePath::getFileName(const std::string& path) { return fs::path(path).filename().string(); }

// Drops the last extension and no more: "a.tar.gz" gives "a.tar". A name such as ".profile" has no
// extension and comes back whole.
std::string ofFilePath::getBaseName(const std::string& path) { return fs::path(path).stem().string(); }

// The extension comes without its dot and in its original case: "photo.PNG" gives "PNG". Both "a."
// and ".profile" give an empty string.
std::string ofFilePath::getFileExt(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

std::string ofFilePath::removeExt(const std::string& path) {
    return fs::path(path).replace_extension().string();
}

// The trailing slash goes first, because the standard library takes "/a/b/" to have an empty last
// element and would call "/a/b" its parent; this way the result is "/a/". A bare file name not
// relative to data gives an empty string.
std::string ofFilePath::getEnclosingDirectory(const std::string& path, bool relativeToData) {
    const std::string full = relativeToData ? ofToDataPath(path) : path;
    const fs::path parent = fs::path(removeTrailingSlash(full)).parent_path();
    return parent.empty() ? std::string() : withTrailingSlash(parent.string());
}

// An absolute second path replaces the base: joining "/a" and "/b" gives "/b".
std::string ofFilePath::join(const std::string& base, const std::string& path) {
    return (fs::path(base) / fs::path(path)).string();
}

// An absolute path is returned as it stands, without normalising. If the working directory cannot
// be read, the path comes back unresolved.
std::string ofFilePath::getAbsolutePath(const std::string& path, bool relativeToData) {
    if (isAbsolute(path)) return path;
    if (relativeToData) return ofToDataPath(path, true);
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

bool ofFilePath::isAbsolute(const std::string& path) { return fs::path(path).is_absolute(); }

std::string ofFilePath::addTrailingSlash(const std::string& path) { return withTrailingSlash(path); }

// The root survives: "/a//" becomes "/a", while "/" and "///" become "/".
std::string ofFilePath::removeTrailingSlash(const std::string& path) {
    std::string out = path;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string ofFilePath::getCurrentWorkingDirectory() {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? std::string() : cwd.string();
}

std::string ofFilePath::getCurrentExeDir() { return withTrailingSlash(exeDir().string()); }

// ---- Byte buffers ----

void ofBuffer::set(const char* data, size_t size) {
    // The old bytes go before the new ones are copied, so `data` must not point into this same
    // buffer.
    bytes_.clear();
    append(data, size);
}

void ofBuffer::set(std::string_view text) { set(text.data(), text.size()); }

void ofBuffer::append(const char* data, size_t size) {
    // A null pointer or a size of 0 adds nothing.
    if (data && size > 0) bytes_.insert(bytes_.end(), data, data + size);
}

void ofBuffer::append(std::string_view text) { append(text.data(), text.size()); }

// "a\r\nb\n" gives "a" and "b". The first newline is at 2, the '\r' before it is dropped and the
// next start is 3; after "b" the start is 5, the size, so a final newline adds no empty line.
// Empty lines in between are kept.
std::vector<std::string> ofBuffer::getLines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes_.size()) {
        // With no newline left, find() returns the end, so the last line runs to the final byte
        // and `next` lies past it, which ends the loop.
        const auto newline = std::find(bytes_.begin() + std::ptrdiff_t(start), bytes_.end(), '\n');
        size_t end = size_t(newline - bytes_.begin());
        const size_t next = end + 1;
        if (end > start && bytes_[end - 1] == '\r') --end;
        lines.emplace_back(bytes_.data() + start, end - start);
        start = next;
    }
    return lines;
}

// A null logModule logs nothing: the caller reports the failure itself.
bool ofReadFile(const std::string& path, size_t maxBytes, std::string& out, std::string* error,
                const char* logModule) {
    ofFileReadInfo info;
    return ofReadFile(path, maxBytes, out, error, logModule, info);
}

bool ofReadFile(const std::string& path, size_t maxBytes, std::string& out, std::string* error,
                const char* logModule, ofFileReadInfo& info) {
    const fs::path full(ofToDataPath(path));
    // Read into a string of its own, so that a large file is held once, not
    // twice, and `out` stays untouched on failure.
    std::string bytes;
    std::string why;
    if (!readWholeFile(full, bytes, maxBytes, why, &info)) {
        if (error) *error = why;
        if (logModule) ofLogError(logModule) << "cannot read " << ofLogExcerpt(full.string()) << ": " << why;
        return false;
    }
    out = std::move(bytes);
    return true;
}

int64_t ofFileModifiedNs(const std::string& path) {
    // An empty path would otherwise resolve to the data folder and give that folder's time.
    if (path.empty()) return 0;
    struct stat st {};
    return ::stat(ofToDataPath(path).c_str(), &st) == 0 ? modifiedNs(st) : 0;
}

// A failed read is logged and gives an empty buffer, the same result as for an empty file; callers
// that must tell them apart need ofReadFile().
ofBuffer ofBufferFromFile(const std::string& path, bool /*binary*/) {
    std::string text;
    if (!ofReadFile(path, kMaxDocumentFileBytes, text, nullptr, "ofBufferFromFile")) return {};
    return ofBuffer(text);
}

bool ofBufferToFile(const std::string& path, const ofBuffer& buffer, bool /*binary*/) {
    return ofWriteFileAtomic(path, std::string_view(buffer.getData(), buffer.size()));
}

// ---- Files ----

ofFile::ofFile(const std::string& path, Mode mode, bool binary) { open(path, mode, binary); }

// A copy opens the same path afresh instead of sharing the stream. A copy of a writing file
// becomes a Reference, so that two objects do not write to one file.
ofFile::ofFile(const ofFile& other) : std::basic_ios<char>(), std::fstream() {
    open(other.path_, other.mode_ == ReadOnly ? ReadOnly : Reference, other.binary_);
}

// open() first closes this object, so a WriteOnly file being assigned to is moved into place
// before it takes on the other path.
ofFile& ofFile::operator=(const ofFile& other) {
    if (this != &other) open(other.path_, other.mode_ == ReadOnly ? ReadOnly : Reference, other.binary_);
    return *this;
}

// std::exchange guarantees an empty tempPath_ in the source, which a plain string move does not.
// If the name stayed there, the source's close() would try to finish the same temporary file.
ofFile::ofFile(ofFile&& other) noexcept
    : std::fstream(std::move(other)),
      path_(std::move(other.path_)),
      tempPath_(std::exchange(other.tempPath_, std::string())),
      mode_(std::exchange(other.mode_, Reference)),
      binary_(other.binary_) {}

ofFile& ofFile::operator=(ofFile&& other) noexcept {
    if (this != &other) {
        // Finishes this object's own pending write before its stream and temporary name are
        // replaced.
        close();
        std::fstream::operator=(std::move(other));
        path_ = std::move(other.path_);
        tempPath_ = std::exchange(other.tempPath_, std::string());
        mode_ = std::exchange(other.mode_, Reference);
        binary_ = other.binary_;
    }
    return *this;
}

// A WriteOnly file is moved into place here if close() was not called first. The result is lost,
// though, so a caller who needs to know whether the save worked must call close().
ofFile::~ofFile() { close(); }

void ofFile::reset() {
    close();
    // Clears error flags left from the previous use, which would otherwise make the reopened
    // stream look failed.
    clear();
    path_.clear();
    mode_ = Reference;
}

bool ofFile::open(const std::string& path, Mode mode, bool binary) {
    reset();
    path_ = path.empty() ? std::string() : ofToDataPath(path, true);
    // Numbers written through the stream ignore the user's locale.
    imbue(std::locale::classic());
    mode_ = mode;
    binary_ = binary;
    // A Reference names a path without opening it, so success here just means that the path is not
    // empty.
    if (mode == Reference || path_.empty()) return !path_.empty();

    const std::ios::openmode bin = binary ? std::ios::binary : std::ios::openmode();
    switch (mode) {
        case ReadOnly:
            std::fstream::open(path_, std::ios::in | bin);
            // A missing file is an ordinary answer for existence checks.
            return is_open();
        case WriteOnly: {
            // The temporary goes beside the link's real target, while path_ keeps the name the
            // caller gave. The target is unchanged until close(), which follows the link again.
            const fs::path target = followLink(fs::path(path_));
            tempPath_ = makeTempPath(target).string();
            std::fstream::open(tempPath_, std::ios::out | std::ios::trunc | bin);
            // Without a temporary file, close() must not take the path that renames one into
            // place.
            if (!is_open()) tempPath_.clear();
            break;
        }
        case ReadWrite: {
            // in|out needs an existing file; make an empty one first.
            std::error_code ec;
            // The unnamed stream is destroyed at the end of the statement, so the new file is
            // closed before it is opened again. Unlike WriteOnly, ReadWrite and Append change the
            // file directly, and a failure midway leaves what was written so far.
            if (!fs::exists(path_, ec)) std::ofstream(path_, std::ios::out | bin);
            std::fstream::open(path_, std::ios::in | std::ios::out | bin);
            break;
        }
        case Append: std::fstream::open(path_, std::ios::out | std::ios::app | bin); break;
        case Reference: break;
    }
    if (!is_open()) {
        ofLogError("ofFile") << "cannot open " << ofLogExcerpt(path_) << " for writing: " << errnoText();
        return false;
    }
    return true;
}

// A non-empty tempPath_ marks a WriteOnly file that still has to replace its target. Otherwise the
// stream is simply closed, and closing one that is not open succeeds, so repeated calls are
// harmless.
bool ofFile::close() {
    if (tempPath_.empty()) {
        if (!is_open()) return true;
        // End-of-file and failed reads are not close failures; lost writes are.
        const bool writesOk = !bad();
        // With the old flags gone, fail() below speaks for the close alone; `writesOk` remembers
        // the earlier state.
        clear();
        std::fstream::close();
        return writesOk && !fail();
    }
    // WriteOnly. The stream may already have been closed through the base
    // class; the written file is moved into place all the same.
    bool streamOk = true;
    int64_t writtenSize = kAnySize;
    if (is_open()) {
        // Buffered bytes go out before the state is tested, so a write that fails at this point is
        // still noticed.
        flush();
        streamOk = !fail();
        // Streams here only append, so the position is the size the file must have.
        const std::streamoff position = streamOk ? std::streamoff(tellp()) : std::streamoff(-1);
        // When the position is unknown, writtenSize stays kAnySize and finishAtomicWrite() does
        // not compare sizes.
        if (position >= 0) writtenSize = int64_t(position);
        std::fstream::close();
        streamOk = streamOk && !fail();
    }
    // The name is taken out before anything can fail, so a later close() or the destructor does
    // not handle the same temporary twice.
    const fs::path temp = std::exchange(tempPath_, std::string());
    if (!streamOk) {
        ofLogError("ofFile") << "cannot write " << ofLogExcerpt(path_) << ": the stream failed; the old file is kept";
        ::unlink(temp.c_str());
        return false;
    }
    return finishAtomicWrite(temp, followLink(fs::path(path_)), writtenSize);
}

std::string ofFile::getFileName() const { return ofFilePath::getFileName(path_); }
std::string ofFile::getBaseName() const { return ofFilePath::getBaseName(path_); }
std::string ofFile::getExtension() const { return ofFilePath::getFileExt(path_); }
// path_ was resolved by open(), so it must not go through the data folder again.
std::string ofFile::getEnclosingDirectory() const {
    return path_.empty() ? std::string() : ofFilePath::getEnclosingDirectory(path_, false);
}

bool ofFile::exists() const {
    std::error_code ec;
    return !path_.empty() && fs::exists(path_, ec);
}

bool ofFile::isFile() const {
    std::error_code ec;
    return !path_.empty() && fs::is_regular_file(path_, ec);
}

bool ofFile::isDirectory() const {
    std::error_code ec;
    return !path_.empty() && fs::is_directory(path_, ec);
}

uint64_t ofFile::getSize() const {
    std::error_code ec;
    // Folders, devices and missing files report 0 instead of an error.
    if (!isFile()) return 0;
    const auto size = fs::file_size(path_, ec);
    return ec ? 0 : uint64_t(size);
}

// file_time_type::min() stands for "no time known", whether the path is empty or the file cannot
// be examined. lastModifiedSeconds() turns it into 0.
fs::file_time_type ofFile::lastModified() const {
    std::error_code ec;
    if (path_.empty()) return fs::file_time_type::min();
    const auto time = fs::last_write_time(path_, ec);
    return ec ? fs::file_time_type::min() : time;
}

int64_t ofFile::lastModifiedSeconds() const {
    const auto time = lastModified();
    if (time == fs::file_time_type::min()) return 0;
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it is read as Unix seconds.
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

bool ofFile::remove(bool recursive) {
    // A pending WriteOnly file is moved into place first and then removed with the rest; closing
    // afterwards would bring the file back.
    if (is_open()) close();
    std::error_code ec;
    // The link itself is examined and removed, not what it leads to, so a link whose target is
    // gone can be removed as well.
    if (path_.empty() || !fs::exists(fs::symlink_status(path_, ec))) {
        ofLogError("ofFile") << "cannot remove " << ofLogExcerpt(path_) << ": it does not exist";
        return false;
    }
    if (fs::is_directory(fs::symlink_status(path_, ec)) && !recursive) {
        ofLogError("ofFile") << "cannot remove " << ofLogExcerpt(path_) << ": it is a folder";
        return false;
    }
    if (recursive) {
        fs::remove_all(path_, ec);
    } else {
        fs::remove(path_, ec);
    }
    if (ec) {
        ofLogError("ofFile") << "cannot remove " << ofLogExcerpt(path_) << ": " << ec.message();
        return false;
    }
    return true;
}

bool ofFile::renameTo(const std::string& path, bool relativeToData, bool overwrite) {
    if (path_.empty()) return false;
    const fs::path to = resolve(path, relativeToData);
    // Kept because the open() at the end starts with a reset that clears the mode.
    const Mode mode = mode_;
    const bool binary = binary_;
    // A WriteOnly file must be in place under its old name before it can be renamed.
    if (is_open()) close();
    if (!moveOrCopy(path_, to, overwrite, true)) return false;
    // A reader continues on the new path from the start of the file. After any other mode the
    // object just refers to the new path, since opening for writing again would start a new save.
    open(to.string(), mode == ReadOnly ? ReadOnly : Reference, binary);
    return true;
}

bool ofFile::copyTo(const std::string& path, bool relativeToData, bool overwrite) const {
    if (path_.empty()) return false;
    return moveOrCopy(path_, resolve(path, relativeToData), overwrite, false);
}

bool ofFile::create() {
    if (path_.empty()) return false;
    std::error_code ec;
    // Something already there counts as success if it is a regular file; a folder of that name
    // makes this return false.
    if (fs::exists(path_, ec)) return isFile();
    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // Append mode creates the file yet does not empty one that appeared since the check above.
    std::ofstream(path_, std::ios::out | std::ios::app);
    if (!isFile()) {
        ofLogError("ofFile") << "cannot create " << ofLogExcerpt(path_);
        return false;
    }
    return true;
}

ofBuffer ofFile::readToBuffer() const {
    if (path_.empty()) return {};
    return ofBufferFromFile(path_, binary_);
}

bool ofFile::writeFromBuffer(const ofBuffer& buffer) {
    if (path_.empty()) return false;
    return ofBufferToFile(path_, buffer, binary_);
}

// True for folders as well; the test is whether anything exists under the path.
bool ofFile::doesFileExist(const std::string& path, bool relativeToData) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::exists(resolve(path, relativeToData), ec);
}

bool ofFile::removeFile(const std::string& path, bool relativeToData) {
    if (path.empty()) return false;
    ofFile file;
    // The path is set directly, without open(), since nothing needs to be opened for a removal.
    // remove(false) then refuses folders.
    file.path_ = resolve(path, relativeToData).string();
    return file.remove(false);
}

bool ofFile::moveFromTo(const std::string& from, const std::string& to, bool relativeToData, bool overwrite) {
    if (from.empty() || to.empty()) return false;
    return moveOrCopy(resolve(from, relativeToData), resolve(to, relativeToData), overwrite, true);
}

bool ofFile::copyFromTo(const std::string& from, const std::string& to, bool relativeToData, bool overwrite) {
    if (from.empty() || to.empty()) return false;
    return moveOrCopy(resolve(from, relativeToData), resolve(to, relativeToData), overwrite, false);
}

// ---- Folders ----

void ofDirectory::open(const std::string& path) {
    // The extension filter is kept, so allowExt() may be called before listDir(path).
    path_ = ofToDataPath(path, true);
    files_.clear();
}

void ofDirectory::close() {
    path_.clear();
    files_.clear();
}

bool ofDirectory::exists() const {
    std::error_code ec;
    return !path_.empty() && fs::exists(path_, ec);
}

bool ofDirectory::isDirectory() const {
    std::error_code ec;
    return !path_.empty() && fs::is_directory(path_, ec);
}

bool ofDirectory::create(bool recursive) {
    return !path_.empty() && createDirectory(path_, false, recursive);
}

bool ofDirectory::remove(bool recursive) {
    return !path_.empty() && removeDirectory(path_, recursive, false);
}

// Stored in lower case without the leading dot, the form listDir() compares with: ".PNG" and "png"
// become one entry. An empty extension admits names that have none.
void ofDirectory::allowExt(const std::string& extension) {
    std::string ext = ofToLower(extension);
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    if (std::find(extensions_.begin(), extensions_.end(), ext) == extensions_.end()) extensions_.push_back(ext);
}

size_t ofDirectory::listDir(const std::string& path) {
    open(path);
    return listDir();
}

size_t ofDirectory::listDir() {
    files_.clear();
    std::error_code ec;
    if (path_.empty() || !fs::is_directory(path_, ec)) {
        ofLogError("ofDirectory") << "cannot list " << ofLogExcerpt(path_) << ": not a folder";
        return 0;
    }
    std::vector<std::string> paths;
    fs::directory_iterator it(path_, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& entry = it->path();
        const std::string name = entry.filename().string();
        // Skips hidden names, which includes the temporary files of saves in progress.
        if (name.empty() || name.front() == '.') continue;
        // With no extension allowed explicitly, everything passes, folders included.
        if (!extensions_.empty()) {
            const std::string ext = ofToLower(ofFilePath::getFileExt(name));
            if (std::find(extensions_.begin(), extensions_.end(), ext) == extensions_.end()) continue;
        }
        paths.push_back(entry.string());
    }
    // Entries found before the error are still listed and counted.
    if (ec) ofLogError("ofDirectory") << "cannot list all of " << ofLogExcerpt(path_) << ": " << ec.message();
    // The system returns entries in no fixed order. This order is by text, so "10.png" comes
    // before "9.png"; sort() puts numbered names in order of value.
    std::sort(paths.begin(), paths.end());
    files_.reserve(paths.size());
    // References open nothing, so a large folder does not use up file descriptors.
    for (const std::string& p : paths) files_.emplace_back(p, ofFile::Reference);
    return files_.size();
}

void ofDirectory::sort() {
    // The natural order mixes two comparisons and so need not be transitive
    // (9 < 10 by value, "10" < "5a" < "9" by text); std::sort may misbehave on
    // such an order, an insertion sort stays well defined whatever it meets.
    const auto less = [](const ofFile& a, const ofFile& b) {
        long long na = 0;
        long long nb = 0;
        // "9.png" and "10.png" compare as 9 < 10. If either stem is not a plain number, the whole
        // paths are compared as text.
        if (numericStem(a.path(), na) && numericStem(b.path(), nb)) return na < nb;
        return a.path() < b.path();
    };
    // Entries before i are already in order. For stems 1, 3, 2 at i = 2, j steps back to 1 and the
    // rotation turns 3, 2 into 2, 3. Equal entries keep their order. The cost can grow with the
    // square of the count.
    for (size_t i = 1; i < files_.size(); ++i) {
        size_t j = i;
        while (j > 0 && less(files_[i], files_[j - 1])) --j;
        if (j != i) std::rotate(files_.begin() + std::ptrdiff_t(j), files_.begin() + std::ptrdiff_t(i),
                                files_.begin() + std::ptrdiff_t(i) + 1);
    }
}

std::string ofDirectory::getPath(size_t i) const { return i < files_.size() ? files_[i].path() : std::string(); }

std::string ofDirectory::getName(size_t i) const {
    return i < files_.size() ? files_[i].getFileName() : std::string();
}

// Opens a fresh object on the path; the entry in the list stays a Reference. An index out of range
// gives an ofFile without a path.
ofFile ofDirectory::getFile(size_t i, ofFile::Mode mode, bool binary) const {
    if (i >= files_.size()) return ofFile();
    return ofFile(files_[i].path(), mode, binary);
}

bool ofDirectory::createDirectory(const std::string& path, bool relativeToData, bool recursive) {
    if (path.empty()) return false;
    const fs::path dir = resolve(path, relativeToData);
    std::error_code ec;
    // A folder that already exists is a success, so callers need not check first.
    if (fs::is_directory(dir, ec)) return true;
    if (recursive) {
        fs::create_directories(dir, ec);
    } else {
        // Creates one level, so the parent folder must exist.
        fs::create_directory(dir, ec);
    }
    // Creation can end without an error and still leave no folder, so the outcome is checked as
    // well as the error code.
    if (ec || !fs::is_directory(dir)) {
        ofLogError("ofDirectory") << "cannot create " << ofLogExcerpt(dir.string()) << ": "
                                  << (ec ? ec.message() : std::string("a file has that name"));
        return false;
    }
    return true;
}

bool ofDirectory::doesDirectoryExist(const std::string& path, bool relativeToData) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_directory(resolve(path, relativeToData), ec);
}

bool ofDirectory::isDirectoryEmpty(const std::string& path, bool relativeToData) {
    if (path.empty()) return false;
    std::error_code ec;
    const fs::path dir = resolve(path, relativeToData);
    // A folder that is missing or cannot be read gives false, so false does not prove that there
    // is something inside.
    return fs::is_directory(dir, ec) && fs::is_empty(dir, ec) && !ec;
}

bool ofDirectory::removeDirectory(const std::string& path, bool deleteIfNotEmpty, bool relativeToData) {
    if (path.empty()) return false;
    const fs::path dir = resolve(path, relativeToData);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        ofLogError("ofDirectory") << "cannot remove " << ofLogExcerpt(dir.string()) << ": not a folder";
        return false;
    }
    if (deleteIfNotEmpty) {
        fs::remove_all(dir, ec);
    } else {
        // Removing a folder that still has entries fails here, and the contents stay.
        fs::remove(dir, ec);
    }
    if (ec) {
        ofLogError("ofDirectory") << "cannot remove " << ofLogExcerpt(dir.string()) << ": " << ec.message();
        return false;
    }
    return true;
}
