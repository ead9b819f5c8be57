// The PDF writer's JPEG header probe on any bytes, checked against the PDF the
// writer then makes of the same file: an accepted picture gives a complete
// PDF whose page and image carry the probed size, colour model and ICC
// profile, whose image stream is the file's bytes unchanged, and whose
// cross-reference offsets point at their objects; a rejected one gives result
// 0 and no file. The plain probe agrees with the writer's own.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/pdf/jpeg_to_pdf.h"
#include "fuzz_input_file.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The colour space the image dictionary must name.
std::string colourSpace(const marquetta::JpegInfo& info) {
    if (info.Components == 4) return "/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n";
    if (info.IccSize > 0) return "/ColorSpace [/ICCBased 6 0 R]\n";
    return info.Components == 1 ? "/ColorSpace /DeviceGray\n" : "/ColorSpace /DeviceRGB\n";
}

// The objects are found through the cross-reference section, so that text in
// the embedded picture's bytes cannot pass for the writer's own.
void checkPdf(std::string_view pdf, std::string_view picture, const marquetta::JpegInfo& info) {
    using namespace std::literals;
    require(pdf.substr(0, 9) == "%PDF-1." + std::to_string(info.PdfMinorVersion) + "\n");
    require(pdf.size() >= 5 && pdf.substr(pdf.size() - 5) == "%%EOF"sv);

    const int objects = info.IccSize > 0 ? 6 : 5;
    const auto startxref = pdf.rfind("startxref\n");
    require(startxref != std::string_view::npos);
    const auto xref = static_cast<std::size_t>(std::stoll(std::string(pdf.substr(startxref + 10))));
    require(pdf.substr(xref, 13) == "xref\n0 " + std::to_string(objects + 1) + "\n0000");
    std::size_t offsets[7] = {};
    for (int object = 1; object <= objects; ++object) {
        const auto entry = xref + 9 + 20 * static_cast<std::size_t>(object);
        offsets[object] = static_cast<std::size_t>(std::stoll(std::string(pdf.substr(entry, 10))));
        const std::string head = std::to_string(object) + " 0 obj\n";
        require(pdf.substr(offsets[object], head.size()) == head);
    }

    const std::string_view page = pdf.substr(offsets[3], offsets[4] - offsets[3]);
    const std::string size = std::to_string(info.Width) + " " + std::to_string(info.Height);
    require(page.find("/MediaBox [ 0 0 " + size + " ]\n") != std::string_view::npos);

    const auto streamAt = pdf.find("stream\n", offsets[4]);
    require(streamAt != std::string_view::npos);
    const std::string_view image = pdf.substr(offsets[4], streamAt - offsets[4]);
    require(image.find("/Width " + std::to_string(info.Width) + "\n") != std::string_view::npos);
    require(image.find("/Height " + std::to_string(info.Height) + "\n") != std::string_view::npos);
    require(image.find(colourSpace(info)) != std::string_view::npos);
    const std::string length = "/Length " + std::to_string(picture.size()) + " >>\n";
    require(image.size() >= length.size() && image.substr(image.size() - length.size()) == length);

    const auto bytes = streamAt + 7;
    require(pdf.substr(bytes, picture.size()) == picture);
    require(pdf.substr(bytes + picture.size(), 17) == "endstream\nendobj\n"sv);
    require(bytes + picture.size() + 17 == offsets[5]);
    if (info.IccSize == 0) return;
    const std::string profileHead =
        (info.Components == 1 ? "6 0 obj\n<<\n/N 1\n/Alternate /DeviceGray\n/Length "
                              : "6 0 obj\n<<\n/N 3\n/Alternate /DeviceRGB\n/Length ") +
        std::to_string(info.IccSize) + "\n>>\nstream\n";
    require(pdf.substr(offsets[6], profileHead.size()) == profileHead);
    require(pdf.substr(offsets[6] + profileHead.size() + info.IccSize, 18) ==
            "\nendstream\nendobj\n"sv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::InputFile input;
    const std::string& jpeg = input.fill(data, size);
    const std::string pdf = fuzzing::scratchFolder() + "/out.pdf";
    ::unlink(pdf.c_str());

    marquetta::JpegInfo info;
    const bool accepted =
        marquetta::ProbeJpegForPdf(jpeg, marquetta::GreyscaleJpegs::Embedded, info);
    int width = -1;
    int height = -1;
    bool cmyk = false;
    require(marquetta::ProbeJpegHeader(jpeg, width, height, cmyk) ==
            (accepted && info.Components != 1));
    const int result = marquetta::JpegFilesToPdf({jpeg}, pdf, marquetta::LinkPolicy(),
                                                 marquetta::GreyscaleJpegs::Embedded);
    struct stat st {};
    if (!accepted) {
        require(result == 0);
        require(::stat(pdf.c_str(), &st) == -1);
        return 0;
    }
    require(info.Width >= 0 && info.Width <= 65535 && info.Height >= 0 && info.Height <= 65535);
    require(result == marquetta::kPdfWritten);
    checkPdf(readWhole(pdf), std::string_view(reinterpret_cast<const char*>(data), size), info);
    return 0;
}
