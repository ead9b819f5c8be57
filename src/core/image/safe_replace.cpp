#include "core/image/safe_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/image/held_folder.h"
#include "core/image/temporary_files.h"

namespace marquetta {
namespace {

// strerror_r comes in two flavours; these overloads take whichever is declared.
[[maybe_unused]] std::string errorText(int result, const char* buffer) {
    return result == 0 ? std::string(buffer) : std::string();
}
[[maybe_unused]] std::string errorText(const char* result, const char*) {
    return result ? std::string(result) : std::string();
}

std::string describe(int err) {
    char buffer[256] = {};
    std::string text = errorText(strerror_r(err, buffer, sizeof buffer), buffer);
    return text.empty() ? "Error " + std::to_string(err) : text;
}

int closeRetry(int fd) {
    // On Linux the descriptor is released even when close() reports EINTR.
    const int result = ::close(fd);
    return (result == -1 && errno == EINTR) ? 0 : result;
}

// Writes all bytes, retrying EINTR and short counts. Returns 0 or an errno.
int writeAll(int fd, const unsigned char* data, std::size_t size) {
    constexpr std::size_t kMaxChunk = 1u << 30;
    while (size > 0) {
        const std::size_t chunk = size < kMaxChunk ? size : kMaxChunk;
        const ssize_t written = ::write(fd, data, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return ENOSPC;  // no progress on a regular file: the disk is full
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int fsyncRetry(int fd) {
    while (::fsync(fd) == -1) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from `path` to the name finally meant (which may not
// exist yet). Returns 0 or an errno.
int resolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == -1) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= link.size()) return ENAMETOOLONG;
        link.resize(static_cast<std::size_t>(length));
        if (link.empty()) return ENOENT;
        path = link.front() == '/' ? link : folderOf(path) + "/" + link;
    }
    return ELOOP;
}

// The path with its folder made absolute and free of links; the last name is
// kept as it is, link or not. The path as given when the folder is unknown.
std::string withRealFolder(const std::string& path) {
    char* real = ::realpath(folderOf(path).c_str(), nullptr);
    if (!real) return path;
    const std::string folder = real;
    std::free(real);
    return (folder == "/" ? "/" : folder + "/") + nameOf(path);
}

// Unnamed files are linked into place through /proc; without it they could
// be written but never linked.
bool unnamedFilesUsable() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

// A regular file with no name in any folder, reached through
// /proc/self/fd: no other process can see it.
bool isUnnamedFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
}

bool refusesNewFile(int err) {
    return err == EACCES || err == EPERM || err == EROFS;
}

}  // namespace

SafeReplace::SafeReplace(std::string target, InPlace inPlace)
    : target_(std::move(target)), inPlace_(inPlace) {}

SafeReplace::SafeReplace(std::string target, InPlace inPlace, Links links)
    : target_(std::move(target)), inPlace_(inPlace), links_(links) {}

SafeReplace::SafeReplace(std::string target, InPlace inPlace, const LinkPolicy& policy)
    : SafeReplace(target, inPlace, policy.For(target)) {
    held_ = policy.Folder();
}

SafeReplace::~SafeReplace() {
    if (state_ == State::Open) cancel();
    if (ownsFolderFd_) closeRetry(folderFd_);
}

bool SafeReplace::fail(const std::string& cause, int err) {
    discardTemporary();
    error_ = cause;
    errorNumber_ = err;
    state_ = State::Failed;
    return false;
}

bool SafeReplace::failErrno(int err) {
    return fail(describe(err), err);
}

void SafeReplace::discardTemporary() {
    // Removed while still held, so that the name never stands unlocked.
    if (!tempName_.empty()) {
        ::unlinkat(folderFd_, tempName_.c_str(), 0);
        tempName_.clear();
    }
    if (fd_ != -1) {
        closeRetry(fd_);
        fd_ = -1;
    }
    std::vector<unsigned char>().swap(buffer_);
}

bool SafeReplace::open() {
    if (state_ != State::Idle) {
        error_ = "The replacement was already opened";
        return false;
    }
    if (target_.empty()) return fail("No file name given");
    if (target_.back() == '/') return failErrno(EISDIR);
    if (isUnnamedFile(target_)) return openUnnamedFile();
    if (!(held_ ? enterHeldFolder() : enterFolder())) return false;
    const std::string& name = name_;

    // A link to be replaced is no file of ours: the new file starts afresh.
    struct stat st {};
    const bool linkToReplace = links_ == Links::Replace &&
                               ::fstatat(folderFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                               S_ISLNK(st.st_mode);
    if (!linkToReplace) {
        if (::fstatat(folderFd_, name.c_str(), &st, 0) == 0) {
            if (S_ISDIR(st.st_mode)) return failErrno(EISDIR);
            if (!S_ISREG(st.st_mode)) return fail("Not a regular file");
            targetExisted_ = true;
            targetMode_ = st.st_mode & 07777;
            targetUid_ = st.st_uid;
            targetGid_ = st.st_gid;
        } else if (errno != ENOENT) {
            return failErrno(errno);
        }
    }

    // A new file gets 0666 & ~umask from the kernel; a replacement starts
    // private and gets the old file's bits at commit.
    const mode_t createMode = targetExisted_ ? 0600 : 0666;
    if (unnamedFilesUsable()) {
        fd_ = ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
        if (fd_ != -1) {
            // Held before the file gets its hidden name at commit, so that no
            // other run takes it for a killed writer's leftover.
            ::flock(fd_, LOCK_EX | LOCK_NB);
            unnamed_ = true;
            state_ = State::Open;
            error_.clear();
            return true;
        }
    }

    // No unnamed file here: a hidden, unique name, exclusively created.
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryFileName(name);
        fd_ = ::openat(folderFd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       createMode);
        if (fd_ != -1 && !holdsNamedTemporary(candidate)) {
            closeRetry(fd_);
            fd_ = -1;
            continue;
        }
        if (fd_ != -1) {
            tempName_ = candidate;
            state_ = State::Open;
            error_.clear();
            return true;
        }
        err = errno;
        if (err != EEXIST && err != EINTR) break;
    }

    if (refusesNewFile(err) && targetExisted_ && inPlace_ == InPlace::Allowed) {
        // The folder refuses a new file: check that the file itself takes
        // writes (opening without O_TRUNC changes nothing), then buffer.
        const int probe = ::openat(folderFd_, name.c_str(),
                                   O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (probe != -1) {
            closeRetry(probe);
            buffered_ = true;
            state_ = State::Open;
            error_.clear();
            return true;
        }
    }
    return failErrno(err);
}

bool SafeReplace::write(const void* data, std::size_t size) {
    if (state_ != State::Open) {
        if (error_.empty()) error_ = "The file is not open for writing";
        return false;
    }
    if (size == 0) return true;
    if (!data) return failErrno(EFAULT);
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (buffered_) {
        try {
            buffer_.insert(buffer_.end(), bytes, bytes + size);
        } catch (const std::bad_alloc&) {
            return failErrno(ENOMEM);
        } catch (const std::length_error&) {
            return failErrno(ENOMEM);
        }
        return true;
    }
    if (const int err = writeAll(fd_, bytes, size)) return failErrno(err);
    return true;
}

bool SafeReplace::commit() {
    if (state_ != State::Open) {
        if (error_.empty()) error_ = "The file is not open for writing";
        return false;
    }
    if (buffered_) return commitInPlace();
    if (direct_) {
        // Read back by this process only: no fsync, nothing to rename.
        const int fd = fd_;
        fd_ = -1;
        if (closeRetry(fd) == -1) return failErrno(errno);
        state_ = State::Committed;
        error_.clear();
        return true;
    }

    if (const int err = fsyncRetry(fd_)) return failErrno(err);
    if (targetExisted_) {
        // Keep the old owner (possible as root; otherwise it stays ours) and
        // the old permission bits, set after chown since chown clears set-id bits.
        if (::fchown(fd_, targetUid_, targetGid_) == -1) { /* not ours to give away */
        }
        if (::fchmod(fd_, targetMode_) == -1) return failErrno(errno);
    }
    if (unnamed_ && !linkUnnamedFile()) return false;
    // The lock lives as long as any descriptor of the file: a copy keeps it
    // across the close, whose failure must still stop the rename.
    const int held = ::dup(fd_);
    const int fd = fd_;
    fd_ = -1;
    if (closeRetry(fd) == -1) {
        const int err = errno;
        if (held != -1) fd_ = held;
        return failErrno(err);
    }
    if (::renameat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str()) == -1) {
        const int err = errno;
        fd_ = held;
        return failErrno(err);
    }
    if (held != -1) closeRetry(held);
    tempName_.clear();

    // Make the rename itself durable. A folder that cannot be synced (some
    // file systems answer EINVAL) does not undo a replacement already made.
    const int dirFd = ::openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd != -1) {
        fsyncRetry(dirFd);
        closeRetry(dirFd);
    }
    state_ = State::Committed;
    error_.clear();
    return true;
}

