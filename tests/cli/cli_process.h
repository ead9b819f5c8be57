/*
 * Helpers for the command-line tests. They run the built marquetta-batch in a child process and
 * collect its status and output, and they make pictures from a seed. They also repeat the window's
 * batch step in the test's own process: startStyle and stampInProcess make a reference folder that
 * compareFolders checks, byte for byte, against the program's folder.
 */
#pragma once

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QtTest>
#include <functional>
#include <optional>

#include "core/batch/save_batch_result.h"
#include "core/errors.h"
#include "core/gdip/gdip_types.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "core/watermark/render_watermark.h"
#include "testutils.h"

namespace clitest {

inline QString program() {
    // MARQUETTA_BINARY_DIR is a string literal from the build, and adjacent literals join into one
    // path.
    return QStringLiteral(MARQUETTA_BINARY_DIR "/src/marquetta-batch");
}

struct Finished {
    int Status = -1;
    QString Out;
    QString Err;
};

// `childSetup`, when given, runs in the child before the program starts
// (a resource limit, say).
inline Finished run(const QStringList& arguments, const std::function<void()>& childSetup = {}) {
    QProcess process;
    if (childSetup) process.setChildProcessModifier(childSetup);
    process.start(program(), arguments);
    Finished finished;
    // A run that takes longer than 240 seconds or does not exit normally is killed. Status stays
    // -1 and Err carries the reason, so a check of Status == 0 fails and prints that reason.
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // Waits once more so that the killed child has ended before the QProcess goes out of
        // scope.
        process.waitForFinished();
        finished.Err = QStringLiteral("the program did not end normally");
        return finished;
    }
    finished.Status = process.exitCode();
    // Both channels are read only after the end and decoded with the local 8-bit encoding.
    finished.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

// A photo-like picture: smooth gradients with fine detail, so that every
// difference of a pixel shows up in the encoded bytes.
inline QImage photo(int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_RGB32);
    // The seed sets the generator's start, so one seed always gives the same picture and different
    // seeds give different grain.
    quint32 noise = static_cast<quint32>(seed) * 2654435761u + 1u;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            // Takes bits from 16 upward, reduced modulo 24, so grain lies in 0..23.
            const int grain = static_cast<int>((noise >> 16) % 24);
            // The seed also shifts red: at x = 0 with grain 0, seed 1 gives red 40 and seed 2
            // gives red 80.
            row[x] = qRgb((x * 255 / width + grain + seed * 40) % 256,
                          (y * 255 / height + grain) % 256, (x + y + grain) % 256);
        }
    }
    return picture;
}

// The window's start style, with the test font named explicitly.
inline marquetta::WatermarkStyle startStyle() {
    marquetta::WatermarkStyle style;
    style.WatermarkText = QStringLiteral("www.example.com");
    style.FontName = QStringLiteral("DejaVu Sans");
    style.FontSize = 68;
    style.BorderSize = 2;
    style.BorderColor = marquetta::MakeArgb(255, 50, 51, 142);
    style.InnerColor = marquetta::MakeArgb(255, 170, 196, 227);
    style.BackgroundColor = marquetta::MakeArgb(255, 255, 255, 255);
    style.RenderQuality = marquetta::CompositingQualityHighQuality;
    style.RenderSmoothing = marquetta::SmoothingModeAntiAlias;
    return style;
}

// The window's batch step, in this process: load, render, write.
inline void stampInProcess(const QString& source, const marquetta::WatermarkStyle& style,
                           const marquetta::RenderSettings& settings, int format, bool backup) {
    const QImage picture = *marquetta::LoadPicture(source);
    QImage view;
    const std::optional<marquetta::Failure> failure =
        marquetta::RenderWatermark(picture, view, style, settings);
    // QVERIFY2 fails the current test and returns from this helper, so the caller's next line
    // still runs.
    QVERIFY2(!failure, qPrintable(failure ? failure->Text() : QString()));
    const marquetta::BatchSaveOutcome outcome =
        marquetta::SaveBatchResult(view, source, marquetta::BatchOptions{format, backup});
    QVERIFY2(!outcome.Problem, qPrintable(outcome.Problem ? outcome.Problem->Text() : QString()));
}

inline QStringList filesIn(const QString& folder) {
    // Hidden is included so that dot-named temporary files also take part in the comparison. Name
    // order lets the lists compare as they are.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Both folders hold the same file names with the same bytes.
inline void compareFolders(const QString& actual, const QString& expected) {
    // The name lists are compared first, so an extra or missing file fails here before any bytes
    // are read.
    QCOMPARE(filesIn(actual), filesIn(expected));
    for (const QString& name : filesIn(expected)) {
        const QByteArray bytes = testutils::readAll(QDir(actual).filePath(name));
        QVERIFY2(bytes == testutils::readAll(QDir(expected).filePath(name)),
                 qPrintable(QStringLiteral("%1 differs").arg(name)));
    }
}

}  // namespace clitest
