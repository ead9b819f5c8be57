#include "core/image/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>
#include <vector>

namespace marquetta {

namespace {

std::string Describe(int err) {
    return std::error_code(err, std::generic_category()).message();
}

}  // namespace

UnnamedFile::UnnamedFile(const std::string& folder) {
    // Reached only through /proc: without it the file could not be named.
    if (::access("/proc/self/fd", X_OK) != 0) {
        error_ = "/proc/self/fd cannot be used: " + Describe(errno);
        return;
    }
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ != -1) return;
    // No unnamed files here: a unique name, removed as soon as it is made.
    const std::string pattern = folder + "/.marquetta-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ == -1) {
        error_ = Describe(errno);
        return;
    }
    ::unlink(name.data());
}

UnnamedFile::~UnnamedFile() {
    if (fd_ != -1) ::close(fd_);
}

std::string UnnamedFile::path() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace marquetta