// Locks a hidden name just created, for as long as this object holds it. A
// run clearing leftovers may have taken the name in the moment before the
// lock: then it is gone, and a fresh name is tried.
bool SafeReplace::holdsNamedTemporary(const std::string& candidate) {
    int locked;
    do locked = ::flock(fd_, LOCK_EX);
    while (locked == -1 && errno == EINTR);
    if (locked == -1) return true;  // no locks here: leftovers go by age
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd_, &opened) == 0 &&
           ::fstatat(folderFd_, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The target's folder made absolute and free of links, so that target() is
// exact, and held for the rest of the replacement. O_PATH: a folder that may
// be written in but not listed is still one to replace a file in.
bool SafeReplace::enterFolder() {
    std::string path = target_;
    if (links_ == Links::Follow) {
        if (const int err = resolveLinks(path)) return failErrno(err);
        if (path.back() == '/') return failErrno(EISDIR);
    }
    char* realFolder = ::realpath(folderOf(path).c_str(), nullptr);
    if (!realFolder) return failErrno(errno);
    const std::string folder = realFolder;
    std::free(realFolder);
    name_ = nameOf(path);
    if (name_.empty() || name_ == "." || name_ == "..") return failErrno(EISDIR);
    target_ = (folder == "/" ? "/" : folder + "/") + name_;
    folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ == -1) return failErrno(errno);
    ownsFolderFd_ = true;
    return true;
}

