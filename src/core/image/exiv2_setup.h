#pragma once

namespace marquetta {

// Prepares exiv2 once per process before any use: its XMP toolkit starts
// with a lock, so that batch threads may read and write XMP at the same time;
// our record's namespace is registered under its prefix; and its log is
// silenced, because a block it cannot read is left out of the result rather
// than reported on the terminal.
void PrepareExiv2();

}  // namespace marquetta
