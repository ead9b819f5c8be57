#pragma once

// The ICC profile a JPEG carries in its APP2 "ICC_PROFILE" segments, as the
// PDF writer embeds it: whole and describing the picture's colours, or not at
// all (the picture then keeps its device colour space). Plain C++, no Qt.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace marquetta {

// Where one segment's share of the profile lies in the file.
struct IccChunk {
    std::uint64_t Position = 0;
    std::uint16_t Size = 0;
};

// The chunks of a profile as a walk over the segments meets them. The profile
// is whole when the segments are numbered 1..N exactly once, all with the same
// count N, as libjpeg's own reader asks.
class IccChunkList {
  public:
    // One segment: its number and count as the segment states them, and where
    // its share of the profile lies.
    void add(int number, int count, std::uint64_t position, std::uint16_t size);

    // The chunks in number order when they make one whole profile; empty
    // when there are none or they do not fit together.
    std::vector<IccChunk> whole() const;

  private:
    std::array<IccChunk, 256> byNumber_{};
    std::array<bool, 256> seen_{};
    int count_ = 0;
    int added_ = 0;
    bool broken_ = false;
};

// The minor PDF version (3 or 5) whose ICCBased colour space carries
// `profile` as the colours of a picture with `components` components (1 or
// 3); 0 when the profile does not fit: shorter than its header, a size field
// that disagrees with its length, no "acsp" signature, a colour space other
// than the picture's, or a version PDF knows no reader for.
int PdfMinorVersionForIccProfile(std::string_view profile, int components);

}  // namespace marquetta
