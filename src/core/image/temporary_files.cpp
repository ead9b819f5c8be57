/*
 * Makes and recognises the hidden temporary names put beside a target, and sweeps a folder for
 * such files whose writer is gone. IsTemporaryFileName accepts exactly the form TemporaryFileName
 * builds, so the sweep touches no other name. RemoveStaleTemporaryFiles opens the folder and hands
 * its descriptor to RemoveStaleTemporaryFilesIn, which lists it and asks removeIfStale about each
 * matching name. Staleness is decided by a non-blocking exclusive flock, with the modification
 * time as the fallback when no lock can be asked.
 */
#include "core/image/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <random>

namespace marquetta {

namespace {

constexpr std::size_t kMaxStem = 200;
constexpr std::size_t kSuffixLength = 8;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const std::string kEnding = ".tmp";

bool isSuffixChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string TemporaryFileName(const std::string& name) {
    // Each thread gets its own generator, seeded from random_device mixed with the process id in
    // the high 32 bits, so threads need no locking and processes draw apart.
    static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                  (static_cast<std::uint64_t>(::getpid()) << 32)};
    std::string suffix(kSuffixLength, 'x');
    // Dividing by sizeof kAlphabet - 1 leaves out the terminating NUL, so only the 62 letters and
    // digits are drawn.
    for (char& c : suffix) c = kAlphabet[generator() % (sizeof kAlphabet - 1)];
    return "." + name.substr(0, kMaxStem) + "." + suffix + kEnding;
}

bool IsTemporaryFileName(const std::string& name) {
    // "." stem "." suffix ".tmp", with a stem of 1 to kMaxStem bytes.
    const std::size_t fixed = 1 + 1 + kSuffixLength + kEnding.size();
    // The fixed part is 14 bytes, so ".a.jpg.Xy3k9Qp2.tmp" (19 bytes) passes, while a 14-byte name
    // (empty stem) or one over 214 bytes fails.
    if (name.size() <= fixed || name.size() > fixed + kMaxStem) return false;
    if (name.front() != '.' || name.compare(name.size() - kEnding.size(), kEnding.size(), kEnding))
        return false;
    // With at least 15 bytes the suffix starts at index 3 or later, so suffixAt - 1 stays inside
    // the name.
    const std::size_t suffixAt = name.size() - kEnding.size() - kSuffixLength;
    if (name[suffixAt - 1] != '.') return false;
    for (std::size_t i = suffixAt; i < suffixAt + kSuffixLength; ++i) {
        if (!isSuffixChar(name[i])) return false;
    }
    return true;
}

namespace {

enum class Writer { Alive, Gone, Unknown };

// Asks the lock every writer holds on its temporary. Taking it means no
// process has the file open for writing any more; the lock is kept until the
// caller closes `fd`, so no writer can take the name meanwhile.
Writer writerOf(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Writer::Gone;
    // EWOULDBLOCK means another open description holds a lock; any other error means locks cannot
    // be asked here.
    return errno == EWOULDBLOCK ? Writer::Alive : Writer::Unknown;
}

bool removeIfStale(int dirFd, const std::string& name, std::time_t limit) {
    struct stat st {};
    // The link itself is examined, so a symbolic link fails the regular-file test below.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == -1) return false;
    if (!S_ISREG(st.st_mode)) return false;
    const bool old = st.st_mtime < limit;
    const int fd =
        ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Without a descriptor no lock can be asked, so only the age decides.
    if (fd == -1) return old && ::unlinkat(dirFd, name.c_str(), 0) == 0;
    bool removed = false;
    struct stat opened {};
    // The device and inode must match, so a file swapped in after fstatat is not judged by the
    // other file's lock.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
        const Writer writer = writerOf(fd);
        const bool stale = writer == Writer::Gone || (writer == Writer::Unknown && old);
        removed = stale && ::unlinkat(dirFd, name.c_str(), 0) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::string& folder, std::chrono::seconds olderThan) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd == -1) return 0;
    const int removed = RemoveStaleTemporaryFilesIn(dirFd, olderThan);
    ::close(dirFd);
    return removed;
}

int RemoveStaleTemporaryFilesIn(int folder, std::chrono::seconds olderThan) {
    // The listing takes a descriptor of its own: the caller's stays open.
    const int dirFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd == -1) return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    // With the default 24 hours the limit is now minus 86400 seconds; older modification times
    // count as old.
    const std::time_t limit = std::time(nullptr) - static_cast<std::time_t>(olderThan.count());
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (IsTemporaryFileName(name) && removeIfStale(dirFd, name, limit)) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace marquetta
