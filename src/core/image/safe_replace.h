#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marquetta {

class HeldFolder;
class LinkPolicy;

// Replaces a file only once its new content is completely on disk.
//
// open() makes an unnamed file in the target's own folder (Linux O_TMPFILE),
// so that a process killed while writing leaves nothing behind; write()
// appends to it and checks every count; commit() fsyncs it, gives it the old
// file's permission bits, links it into the folder under a hidden unique name
// (".name.XXXXXXXX.tmp"), renames that over the target and fsyncs the folder.
// Where the file system refuses unnamed files, the hidden name is created at
// open() instead (O_CREAT|O_EXCL). The writer holds an exclusive lock
// (flock) on its temporary from open() until it is renamed or removed, so
// RemoveStaleTemporaryFiles can tell a live writer's file from what a killed
// process left behind, under either kind of name. On any failure the earlier file is left as it
// was and no temporary file remains.
//
// A target that has no name in any folder (an UnnamedFile, reached through
// /proc/self/fd) cannot be renamed over and is seen by no one else: it is
// truncated and written directly, and commit() only closes it.
//
// A symbolic link at the target's name is either followed (its final target
// is replaced and the link stays a link) or replaced itself, as Links says.
//
// The target's folder is opened once at open(), and every later step works
// by names relative to it (openat, linkat, renameat, unlinkat). A LinkPolicy
// that holds a folder (LinkPolicy::ResultIn) confines the replacement to
// that folder's descriptor: the target must be named in its path, which is
// never resolved again, so a link swapped in for a folder on that path
// after the folder was opened sends nothing elsewhere.
//
// When the folder refuses a new file (EACCES, EPERM, EROFS) but the existing
// target itself is writable and InPlace::Allowed, the object switches to
// buffered mode: writes go to memory and commit() writes the complete bytes
// into the target in place. Space for the new size is reserved first
// (posix_fallocate), so a full disk is found before the old bytes are touched
// where the file system supports it; every write is checked and the file is
// fsynced. With InPlace::Refused that case is an open() failure. A link that
// is to be replaced itself is never written through in place.
//
// Not thread-safe; one object per replacement.
class SafeReplace {
  public:
    enum class InPlace { Allowed, Refused };
    enum class Links {
        Follow,   // the file the link finally names is replaced; the link stays
        Replace,  // the link itself gives way to the new file; its target is untouched
    };

    // Links are followed.
    explicit SafeReplace(std::string target, InPlace inPlace = InPlace::Allowed);
    SafeReplace(std::string target, InPlace inPlace, Links links);
    // Links are followed or replaced as `policy` says for this target, in
    // the folder the policy holds, if any.
    SafeReplace(std::string target, InPlace inPlace, const LinkPolicy& policy);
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
    // The system error (errno) behind error(); 0 when the cause was none.
    int errorNumber() const { return errorNumber_; }
    // The file finally replaced (folder made absolute and free of links once
    // open() has succeeded, the final link resolved when followed; the given
    // name before that, and in a held folder).
    const std::string& target() const { return target_; }
    // True when open() chose buffered in-place mode.
    bool isInPlace() const { return buffered_; }

  private:
    enum class State { Idle, Open, Failed, Committed };

    bool fail(const std::string& cause, int err = 0);
    bool failErrno(int err);
    bool commitInPlace();
    bool enterFolder();
    bool enterHeldFolder();
    bool openUnnamedFile();
    bool linkUnnamedFile();
    bool holdsNamedTemporary(const std::string& candidate);
    void discardTemporary();

    std::string target_;
    InPlace inPlace_;
    Links links_ = Links::Follow;
    State state_ = State::Idle;
    std::string error_;
    int errorNumber_ = 0;
    // The hidden name of the temporary, in the target's folder.
    std::string tempName_;
    std::string name_;
    std::shared_ptr<const HeldFolder> held_;
    int folderFd_ = -1;
    bool ownsFolderFd_ = false;
    int fd_ = -1;
    bool unnamed_ = false;
    bool buffered_ = false;
    bool direct_ = false;
    bool targetExisted_ = false;
    unsigned targetMode_ = 0;
    unsigned targetUid_ = 0;
    unsigned targetGid_ = 0;
    std::vector<unsigned char> buffer_;
};

// Which links a replacement follows, handed down as a value by whoever knows
// what the file is. The default follows every link: a name the user typed
// means the file it finally names. ResultOf(source) is the rule of a batch
// result: a link is followed only where it is `source` itself (a photo that
// is a link is updated where it lives); a link at any other name (one planted
// at a result name such as "a_wtm.png -> /elsewhere/file") is replaced itself
// and its target never touched.
class LinkPolicy {
  public:
    LinkPolicy() = default;
    static LinkPolicy ResultOf(const std::string& source);
    // The rule of a result under an output folder: written in `folder` only,
    // through its descriptor; a link at the result's name is replaced itself.
    static LinkPolicy ResultIn(std::shared_ptr<const HeldFolder> folder);

    // The rule for a replacement of `target`.
    SafeReplace::Links For(const std::string& target) const;
    // The folder replacements are confined to; null when they are not.
    const std::shared_ptr<const HeldFolder>& Folder() const { return folder_; }

  private:
    // The source with its folder made absolute and free of links; none when
    // every link is followed.
    std::optional<std::string> source_;
    std::shared_ptr<const HeldFolder> folder_;
};

}  // namespace marquetta
