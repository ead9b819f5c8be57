/*
 * Builds the "Results:" row of the batch settings: the caption and both choices on the first row,
 * the folder field and its choose button on the second. Once the grid takes them, both radio
 * buttons share this widget as parent, so checking one unchecks the other. The field and button
 * follow the "in this folder:" button's toggled signal, and OutputFolder reads the field only
 * while that choice holds.
 */
#include "gui/batch/results_folder_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace marquetta {

ResultsFolderBox::ResultsFolderBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ResultsFolderBox"));
    Caption = new QLabel(tr("Results:"));
    Caption->setObjectName(QStringLiteral("ResultsCaption"));
    Beside = new QRadioButton(tr("beside the sources"));
    Beside->setObjectName(QStringLiteral("ResultsBeside"));
    Beside->setChecked(true);
    InThisFolder = new QRadioButton(tr("in this folder:"));
    InThisFolder->setObjectName(QStringLiteral("ResultsInFolder"));
    Folder = new QLineEdit;
    Folder->setObjectName(QStringLiteral("ResultsFolder"));
    Choose = new QPushButton(tr("Choose ..."));
    Choose->setObjectName(QStringLiteral("ResultsChoose"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Caption, 0, 0);
    grid->addWidget(Beside, 0, 1);
    grid->addWidget(InThisFolder, 0, 2, 1, 2);
    grid->addWidget(Folder, 1, 1, 1, 2);
    grid->addWidget(Choose, 1, 3);
    grid->setColumnStretch(2, 1);

    const auto enableFolder = [this](bool inFolder) {
        Folder->setEnabled(inFolder);
        Choose->setEnabled(inFolder);
    };
    connect(InThisFolder, &QRadioButton::toggled, this, enableFolder);
    // toggled fires only on a change, and "beside the sources" starts checked, so the disabled
    // starting state has to be set by hand here.
    enableFolder(false);
}

QString ResultsFolderBox::OutputFolder() const {
    return InFolder() ? Folder->text() : QString();
}

bool ResultsFolderBox::InFolder() const {
    return InThisFolder->isChecked();
}

}  // namespace marquetta
