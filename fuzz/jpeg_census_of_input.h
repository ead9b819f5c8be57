#pragma once

// The scan census of a fuzz input held in memory, which the JPEG targets take
// before anything else so that inputs the decoders would refuse, or whose
// frames are too large for fast runs, cost nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/image/jpeg_scan_limit.h"

namespace fuzzing {

inline marquetta::JpegScanCensus JpegCensusOf(const std::uint8_t* data, std::size_t size) {
    return marquetta::CountJpegScans([&](qint64 offset, void* out, qint64 wanted) -> qint64 {
        if (offset >= static_cast<qint64>(size)) return 0;
        const qint64 n = std::min<qint64>(wanted, static_cast<qint64>(size) - offset);
        std::memcpy(out, data + offset, static_cast<std::size_t>(n));
        return n;
    });
}

}  // namespace fuzzing
