#include "core/image/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>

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

std::string randomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                  (static_cast<std::uint64_t>(::getpid()) << 32)};
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(8, 'x');
    for (char& c : suffix) c = kAlphabet[generator() % (sizeof kAlphabet - 1)];
    return suffix;
}

bool refusesNewFile(int err) {
    return err == EACCES || err == EPERM || err == EROFS;
}

}  // namespace

SafeReplace::SafeReplace(std::string target, InPlace inPlace)
    : target_(std::move(target)), inPlace_(inPlace) {}

SafeReplace::~SafeReplace() {
    if (state_ == State::Open) cancel();
}

bool SafeReplace::fail(const std::string& cause) {
    discardTemporary();
    error_ = cause;
    state_ = State::Failed;
    return false;
}

bool SafeReplace::failErrno(int err) {
    return fail(describe(err));
}

void SafeReplace::discardTemporary() {
    if (fd_ != -1) {
        closeRetry(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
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

    std::string path = target_;
    if (const int err = resolveLinks(path)) return failErrno(err);
    if (path.back() == '/') return failErrno(EISDIR);

    // The folder, made absolute and free of links, so that target() is exact.
    char* realFolder = ::realpath(folderOf(path).c_str(), nullptr);
    if (!realFolder) return failErrno(errno);
    folder_ = realFolder;
    std::free(realFolder);
    const std::string name = nameOf(path);
    if (name.empty() || name == "." || name == "..") return failErrno(EISDIR);
    target_ = (folder_ == "/" ? "/" : folder_ + "/") + name;

    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return failErrno(EISDIR);
        if (!S_ISREG(st.st_mode)) return fail("Not a regular file");
        targetExisted_ = true;
        targetMode_ = st.st_mode & 07777;
        targetUid_ = st.st_uid;
        targetGid_ = st.st_gid;
    } else if (errno != ENOENT) {
        return failErrno(errno);
    }

    // Hidden, unique and exclusively created, in the target's own folder. Long
    // names are cut so that the temporary name stays within NAME_MAX.
    const std::string stem = name.size() > 200 ? name.substr(0, 200) : name;
    // A new file gets 0666 & ~umask from the kernel; a replacement starts
    // private and gets the old file's bits at commit.
    const mode_t createMode = targetExisted_ ? 0600 : 0666;
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder_ + "/." + stem + "." + randomSuffix() + ".tmp";
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd_ != -1) {
            tempPath_ = candidate;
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
        const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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

    if (const int err = fsyncRetry(fd_)) return failErrno(err);
    if (targetExisted_) {
        // Keep the old owner (possible as root; otherwise it stays ours) and
        // the old permission bits, set after chown since chown clears set-id bits.
        if (::fchown(fd_, targetUid_, targetGid_) == -1) { /* not ours to give away */
        }
        if (::fchmod(fd_, targetMode_) == -1) return failErrno(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (closeRetry(fd) == -1) return failErrno(errno);
    if (::rename(tempPath_.c_str(), target_.c_str()) == -1) return failErrno(errno);
    tempPath_.clear();

    // Make the rename itself durable. A folder that cannot be synced (some
    // file systems answer EINVAL) does not undo a replacement already made.
    const int dirFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd != -1) {
        fsyncRetry(dirFd);
        closeRetry(dirFd);
    }
    state_ = State::Committed;
    error_.clear();
    return true;
}

bool SafeReplace::commitInPlace() {
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
        return fail(describe(err) + " (the file was being rewritten in place and may be damaged)");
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

}  // namespace marquetta
