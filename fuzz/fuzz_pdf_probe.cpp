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

// The decimal number that follows `prefix` at the first place it occurs.
long long numberAfter(std::string_view pdf, std::string_view prefix) {
    const auto at = pdf.find(prefix);
    require(at != std::string_view::npos);
    return std::stoll(std::string(pdf.substr(at + prefix.size(), 20)));
}

void checkPdf(std::string_view pdf, std::string_view picture, int width, int height, bool cmyk) {
    using namespace std::literals;
    require(pdf.substr(0, 9) == "%PDF-1.2\n"sv);
    require(pdf.size() >= 5 && pdf.substr(pdf.size() - 5) == "%%EOF"sv);
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    require(pdf.find("/MediaBox [ 0 0 " + size + " ]\n") != std::string_view::npos);
    require(numberAfter(pdf, "/Width ") == width);
    require(numberAfter(pdf, "/Height ") == height);
    require((pdf.find("/ColorSpace /DeviceCMYK\n/Decode[1 0 1 0 1 0 1 0]\n") !=
             std::string_view::npos) == cmyk);
    require((pdf.find("/ColorSpace /DeviceRGB\n") != std::string_view::npos) == !cmyk);

    const std::string streamHead = "/Length " + std::to_string(picture.size()) + " >>\nstream\n";
    const auto stream = pdf.find(streamHead);
    require(stream != std::string_view::npos);
    const auto bytes = stream + streamHead.size();
    require(pdf.substr(bytes, picture.size()) == picture);
    require(pdf.substr(bytes + picture.size(), 10) == "endstream\n"sv);

    const auto startxref = pdf.rfind("startxref\n");
    require(startxref != std::string_view::npos);
    const auto xref = static_cast<std::size_t>(std::stoll(std::string(pdf.substr(startxref + 10))));
    require(pdf.substr(xref, 13) == "xref\n0 6\n0000"sv);
    for (int object = 1; object <= 5; ++object) {
        const auto entry = xref + 9 + 20 * static_cast<std::size_t>(object);
        const auto offset =
            static_cast<std::size_t>(std::stoll(std::string(pdf.substr(entry, 10))));
        const std::string head = std::to_string(object) + " 0 obj\n";
        require(pdf.substr(offset, head.size()) == head);
    }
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
