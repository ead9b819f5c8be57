// The main window's start and close with a large settings file: the time from
// constructing the window (its settings pass included) to the first canvas on
// the screen, and the time of the close that writes the settings back. The
// file holds the stored keys followed by LINES lines of other keys in the same
// section, a worst case for anything that walks the file per key. Wall time
// and the process's CPU time are both printed: on a busy machine the wall
// time mostly measures the other programs.
// usage: bench_window_start [LINES=1000000] [REPEAT=3]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "gui/app/frm_main.h"

using namespace marquetta;

namespace {

class SilentDialogs : public Dialogs {
  public:
    int messages = 0;

    QStringList OpenFiles(QWidget*, const FileDialogRequest&) override { return {}; }
    std::optional<SaveChoice> SaveFile(QWidget*, const FileDialogRequest&) override { return {}; }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    void Message(QWidget*, MessageKind, const QString&, const QString&) override { ++messages; }
    bool Confirm(QWidget*, MessageKind, const QString&) override {
        ++messages;
        return true;
    }
    std::optional<QColor> ChooseColour(QWidget*, const QString&, const QColor&, bool) override {
        return std::nullopt;
    }
};

QByteArray SettingsWithLines(int lines) {
    QByteArray bytes(
        "[Options]\nUDBorderAlpha=200\nUDBorderRed=10\nUDBorderGreen=20\nUDBorderBlue=30\n"
        "UDInnerAlpha=180\nUDInnerRed=40\nUDInnerGreen=50\nUDInnerBlue=60\n"
        "EdtString=Benchmark\nUDFontSize=48\nUDBorderSize=3\nSpinEdit6=15\nSpinEdit2=250\n"
        "SpinEdit3=250\nSpinEdit4=250\nCheckBox1=0\nSpinEdit1=4\nSpinEdit5=6\nCheckBox2=0\n"
        "CheckBox3=0\n");
    bytes.reserve(bytes.size() + qsizetype(lines) * 32);
    for (int i = 0; i < lines; ++i) {
        bytes += "Note" + QByteArray::number(i) + "=kept by another program\n";
    }
    return bytes;
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int repeat = argc > 2 ? std::atoi(argv[2]) : 3;

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("marquetta.ini"));
    const QByteArray content = SettingsWithLines(lines);
    std::vector<double> starts;
    std::vector<double> closes;
    std::vector<double> startCpu;
    std::vector<double> closeCpu;
    auto dialogs = std::make_shared<SilentDialogs>();
    for (int run = 0; run < repeat; ++run) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
            return 1;
        }
        file.close();

        QElapsedTimer timer;
        timer.start();
        double cpu = CpuSeconds();
        TFrmMain window(FrmMainEnvironment{dialogs, fileName, std::make_shared<SeededRandom>(1)});
        window.show();
        QApplication::processEvents();
        starts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        startCpu.push_back(CpuSeconds() - cpu);

        timer.restart();
        cpu = CpuSeconds();
        window.close();
        closes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        closeCpu.push_back(CpuSeconds() - cpu);
    }
    std::printf("settings file: %d extra lines, %.1f MB; messages: %d\n", lines,
                static_cast<double>(content.size()) / 1e6, dialogs->messages);
    std::printf("window start to first canvas: median %.3f s wall, %.3f s CPU over %d runs\n",
                Median(starts), Median(startCpu), repeat);
    std::printf("close (settings written):     median %.3f s wall, %.3f s CPU over %d runs\n",
                Median(closes), Median(closeCpu), repeat);
    return 0;
}
