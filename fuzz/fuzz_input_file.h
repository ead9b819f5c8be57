#pragma once

// Helpers shared by the fuzz targets: the input as a file, and a scratch
// folder for what a target writes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzzing {

// One anonymous in-memory file per process, refilled for every input and
// opened by name through /proc, so that the code under test opens, stats and
// reads a real regular file without touching the disk.
class InputFile {
  public:
    InputFile() {
        fd_ = ::memfd_create("fuzz-input", MFD_CLOEXEC);
        if (fd_ == -1) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }

    const std::string& fill(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        return path_;
    }

  private:
    int fd_ = -1;
    std::string path_;
};

// A private folder for files a target writes; in memory where /dev/shm exists,
// because the writers sync every file they replace.
inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

// The input as the file `name` of the scratch folder, for code that decides
// by a file's name (its extension) what the file is.
inline std::string writeScratchFile(const std::string& name, const std::uint8_t* data,
                                    std::size_t size) {
    const std::string path = scratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

}  // namespace fuzzing
