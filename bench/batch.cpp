// The window's batch run as a user gets it: the real main window offscreen,
// the list filled through "Add folder ...", every row selected, the run
// started from its button, JPEG quality 100 with "Make backup" so the sources
// survive. Prints the median seconds per file (preview, load, render, write,
// title and pending events included) beside libjpeg-turbo's
// `djpeg | cjpeg -quality 100` on the same files in the same run, once per file
// and over the whole folder with the peers' limit-jpeg.sh. The pipe decodes and
// encodes at the same time on two cores; the window works one step after the
// other on one, so the serial djpeg-then-cjpeg figure is printed as well. Last,
// the median time of each of the run's steps.
// usage: bench_batch [CORPUS=/tmp/bench-corpus] [REPEAT=2]
// The corpus comes from /work/shared/bench/make-corpus.sh (needs
// mate-backgrounds and imagemagick).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "core/batch/save_batch_result.h"
#include "core/image/picture_decoders.h"
#include "core/watermark/render_watermark.h"
#include "gui/app/frm_main.h"
#include "gui/app/spin_edit.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"

using namespace marquetta;

namespace {

const QString kPeers = QStringLiteral("/work/shared/bench");

// Answers the folder chooser with the folder to list and notes any message.
class BenchDialogs : public Dialogs {
  public:
    QString folder;
    QStringList messages;

