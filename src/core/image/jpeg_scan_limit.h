#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "core/errors.h"

class QIODevice;

namespace marquetta {

// A progressive JPEG is decoded scan by scan, and every scan walks the whole
// frame. A file of a few kilobytes that claims a huge frame and holds
// thousands of empty scans therefore costs minutes of CPU before a single
// pixel exists. Real encoders write a handful of scans (libjpeg's default
// progression: 10 for colour, 18 for CMYK; tuned encoders a few dozen), so a
// file with far more is refused before decoding starts. The scans are counted
// by a walk over the file's markers, which reads the file once and decodes
// nothing.

// Scans any picture may hold.
inline constexpr int kMaxJpegScans = 300;
// Scans a picture holds at least, however large its frame.
inline constexpr int kMinJpegScanAllowance = 64;
// Scans times pixels: the full allowance up to 16 megapixels, fewer above, so
// that the scans of a very large frame cost at most a few seconds.
inline constexpr qint64 kJpegScanPixelBudget = qint64{kMaxJpegScans} * 16'000'000;

// The most scans a frame of width × height may hold (kMaxJpegScans when the
// size is unknown or empty).
int JpegScanAllowance(qint64 width, qint64 height);

// Reads up to `size` bytes at `offset`; returns the count (fewer only at the
// end) or -1 on an error.
using JpegByteReader = std::function<qint64(qint64 offset, void* data, qint64 size)>;

// What the walk over the markers found. The walk stops at the end of the
// image, at the end of the data, at a read error, or as soon as the scans
// exceed the allowance of the frame.
struct JpegScanCensus {
    qint64 Width = 0;   // of the first frame header; 0 when none came first
    qint64 Height = 0;  //
    int Scans = 0;      // start-of-scan markers counted
    bool TooManyScans = false;
};

// Walks a JPEG's markers and counts its scans. Data that is not a JPEG gives
// an empty census; the decoder reports it.
JpegScanCensus CountJpegScans(const JpegByteReader& read);

// The failure naming `name` when the JPEG holds more scans than its frame
// may; none when it holds no more. The device must allow random access; its
// position is restored.
std::optional<Failure> CheckJpegScanLimit(const QByteArray& bytes, const QString& name);
std::optional<Failure> CheckJpegScanLimit(QIODevice& device, const QString& name);

}  // namespace marquetta
