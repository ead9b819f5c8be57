#pragma once

#include <QByteArray>

namespace testutils {

// A progressive grayscale JPEG that claims width × height pixels and holds
// `scans` scans without data: one DC scan, then AC scans that repeat. libjpeg
// takes each for a damaged scan of zeros and still walks the whole frame for
// it, so the file costs time in proportion to scans × pixels while it stays
// tiny (10 bytes a scan).
inline QByteArray scanBomb(int width, int height, int scans) {
    QByteArray bytes("\xFF\xD8", 2);
    auto segment = [&bytes](char marker, const QByteArray& body) {
        const int length = static_cast<int>(body.size()) + 2;
        bytes += '\xFF';
        bytes += marker;
        bytes += static_cast<char>(length >> 8);
        bytes += static_cast<char>(length & 0xFF);
        bytes += body;
    };
    segment('\xDB', QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame("\x08", 1);
    frame += static_cast<char>(height >> 8);
    frame += static_cast<char>(height & 0xFF);
    frame += static_cast<char>(width >> 8);
    frame += static_cast<char>(width & 0xFF);
    frame += QByteArray("\x01\x01\x11\x00", 4);
    segment('\xC2', frame);
    // One DC and one AC table, each with a single one-bit code.
    QByteArray tables;
    for (const char tableClass : {'\x00', '\x10'}) {
        tables += tableClass;
        tables += '\x01';
        tables += QByteArray(15, '\0');
        tables += '\0';
    }
    segment('\xC4', tables);
    segment('\xDA', QByteArray("\x01\x01\x00\x00\x00\x00", 6));
    for (int i = 1; i < scans; ++i) segment('\xDA', QByteArray("\x01\x01\x00\x01\x3F\x00", 6));
    bytes += QByteArray("\xFF\xD9", 2);
    return bytes;
}

}  // namespace testutils
