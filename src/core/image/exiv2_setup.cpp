/*
 * Prepares exiv2 once per process under std::call_once and hands out the lock that serialises XMP
 * coding. The toolkit's internal lock and this coding lock are separate mutexes.
 */
#include "core/image/exiv2_setup.h"

#include <exiv2/exiv2.hpp>
#include <mutex>

#include "core/image/stamp_record.h"

namespace marquetta {

namespace {

std::mutex xmpToolkitMutex;
std::mutex xmpCodingMutex;

// The callback exiv2's XMP toolkit calls with the mutex it was given at initialisation, to lock or
// unlock it.
void LockXmpToolkit(void* mutex, bool lock) {
    auto* m = static_cast<std::mutex*>(mutex);
    if (lock) {
        m->lock();
    } else {
        m->unlock();
    }
}

}  // namespace

void PrepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(LockXmpToolkit, &xmpToolkitMutex);
        Exiv2::XmpProperties::registerNs(kStampRecordNamespace, kStampRecordPrefix);
    });
}

std::unique_lock<std::mutex> LockXmpCoding() {
    return std::unique_lock<std::mutex>(xmpCodingMutex);
}

}  // namespace marquetta
