/*
 * Checks that the exiv2 door functions give the same bytes when called from six threads at once as
 * they gave when called alone. CallNamed turns a case name and an index n into a closure over a
 * packet or EXIF block that is built up front, so the threads run only the door call. The test
 * builds every closure and records its lone answer on the main thread first. It then starts the
 * threads, holds them at a spin barrier, and has each replay all closures forty times from its own
 * offset. Mismatches go into an atomic counter that is checked once after every thread has joined.
 */
#include <QtTest>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "core/image/exif_orientation.h"
#include "core/image/stamp_record.h"
#include "core/metadata/exiv2_door.h"
#include "metadata_fixtures.h"

using namespace marquetta;

namespace {

// One door call and the answer it gave on one thread; each thread must get
// that answer again while the other threads are inside the door too.
using Call = std::function<QByteArray()>;

// Stamp record written into packets by the stamp cases: version "1.2" and a style hash of 64 'c'
// characters.
const StampRecord kRecord{QStringLiteral("1.2"), QString(64, QLatin1Char('c'))};

// Joins the texts with '|' into UTF-8. An empty vector gives an empty array, which the lone-answer
// check rejects, so a door that finds nothing fails the test rather than matching an equally empty
// answer.
QByteArray Joined(const std::vector<QString>& texts) {
    return texts.empty() ? QByteArray()
                         : QStringList(texts.begin(), texts.end()).join('|').toUtf8();
}

// A packet in a namespace of its own, so that each encode registers one more
// namespace with exiv2's toolkit while other threads decode.
QByteArray PacketWithNamespace(int n) {
    // Each n gives its own namespace URI under the prefix own, for example n = 3 ends the URI in
    // "thread3/". Every packet also carries tiff:Orientation="6" and one own:Note property.
    return QByteArray(
               "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
               "<rdf:Description rdf:about=\"\" xmlns:own=\"urn:marquetta:test:thread") +
           QByteArray::number(n) +
           QByteArray(
               "/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" own:Note=\"n\" "
               "tiff:Orientation=\"6\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
}

// The packet is built here, outside the closure, and captured by value. Running the closure then
// repeats only the door call. An unknown name returns an empty function, which the test catches
// before calling it.
Call CallNamed(const QString& name, int n) {
    using namespace metadatafixtures;
    if (name == QLatin1String("xmp corrections")) {
        // Even n use the shared fixture packet and odd n use a namespace of their own. With six
        // threads, indices 1, 3 and 5 bring in new namespaces.
        const QByteArray packet = n % 2 == 0 ? XmpPacket(6) : PacketWithNamespace(n);
        // value_or("none") turns a failed call into the marker that the lone-answer check rejects.
        return [packet] { return XmpForUprightResult(packet, QSize(30, 20)).value_or("none"); };
    }
    if (name == QLatin1String("stamp record written")) {
        // 1 + n % 8 runs from 1 to 6 for the six indices, so each thread index stamps a different
        // packet.
        const QByteArray packet = XmpPacket(1 + n % 8);
        return [packet] {
            const Result<QByteArray> stamped = XmpWithStampRecord(packet, kRecord);
            return stamped ? *stamped : QByteArray("none");
        };
    }
    if (name == QLatin1String("stamp record read")) {
        // The stamping is done once, at build time, on the packet with its own namespace. The
        // closure therefore only decodes a packet whose namespace another thread may be
        // registering.
        const QByteArray packet = *XmpWithStampRecord(PacketWithNamespace(n), kRecord);
        return [packet] {
            const auto record = ReadStampRecord(packet);
            // A good answer is the version followed by the hash, for example "1.2" and then 64
            // 'c's.
            return record ? (record->Version + record->StyleHash).toUtf8() : QByteArray("none");
        };
    }
    if (name == QLatin1String("xmp texts")) {
        const QByteArray packet = XmpPacket(n % 8 + 1);
        return [packet] {
            return Joined(XmpTexts(packet, {"Xmp.tiff.Orientation", "Xmp.dc.title"})
                              .value_or(std::vector<QString>()));
        };
    }
    if (name == QLatin1String("printed xmp value")) {
        const QByteArray packet = XmpPacket(n % 8 + 1);
        return [packet] {
            return XmpValue(packet, {"Xmp.dc.title", "Xmp.tiff.Orientation"}, 100).toUtf8();
        };
    }
    if (name == QLatin1String("exif corrections")) {
        const QByteArray exif = ExifBlock({1 + n % 8, true, QSize(300, 200)});
        return [exif] { return ExifForUprightResult(exif, QSize(30, 20)); };
    }
    if (name == QLatin1String("exif orientation")) {
        const QByteArray exif = ExifBlock({1 + n % 8, false, QSize()});
        return [exif] { return QByteArray::number(ExifOrientation(exif)); };
    }
    if (name == QLatin1String("printed exif value")) {
        // The block is the same for every n, so all six closures of this kind must give one
        // identical answer.
        const QByteArray exif = ExifBlock({0, false, QSize(300, 200)});
        return [exif] {
            return ExifValue(exif, {"Exif.Image.Make", "Exif.Photo.PixelXDimension"}, 100).toUtf8();
        };
    }
    return {};
}

}  // namespace

class TestExiv2DoorThreads : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs once, on the main thread, before any thread of any test row starts.
    void initTestCase() { PrepareExiv2(); }

