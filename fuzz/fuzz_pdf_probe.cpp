// The PDF writer's JPEG header probe on any bytes, checked against the PDF the
// writer then makes of the same file: an accepted picture gives a complete
// PDF whose page and image carry the probed size and colour model, whose image
// stream is the file's bytes unchanged, and whose cross-reference offsets
// point at their objects; a rejected one gives result 0 and no file.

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

// The objects are found through the cross-reference section, so that text in
// the embedded picture's bytes cannot pass for the writer's own.
void checkPdf(std::string_view pdf, std::string_view picture, int width, int height, bool cmyk) {
    using namespace std::literals;
    require(pdf.substr(0, 9) == "%PDF-1.2\n"sv);
    require(pdf.size() >= 5 && pdf.substr(pdf.size() - 5) == "%%EOF"sv);

    const auto startxref = pdf.rfind("startxref\n");
    require(startxref != std::string_view::npos);
    const auto xref = static_cast<std::size_t>(std::stoll(std::string(pdf.substr(startxref + 10))));
    require(pdf.substr(xref, 13) == "xref\n0 6\n0000"sv);
    std::size_t offsets[6] = {};
    for (int object = 1; object <= 5; ++object) {
        const auto entry = xref + 9 + 20 * static_cast<std::size_t>(object);
        offsets[object] = static_cast<std::size_t>(std::stoll(std::string(pdf.substr(entry, 10))));
        const std::string head = std::to_string(object) + " 0 obj\n";
        require(pdf.substr(offsets[object], head.size()) == head);
    }

    const std::string_view page = pdf.substr(offsets[3], offsets[4] - offsets[3]);
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    require(page.find("/MediaBox [ 0 0 " + size + " ]\n") != std::string_view::npos);

    const auto streamAt = pdf.find("stream\n", offsets[4]);
    require(streamAt != std::string_view::npos);
    const std::string_view image = pdf.substr(offsets[4], streamAt - offsets[4]);
    require(image.find("/Width " + std::to_string(width) + "\n") != std::string_view::npos);
    require(image.find("/Height " + std::to_string(height) + "\n") != std::string_view::npos);
    require((image.find("/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n") !=
             std::string_view::npos) == cmyk);
    require((image.find("/ColorSpace /DeviceRGB\n") != std::string_view::npos) == !cmyk);
    const std::string length = "/Length " + std::to_string(picture.size()) + " >>\n";
    require(image.size() >= length.size() && image.substr(image.size() - length.size()) == length);

    const auto bytes = streamAt + 7;
    require(pdf.substr(bytes, picture.size()) == picture);
    require(pdf.substr(bytes + picture.size(), 17) == "endstream\nendobj\n"sv);
    require(bytes + picture.size() + 17 == offsets[5]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::InputFile input;
    const std::string& jpeg = input.fill(data, size);
    const std::string pdf = fuzzing::scratchFolder() + "/out.pdf";
    ::unlink(pdf.c_str());

    int width = -1;
    int height = -1;
    bool cmyk = false;
    const bool accepted = marquetta::ProbeJpegHeader(jpeg, width, height, cmyk);
    const int result = marquetta::JpegFilesToPdf({jpeg}, pdf);
    struct stat st {};
    if (!accepted) {
        require(result == 0);
        require(::stat(pdf.c_str(), &st) == -1);
        return 0;
    }
    require(width >= 0 && width <= 65535 && height >= 0 && height <= 65535);
    require(result == marquetta::kPdfWritten);
    checkPdf(readWhole(pdf), std::string_view(reinterpret_cast<const char*>(data), size), width,
             height, cmyk);
    return 0;
}
