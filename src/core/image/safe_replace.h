#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace marquetta {

// Replaces a file only once its new content is completely on disk.
//
// open() creates a hidden temporary file (".name.XXXXXXXX", O_CREAT|O_EXCL) in
// the target's own folder; write() appends to it and checks every count;
// commit() fsyncs it, gives it the old file's permission bits, renames it over
// the target and fsyncs the folder. On any failure the earlier file is left as
// it was and no temporary file remains. A symbolic link is followed: its final
// target is replaced and the link stays a link.
//
// When the folder refuses a new file (EACCES, EPERM, EROFS) but the existing
// target itself is writable and InPlace::Allowed, the object switches to
// buffered mode: writes go to memory and commit() writes the complete bytes
// into the target in place. Space for the new size is reserved first
// (posix_fallocate), so a full disk is found before the old bytes are touched
// where the file system supports it; every write is checked and the file is
// fsynced. With InPlace::Refused that case is an open() failure.
//
// Not thread-safe; one object per replacement.
class SafeReplace {
  public:
    enum class InPlace { Allowed, Refused };

    explicit SafeReplace(std::string target, InPlace inPlace = InPlace::Allowed);
    ~SafeReplace();  // cancels unless committed

    SafeReplace(const SafeReplace&) = delete;
    SafeReplace& operator=(const SafeReplace&) = delete;

    // False with error() on failure; nothing on disk changes then.
    bool open();
    // All or failure: short writes and EINTR are retried. A failure cancels
    // (the temporary file is removed) and later calls fail too.
    bool write(const void* data, std::size_t size);
    // fsync, keep the old file's permissions, rename over the target, fsync
    // the folder. False with error() on failure; the target is then untouched
    // (in buffered mode: untouched unless the in-place write itself failed
    // after space was reserved, which error() then says).
    bool commit();
    // Removes the temporary file (or drops the buffer); the target is untouched.
    void cancel();

    // The cause for the user, e.g. "No space left on device"; empty when none.
    const std::string& error() const { return error_; }
    // The file finally replaced (symbolic links resolved, folder made absolute
    // once open() has succeeded; the given name before that).
    const std::string& target() const { return target_; }
    // True when open() chose buffered in-place mode.
    bool isInPlace() const { return buffered_; }

  private:
    enum class State { Idle, Open, Failed, Committed };

    bool fail(const std::string& cause);
    bool failErrno(int err);
    bool commitInPlace();
    void discardTemporary();

    std::string target_;
    InPlace inPlace_;
    State state_ = State::Idle;
    std::string error_;
    std::string tempPath_;
    std::string folder_;
    int fd_ = -1;
    bool buffered_ = false;
    bool targetExisted_ = false;
    unsigned targetMode_ = 0;
    unsigned targetUid_ = 0;
    unsigned targetGid_ = 0;
    std::vector<unsigned char> buffer_;
};

}  // namespace marquetta
