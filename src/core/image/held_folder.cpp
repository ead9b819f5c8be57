/*
 * Closes the descriptor on destruction unless it is negative, so each HeldFolder owns its
 * descriptor.
 */
#include "core/image/held_folder.h"

#include <unistd.h>

#include <utility>

namespace marquetta {

HeldFolder::HeldFolder(int descriptor, std::string path)
    : descriptor_(descriptor), path_(std::move(path)) {}

HeldFolder::~HeldFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace marquetta
