#pragma once

#include "core/gdip/gdip_types.h"

namespace marquetta {

// Stands for the start and the end of the graphics layer's use. Text needs the
// application object (Qt's font database lives in it), so starting checks that
// it exists; create the session right after the application object and let it
// end before the application object does.
// True when the application object is a GUI one: a plain core application
// has no font database, and asking it for fonts crashes.
bool HasGuiApplication();

class GdiplusSession {
  public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    Status StartupStatus() const { return status_; }

  private:
    Status status_;
};

}  // namespace marquetta
