#pragma once

#include <mutex>

namespace marquetta {

// Prepares exiv2 once per process before any use: its XMP toolkit starts
// with a lock, so that batch threads may read and write XMP at the same time;
// our record's namespace is registered under its prefix; and its log is
// silenced, because a block it cannot read is left out of the result rather
// than reported on the terminal.
void PrepareExiv2();

// exiv2 registers every namespace of a packet with its toolkit again on each
// XMP encode, deleting it first, so a thread decoding or encoding at that
// moment finds the namespace gone and fails. Every XMP decode and encode of
// ours holds this lock.
[[nodiscard]] std::unique_lock<std::mutex> LockXmpCoding();

}  // namespace marquetta