    QStringList OpenFiles(QWidget*, const FileDialogRequest&) override { return {}; }
    std::optional<SaveChoice> SaveFile(QWidget*, const FileDialogRequest&) override { return {}; }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return folder; }
    void Message(QWidget*, MessageKind, const QString& text, const QString& detail) override {
        messages << text + QLatin1Char(' ') + detail;
    }
    bool Confirm(QWidget*, MessageKind, const QString& text) override {
        messages << text;
        return true;
    }
    std::optional<QColor> ChooseColour(QWidget*, const QString&, const QColor&, bool) override {
        return std::nullopt;
    }
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A fresh copy of the corpus folder, already in the page cache.
QStringList FreshCopy(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QStringList copies;
    for (const QString& name :
         QDir(from).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
        QFile copy(QDir(to).filePath(name));
        if (copy.open(QIODevice::ReadOnly)) copy.readAll();
        copies << copy.fileName();
    }
    return copies;
}

bool Shell(const QString& script, const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("sh"),
                  QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Seconds of each file of one run of the window's batch.
std::vector<double> WindowRun(TFrmMain& window, BenchDialogs& dialogs, const QString& folder) {
    auto* page = window.findChild<PicturesPage*>();
    window.findChild<QAction*>(QStringLiteral("Clearlist1"))->trigger();
    dialogs.folder = folder;
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    page->ListView1->selectAll();

    std::vector<double> seconds;
    QElapsedTimer clock;
    qint64 last = 0;
    const auto connection =
        QObject::connect(&window, &QWidget::windowTitleChanged, [&](const QString&) {
            const qint64 now = clock.nsecsElapsed();
            seconds.push_back(static_cast<double>(now - last) / 1e9);
            last = now;
        });
    clock.start();
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();
    QObject::disconnect(connection);
    return seconds;
}

struct StepTimes {
    std::vector<double> preview, load, render, write, events;
};

// The run's steps one by one over the listed rows, to show where the time
// goes: the preview, then the core's per-file step cut into its decode, its
// render (with the window's style) and its write.
void TimeSteps(TFrmMain& window, StepTimes& times) {
    auto* page = window.findChild<PicturesPage*>();
    const TForm1& options = *page->BatchSettings();
    const auto timed = [](std::vector<double>& into, const auto& step) {
        QElapsedTimer clock;
        clock.start();
        step();
        into.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    };
    for (int index = 0; index < page->ListView1->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = page->ListView1->topLevelItem(index);
        const QString file = PicturesPage::FullPath(row);
        timed(times.preview, [&] { page->ShowPreview(row); });
        DecodedPicture decoded;
        timed(times.load, [&] {
            Result<DecodedPicture> loaded = LoadDecodedPicture(file);
            if (!loaded) {
                std::fprintf(stderr, "%s\n", qPrintable(loaded.Problem().Text()));
                std::exit(1);
            }
            decoded = std::move(*loaded);
        });
        timed(times.render, [&] {
            window.CaptureStyle();
            const TFrmMain::Drawing drawing = window.ReadDrawing();
            if (const std::optional<Failure> failure =
                    DrawWatermark(decoded.Pixels, window.Style(), drawing.Settings)) {
                std::fprintf(stderr, "%s\n", qPrintable(failure->Text()));
            }
        });
        timed(times.write, [&] {
            SaveBatchResult(decoded.Pixels, file,
                            BatchOptions{options.FormatIndex(), options.MakeBackup()});
        });
        timed(times.events, [] { QCoreApplication::processEvents(); });
    }
}

// Seconds of each file through `djpeg | cjpeg -quality 100`, the command of limit-jpeg.sh.
std::vector<double> PipeRun(const QStringList& files, const QString& out) {
    QDir().mkpath(out);
    std::vector<double> seconds;
    for (const QString& file : files) {
        QElapsedTimer clock;
        clock.start();
        Shell(QStringLiteral("djpeg \"$1\" | cjpeg -quality 100 -sample 2x2 > \"$2\""),
              {file, QDir(out).filePath(QFileInfo(file).fileName())});
        seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    return seconds;
}

// Seconds of each file through djpeg and then cjpeg, one after the other: what
// one core does, as the window's run does, with no overlap of decode and encode.
std::vector<double> SerialRun(const QStringList& files, const QString& out) {
    QDir().mkpath(out);
    const QString pixels = QDir(out).filePath(QStringLiteral("pixels.ppm"));
    std::vector<double> seconds;
    for (const QString& file : files) {
        QElapsedTimer clock;
        clock.start();
        Shell(QStringLiteral("djpeg \"$1\" > \"$2\""), {file, pixels});
        const qint64 decode = clock.nsecsElapsed();
        Shell(QStringLiteral("cjpeg -quality 100 -sample 2x2 \"$1\" > /dev/null"), {pixels});
        const qint64 encode = clock.nsecsElapsed() - decode;
        seconds.push_back(static_cast<double>(decode + encode) / 1e9);
    }
    return seconds;
}

// Seconds per file of limit-jpeg.sh over the whole folder, one file at a time.
double LimitScriptPerFile(const QString& folder, const QString& out, qsizetype files) {
    QElapsedTimer clock;
    clock.start();
    Shell(QStringLiteral("bash \"$1/limit-jpeg.sh\" \"$2\" \"$3\" 2x2 1"), {kPeers, folder, out});
    return static_cast<double>(clock.nsecsElapsed()) / 1e9 / static_cast<double>(files);
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString corpus = args.size() > 1 ? args[1] : QStringLiteral("/tmp/bench-corpus");
    const int repeat = args.size() > 2 ? std::max(1, args[2].toInt()) : 2;
    if (!QDir(corpus + QStringLiteral("/12mp")).exists()) {
        std::fprintf(stderr, "no corpus in %s: run %s/make-corpus.sh first\n", qPrintable(corpus),
                     qPrintable(kPeers));
        return 1;
    }

    QTemporaryDir work;
    auto dialogs = std::make_shared<BenchDialogs>();
    TFrmMain window(FrmMainEnvironment{dialogs, work.filePath(QStringLiteral("marquetta.ini")),
                                       std::make_shared<SeededRandom>(1)});
    window.show();
    QApplication::processEvents();
    window.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);

    // The peers' style: DejaVu Sans 68 px, outline 2 px (50,51,142), fill (170,196,227) at 0.8.
    auto* fonts = window.findChild<QComboBox*>(QStringLiteral("CBXFontNames"));
    fonts->setCurrentIndex(fonts->findText(QStringLiteral("DejaVu Sans")));
    window.findChild<QLineEdit*>(QStringLiteral("EdtString"))
        ->setText(QStringLiteral("(c) example.com 2026"));
    const auto spin = [&window](const char* name, int value) {
        window.findChild<TSpinEdit*>(QLatin1String(name))->SetValue(value);
    };
    spin("UDFontSize", 68);
    spin("UDBorderSize", 2);
    spin("UDBorderAlpha", 255);
    spin("UDBorderRed", 50);
    spin("UDBorderGreen", 51);
    spin("UDBorderBlue", 142);
    spin("UDInnerAlpha", 204);
    spin("UDInnerRed", 170);
    spin("UDInnerGreen", 196);
    spin("UDInnerBlue", 227);
    TForm1* settings = window.findChild<PicturesPage*>()->BatchSettings();
    settings->ComboBox1->setCurrentIndex(0);
    settings->CheckBox2->setChecked(true);

    std::printf("%-6s %5s %9s %12s %6s %15s %6s %14s\n", "size", "files", "window", "djpeg|cjpeg",
                "ratio", "djpeg;cjpeg", "ratio", "limit-jpeg.sh");
    std::printf("%-6s %5s %9s %12s %6s %15s %6s %14s\n", "", "", "s/file", "s/file", "",
                "serial s/file", "", "s/file");
    for (const char* size : {"12mp", "2mp"}) {
        const QString in = work.filePath(QStringLiteral("in"));
        const QString out = work.filePath(QStringLiteral("out"));
        std::vector<double> ours, pipe, serial;
        StepTimes steps;
        double script = 0;
        qsizetype files = 0;
        for (int round = 0; round < repeat; ++round) {
            // The peers first, while the folder holds only the sources; the
            // window's run then writes its results beside them.
            const QStringList copies =
                FreshCopy(corpus + QLatin1Char('/') + QLatin1String(size), in);
            files = copies.size();
            for (double s : PipeRun(copies, out)) pipe.push_back(s);
            QDir(out).removeRecursively();
            for (double s : SerialRun(copies, out)) serial.push_back(s);
            QDir(out).removeRecursively();
            script += LimitScriptPerFile(in, out, files) / repeat;
            QDir(out).removeRecursively();
            for (double s : WindowRun(window, *dialogs, in)) ours.push_back(s);
            TimeSteps(window, steps);
        }
        const double window_s = Median(ours);
        const double pipe_s = Median(pipe);
        const double serial_s = Median(serial);
        std::printf("%-6s %5lld %9.3f %12.3f %5.2fx %15.3f %5.2fx %14.3f\n", size,
                    static_cast<long long>(files), window_s, pipe_s, window_s / pipe_s, serial_s,
                    window_s / serial_s, script);
        std::printf(
            "       steps, median ms: preview %.1f, load %.1f, render %.1f, write %.1f, "
            "events %.1f\n",
            Median(steps.preview), Median(steps.load), Median(steps.render), Median(steps.write),
            Median(steps.events));
        std::fflush(stdout);
    }
    for (const QString& message : dialogs->messages)
        std::fprintf(stderr, "message: %s\n", qPrintable(message));
    return 0;
}
