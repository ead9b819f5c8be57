/*
 * Checks at session start whether the application object is a GUI one, and keeps the answer as the
 * session's status.
 */
#include "core/gdip/gdip_startup.h"

#include <QGuiApplication>

namespace marquetta {

bool HasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

GdiplusSession::GdiplusSession() : status_(HasGuiApplication() ? Ok : GdiplusNotInitialized) {}

GdiplusSession::~GdiplusSession() = default;

}  // namespace marquetta