// A folder held by the caller: the target must be named in it, and is
// reached only through its descriptor, never through the path again.
bool SafeReplace::enterHeldFolder() {
    if (folderOf(target_) != held_->Path())
        return fail("Not in the folder the file is to be written in");
    name_ = nameOf(target_);
    if (name_.empty() || name_ == "." || name_ == "..") return failErrno(EISDIR);
    folderFd_ = held_->Descriptor();
    return true;
}

// An UnnamedFile has nothing to rename over: it is truncated and written
// directly.
bool SafeReplace::openUnnamedFile() {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ == -1) return failErrno(errno);
    direct_ = true;
    state_ = State::Open;
    error_.clear();
    return true;
}

// Gives the unnamed file a hidden unique name beside the target, from where
// it is renamed over the target: a rename replaces atomically, a link cannot.
bool SafeReplace::linkUnnamedFile() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryFileName(name_);
        if (::linkat(AT_FDCWD, self.c_str(), folderFd_, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            tempName_ = candidate;
            return true;
        }
        err = errno;
        if (err != EEXIST && err != EINTR) break;
    }
    return failErrno(err);
}

bool SafeReplace::commitInPlace() {
    // The file found at open(); a link put in its place since is not written through.
    const int fd = ::openat(folderFd_, name_.c_str(),
                            O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd == -1) return failErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) == -1) {
        const int err = errno;
        closeRetry(fd);
        return failErrno(err);
    }
    if (!S_ISREG(st.st_mode)) {
        closeRetry(fd);
        return fail("Not a regular file");
    }
    const off_t size = static_cast<off_t>(buffer_.size());

    // Reserve the space first: a full disk is then found while the old bytes
    // are still whole. File systems without fallocate go on unreserved.
    if (size > 0) {
        int err;
        do err = ::posix_fallocate(fd, 0, size);
        while (err == EINTR);
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL && err != ENOSYS) {
            closeRetry(fd);
            return failErrno(err);
        }
    }

    // From here on the old content is being overwritten.
    auto damaged = [&](int err) {
        closeRetry(fd);
        return fail(describe(err) + " (the file was being rewritten in place and may be damaged)",
                    err);
    };
    if (const int err = writeAll(fd, buffer_.data(), buffer_.size())) return damaged(err);
    while (::ftruncate(fd, size) == -1) {
        if (errno != EINTR) return damaged(errno);
    }
    if (const int err = fsyncRetry(fd)) return damaged(err);
    if (closeRetry(fd) == -1) return damaged(errno);

    std::vector<unsigned char>().swap(buffer_);
    state_ = State::Committed;
    error_.clear();
    return true;
}

void SafeReplace::cancel() {
    if (state_ == State::Committed) return;
    discardTemporary();
    if (state_ == State::Open) state_ = State::Failed;
}

LinkPolicy LinkPolicy::ResultOf(const std::string& source) {
    LinkPolicy policy;
    policy.source_ = withRealFolder(source);
    return policy;
}

LinkPolicy LinkPolicy::ResultIn(std::shared_ptr<const HeldFolder> folder) {
    LinkPolicy policy;
    policy.folder_ = std::move(folder);
    return policy;
}

SafeReplace::Links LinkPolicy::For(const std::string& target) const {
    if (folder_) return SafeReplace::Links::Replace;
    if (!source_ || withRealFolder(target) == *source_) return SafeReplace::Links::Follow;
    return SafeReplace::Links::Replace;
}

}  // namespace marquetta