    // The door takes its locks itself: calls from several threads at once
    // give each the answer it gives alone, and none fails because another
    // thread's encode re-registered a namespace under it.
    void callsFromSeveralThreadsGiveTheirLoneAnswers_data() {
        // Each row names call kinds, and each kind is built for all six indices. The row "exif
        // beside xmp" thus gives 5 × 6 = 30 closures.
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("xmp corrections") << QStringList{"xmp corrections"};
        QTest::newRow("stamp records written and read")
            << QStringList{"stamp record written", "stamp record read"};
        QTest::newRow("xmp encodes beside decodes")
            << QStringList{"stamp record written", "xmp texts", "printed xmp value"};
        QTest::newRow("exif beside xmp")
            << QStringList{"exif corrections", "exif orientation", "printed exif value",
                           "xmp corrections", "stamp record written"};
    }
    void callsFromSeveralThreadsGiveTheirLoneAnswers() {
        QFETCH(QStringList, calls);
        constexpr int kThreads = 6;
        constexpr int kRounds = 40;

        // Made and answered on this thread alone, before any other starts.
        std::vector<Call> work;
        // alone[i] is the answer of work[i]; both vectors grow together, so the indices stay
        // paired.
        std::vector<QByteArray> alone;
        for (int n = 0; n < kThreads; ++n) {
            for (const QString& name : calls) {
                work.push_back(CallNamed(name, n));
                QVERIFY2(work.back(), qPrintable(name));
                alone.push_back(work.back()());
                // An empty answer or "none" means the call failed even alone, and a matching
                // concurrent failure would prove nothing.
                QVERIFY2(!alone.back().isEmpty() && alone.back() != "none", qPrintable(name));
            }
        }

        // Worker threads only count mismatches. The count is checked once, after the join, on the
        // test thread.
        std::atomic<int> wrong{0};
        // Spin barrier: each thread raises ready and yields until all six have arrived, so the
        // calls overlap instead of running one thread after another.
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // work, alone, wrong and ready are shared by reference and only read, apart from the
            // two atomics; t is copied so each thread keeps its own offset.
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kThreads) std::this_thread::yield();
                for (int round = 0; round < kRounds; ++round) {
                    // Each thread starts at a different call, so that
                    // different kinds of call meet.
                    for (std::size_t i = 0; i < work.size(); ++i) {
                        // With 3 closures and t = 2, the order is 2, 0, 1.
                        const std::size_t at = (i + static_cast<std::size_t>(t)) % work.size();
                        if (work[at]() != alone[at]) ++wrong;
                    }
                }
            });
        }
        // The threads refer to locals of this function, so all must join before it reads wrong or
        // returns.
        for (std::thread& thread : threads) thread.join();
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestExiv2DoorThreads)
#include "test_exiv2_door_threads.moc"
