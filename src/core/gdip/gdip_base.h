#pragma once

#include "core/gdip/gdip_types.h"

namespace marquetta {

// Common root of the graphics wrappers. Each wrapper owns one drawing object
// (its handle, null when creation failed) and keeps the status of what it did:
// creation stores its status whatever it is, and afterwards only failures are
// stored, so the status reads as the most recent failure since creation. No
// wrapper operation throws.
class TGdiplusBase {
  public:
    TGdiplusBase() = default;
    TGdiplusBase(const TGdiplusBase&) = delete;
    TGdiplusBase& operator=(const TGdiplusBase&) = delete;
    virtual ~TGdiplusBase() = default;

  protected:
    // The status rule: a failure replaces the kept status, Ok does not.
    static Status Keep(Status& lastStatus, Status status) {
        if (status != Ok) lastStatus = status;
        return status;
    }
};

}  // namespace marquetta
