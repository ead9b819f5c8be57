/*
 * Implements the dialog interface with the toolkit's own file, folder, message and colour dialogs,
 * and turns the program's "|"-separated filter notation into the toolkit's name filters. Open and
 * save dialogs share Prepare, which sets the title, folder, converted filters, 1-based filter
 * choice and starting name. The save dialog maps the chosen filter back to its position by
 * searching the same converted list. Message and Confirm share SetKind for their icon and
 * translated title. Every dialog is modal and lives on the stack, so nothing outlives the call.
 */
#include "gui/app/dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace marquetta {

// Example: "PNG (*.png)|*.png;*.PNG" splits into a description and patterns; the patterns become
// "*.png *.PNG" and the description is cut back to "PNG", giving "PNG (*.png *.PNG)". An empty
// filter splits into one part and so gives an empty list.
QStringList ToQtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Parts are read two at a time; a last description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // Only a description ending in a parenthesised part loses it, from the last "(" on;
        // "Images" is kept whole and gets the patterns appended.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('('))) {
            description.truncate(description.lastIndexOf(QLatin1Char('(')));
            description = description.trimmed();
        }
        result << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

namespace {

void Prepare(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setWindowTitle(request.Title);
    dialog.setDirectory(request.InitialDir);
    const QStringList filters = ToQtNameFilters(request.Filter);
    dialog.setNameFilters(filters);
    // An index outside 1..count is ignored, leaving the dialog's own first filter selected.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
}

}  // namespace

QStringList QtDialogs::OpenFiles(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    Prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.MultiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

std::optional<SaveChoice> QtDialogs::SaveFile(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    Prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Saving replaces an existing file without a question, as users of the
    // program expect from saving the same result again and again.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // An accepted dialog with no file selected counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QStringList filters = ToQtNameFilters(request.Filter);
    // The selected filter is found again in a freshly converted list. Choosing the second filter
    // gives index 1 and so FilterIndex 2. A filter that cannot be found gives -1, which falls back
    // to 1.
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return SaveChoice{dialog.selectedFiles().first(), index >= 0 ? index + 1 : 1};
}

QString QtDialogs::ChooseFolder(QWidget* parent, const QString& title, const QString& initialDir) {
    return QFileDialog::getExistingDirectory(parent, title, initialDir);
}

namespace {

void SetKind(QMessageBox& box, MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            box.setIcon(QMessageBox::Information);
            box.setWindowTitle(QCoreApplication::translate("marquetta::QtDialogs", "Information"));
            break;
        case MessageKind::Warning:
            box.setIcon(QMessageBox::Warning);
            box.setWindowTitle(QCoreApplication::translate("marquetta::QtDialogs", "Warning"));
            break;
        case MessageKind::Error:
            box.setIcon(QMessageBox::Critical);
            box.setWindowTitle(QCoreApplication::translate("marquetta::QtDialogs", "Error"));
            break;
    }
}

}  // namespace

void QtDialogs::Message(QWidget* parent, MessageKind kind, const QString& text,
                        const QString& detail) {
    QMessageBox box(parent);
    SetKind(box, kind);
    box.setText(text);
    box.setDetailedText(detail);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtDialogs::Confirm(QWidget* parent, MessageKind kind, const QString& text) {
    QMessageBox box(parent);
    SetKind(box, kind);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    // Only OK answers true; Esc is routed to Cancel, and closing the box does not return OK.
    return box.exec() == QMessageBox::Ok;
}

std::optional<QColor> QtDialogs::ChooseColour(QWidget* parent, const QString& title,
                                              const QColor& initial, bool withAlpha) {
    QColorDialog::ColorDialogOptions options;
    if (withAlpha) options |= QColorDialog::ShowAlphaChannel;
    const QColor chosen = QColorDialog::getColor(initial, parent, title, options);
    // The colour dialog returns an invalid colour when it is cancelled.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

}  // namespace marquetta
