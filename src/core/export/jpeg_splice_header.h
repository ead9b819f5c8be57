#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

#include "core/export/jpeg_entropy_scan.h"

namespace marquetta {

// The quantisation tables a spliced result is written with, by slot, in
// natural order; a slot without a value is not written.
using SpliceQuantTables = std::array<std::optional<std::array<std::uint16_t, 64>>, 4>;

// The headers of a spliced result up to its entropy-coded data: `prefix`
// (SOI, the JFIF or Adobe marker and the result's metadata, as the encoder
// writes them), `tables`, then the source's own frame, Huffman tables,
// restart interval and scan header as they stand in `source`; with
// `huffman`, the Huffman tables and the scan's table selectors are its own
// instead of the source's.
QByteArray SplicedResultHeader(const QByteArray& prefix, const SpliceQuantTables& tables,
                               const QByteArray& source, const JpegEntropyScan& scan,
                               const JpegEntropyScan* huffman = nullptr);

// How much of an encoder's output `encoded` comes before its first table or
// frame: SOI and the application markers.
qsizetype EncodedPrefixLength(const QByteArray& encoded);

}  // namespace marquetta
