#pragma once

#include "core/settings/ini_file.h"

namespace marquetta {

// The batch settings dialog's choices as the settings file keeps them, in the
// "Options" section:
//
//   BatchFormat=0..4              "*.jpg", "*.jpeg", "*.bmp", "*.png", "*.pdf"
//   BatchRandomPlacement=0|1      "Random watermarmark placing"
//   BatchBackup=0|1               "Make backup"
//
// A missing key, or a format index the list does not hold, gives the dialog's
// start value ("*.jpg", both boxes unchecked).
struct BatchDialogChoices {
    int FormatIndex = 0;
    bool RandomPlacement = false;
    bool MakeBackup = false;
};

BatchDialogChoices ReadBatchDialogChoices(const IniContent& settings);
void WriteBatchDialogChoices(IniWrites& settings, const BatchDialogChoices& choices);

}  // namespace marquetta
