/*
 * Gathers where the shares of a JPEG's ICC profile lie and judges whether the assembled profile
 * fits a PDF. IccChunkList takes one add per segment in the order the walk meets them. Its whole
 * returns the chunks in number order only when numbers 1..N arrived once each under one count.
 * PdfMinorVersionForIccProfile reads only the assembled profile's 128-byte header.
 */
#include "core/pdf/jpeg_icc_profile.h"

#include <cstddef>

namespace marquetta {
namespace {

constexpr std::size_t kIccHeader = 128;

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

void IccChunkList::add(int number, int count, std::uint64_t position, std::uint16_t size) {
    ++added_;
    // A list is broken for good after any of these: a number outside 1..count, a repeated number,
    // or a count other than the first accepted one.
    if (number < 1 || number > 255 || count < 1 || number > count || seen_[number] ||
        (count_ != 0 && count != count_)) {
        broken_ = true;
        return;
    }
    count_ = count;
    seen_[number] = true;
    byNumber_[number] = {position, size};
}

std::vector<IccChunk> IccChunkList::whole() const {
    // Example: segments 1 of 3 and 2 of 3 alone leave added_ at 2, so nothing is returned. Index 0
    // of byNumber_ is never filled.
    if (broken_ || count_ == 0 || added_ != count_) return {};
    return std::vector<IccChunk>(byNumber_.begin() + 1, byNumber_.begin() + 1 + count_);
}

int PdfMinorVersionForIccProfile(std::string_view profile, int components) {
    // Example: a 560-byte profile must begin 00 00 02 30. Byte 8 holds the major version, and
    // bytes 16..19 name the colour space.
    if (profile.size() < kIccHeader || bigEndian32(profile, 0) != profile.size() ||
        profile.substr(36, 4) != "acsp")
        return 0;
    const std::string_view space = profile.substr(16, 4);
    if (!(components == 3 && space == "RGB ") && !(components == 1 && space == "GRAY")) return 0;
    // PDF 1.3 reads version 2 profiles; version 4 profiles came with PDF 1.5.
    switch (static_cast<unsigned char>(profile[8])) {
        case 2:
            return 3;
        case 4:
            return 5;
        default:
            return 0;
    }
}

}  // namespace marquetta
