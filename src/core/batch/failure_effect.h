#pragma once

namespace marquetta {

// What a file's failure does to the window's batch run. A failure to read or
// draw a picture, or a writer that throws, ends the run (the results before
// it stay); a writer that reports its failure in a message of its own lets
// the window show it and go on with the next file.
enum class FailureEffect { EndsRun, ShownAndRunGoesOn };

}  // namespace marquetta
