#pragma once

#include "cli/command_line.h"

namespace marquetta {

// Writes one PDF with a page per JPEG and reports the writer's result code as
// its message. Returns the exit status: 0 written, 1 not.
int RunPdfCommand(const PdfCommand& command);

}  // namespace marquetta
