#include "core/gdip/gdip_startup.h"

#include <QGuiApplication>

namespace marquetta {

GdiplusSession::GdiplusSession()
    : status_(QGuiApplication::instance() != nullptr ? Ok : GdiplusNotInitialized) {}

GdiplusSession::~GdiplusSession() = default;

}  // namespace marquetta
