#pragma once

// A JPEG's quantised coefficients as libjpeg reads them, for tests that
// compare what two files hold block by block.

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <csetjmp>
#include <vector>

namespace testutils {

struct JpegCoefficients {
    struct Component {
        int H = 1;
        int V = 1;
        int WidthInBlocks = 0;
        int HeightInBlocks = 0;
        std::vector<JCOEF> Blocks;  // DCTSIZE2 values per block, rows of blocks

        const JCOEF* block(int bx, int by) const {
            return &Blocks[(static_cast<size_t>(by) * WidthInBlocks + bx) * DCTSIZE2];
        }
    };
    bool Read = false;
    bool Progressive = false;
    int McuColumns = 0;
    int McuRows = 0;
    std::vector<Component> Components;
};

// libjpeg's state for readCoefficients, kept outside the function that calls
// setjmp.
struct CoefficientReading {
    struct Err {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    } err{};
    jpeg_decompress_struct d{};

    CoefficientReading() {
        d.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = [](j_common_ptr cinfo) {
            std::longjmp(reinterpret_cast<Err*>(cinfo->err)->jump, 1);
        };
    }
    ~CoefficientReading() { jpeg_destroy_decompress(&d); }
};

inline bool readCoefficientsInto(CoefficientReading& job, const QByteArray& bytes,
                                 JpegCoefficients& out) {
    if (setjmp(job.err.jump)) return false;
    jpeg_create_decompress(&job.d);
    jpeg_mem_src(&job.d, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&job.d, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&job.d);
    out.Progressive = job.d.progressive_mode != 0;
    const int mcuWidth = DCTSIZE * job.d.max_h_samp_factor;
    const int mcuHeight = DCTSIZE * job.d.max_v_samp_factor;
    out.McuColumns = (static_cast<int>(job.d.image_width) + mcuWidth - 1) / mcuWidth;
    out.McuRows = (static_cast<int>(job.d.image_height) + mcuHeight - 1) / mcuHeight;
    for (int c = 0; c < job.d.num_components; ++c) {
        const jpeg_component_info& comp = job.d.comp_info[c];
        JpegCoefficients::Component component;
        component.H = comp.h_samp_factor;
        component.V = comp.v_samp_factor;
        component.WidthInBlocks = static_cast<int>(comp.width_in_blocks);
        component.HeightInBlocks = static_cast<int>(comp.height_in_blocks);
        for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row) {
            JBLOCKARRAY rows = (*job.d.mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(&job.d), arrays[c], row, 1, FALSE);
            for (JDIMENSION b = 0; b < comp.width_in_blocks; ++b) {
                component.Blocks.insert(component.Blocks.end(), rows[0][b], rows[0][b] + DCTSIZE2);
            }
        }
        out.Components.push_back(std::move(component));
    }
    jpeg_finish_decompress(&job.d);
    out.Read = true;
    return true;
}

// The coefficients of `bytes`; Read is false when libjpeg refuses them.
inline JpegCoefficients readCoefficients(const QByteArray& bytes) {
    JpegCoefficients out;
    CoefficientReading job;
    if (!readCoefficientsInto(job, bytes, out)) return JpegCoefficients();
    return out;
}

// Empty when the JPEGs `a` and `b` both read and hold the same coefficients
// in every component; else what differs.
inline QString differingCoefficients(const QByteArray& a, const QByteArray& b) {
    const JpegCoefficients first = readCoefficients(a);
    const JpegCoefficients second = readCoefficients(b);
    if (!first.Read || !second.Read) return QStringLiteral("a JPEG does not read");
    if (first.Components.size() != second.Components.size()) {
        return QStringLiteral("other components");
    }
    for (size_t c = 0; c < first.Components.size(); ++c) {
        if (first.Components[c].Blocks != second.Components[c].Blocks) {
            return QStringLiteral("component %1").arg(c);
        }
    }
    return QString();
}

// The MCUs (column, row) in which `a` and `b`, of the same frame, hold
// different coefficients in some component; blocks past the picture's edge
// that an MCU would hold count with it.
inline std::vector<QPoint> differingMcus(const JpegCoefficients& a, const JpegCoefficients& b) {
    std::vector<QPoint> mcus;
    for (int my = 0; my < a.McuRows; ++my) {
        for (int mx = 0; mx < a.McuColumns; ++mx) {
            bool differs = false;
            for (size_t c = 0; c < a.Components.size() && !differs; ++c) {
                const auto& ca = a.Components[c];
                const auto& cb = b.Components[c];
                const int h = a.Components.size() == 1 ? 1 : ca.H;
                const int v = a.Components.size() == 1 ? 1 : ca.V;
                for (int by = my * v; by < (my + 1) * v && by < ca.HeightInBlocks; ++by) {
                    for (int bx = mx * h; bx < (mx + 1) * h && bx < ca.WidthInBlocks; ++bx) {
                        differs =
                            differs || !std::equal(ca.block(bx, by), ca.block(bx, by) + DCTSIZE2,
                                                   cb.block(bx, by));
                    }
                }
            }
            if (differs) mcus.emplace_back(mx, my);
        }
    }
    return mcus;
}

}  // namespace testutils
