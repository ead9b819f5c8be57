#pragma once

#include <QByteArray>
#include <vector>

namespace marquetta {

// Where a JPEG stream lies inside a larger block of bytes.
struct EmbeddedJpeg {
    qsizetype At = 0;
    qsizetype Size = 0;
};

// The JPEG streams inside `bytes`, in order, found by their structure rather
// than by anyone's pointer to them: a start of image, marker segments whose
// lengths chain up to a frame and a scan, and the coded data up to the end of
// image or of the block (a preview cut short is still a picture). Streams do
// not overlap; the search goes on after each one.
std::vector<EmbeddedJpeg> EmbeddedJpegStreams(const QByteArray& bytes);

}  // namespace marquetta
