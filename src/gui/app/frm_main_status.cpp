#include <QDir>
#include <QStatusBar>

#include "core/batch/folder_scan.h"
#include "gui/app/frm_main.h"

namespace marquetta {

namespace {

// Long enough to read a file name, short enough not to linger.
constexpr int kNoteMilliseconds = 5000;

}  // namespace

// A line under the controls for notes that need no answer.
void TFrmMain::InstallStatusLine() {
    auto* line = new QStatusBar;
    line->setObjectName(QStringLiteral("StatusBar1"));
    line->setSizeGripEnabled(false);
    setStatusBar(line);
}

void TFrmMain::ShowNote(const QString& text) {
    statusBar()->showMessage(text, kNoteMilliseconds);
}

void TFrmMain::ShowSavedNote(const QString& fileName) {
    ShowNote(tr("Saved %1 (%2)")
                 .arg(QDir::toNativeSeparators(fileName),
                      FormatFileSize(static_cast<double>(QueryFileSize(fileName)))));
}

}  // namespace marquetta
