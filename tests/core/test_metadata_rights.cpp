/*
 * Tests how the photographer's rights and the "Remove location" option reach each kind of stamped
 * result, and how they are checked and stored. CameraPhoto builds a JPEG whose EXIF, XMP and IPTC
 * segments all carry a camera, a title, another artist and a location. Stamp runs that file
 * through a one-file batch plan and StampFile, then points at the file whose metadata a reader
 * sees; for a PDF this is the JPEG taken out of it. Tags reads that file through exiftool as JSON,
 * and tests that need exiftool skip when it is not found. Other tests call the rights text checks,
 * StyleHash and the settings reader and writer directly.
 */
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "block_stamp_checks.h"
#include "core/batch/batch_plan.h"
#include "core/batch/output_formats.h"
#include "core/batch/stamp_file.h"
#include "core/batch/style_hash.h"
#include "core/errors.h"
#include "core/image/metadata_rights.h"
#include "core/metadata/exiv2_door.h"
#include "core/settings/rights_settings.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

// These declarations let the enums and the rights struct be columns of QTest data tables, which
// QFETCH reads back by type.
Q_DECLARE_METATYPE(marquetta::BatchFormat)
Q_DECLARE_METATYPE(marquetta::JpegResults)
Q_DECLARE_METATYPE(marquetta::MetadataChoice)
Q_DECLARE_METATYPE(marquetta::MetadataRights)

namespace {

// A camera photo with a location everywhere a location is kept: EXIF GPS,
// XMP exif:GPS* and photoshop:City and Iptc4xmpCore:Location, IPTC City.
QByteArray CameraExif() {
    PrepareExiv2();
    Exiv2::ExifData data;
    data["Exif.Image.Make"] = std::string("Marquetta Test Camera");
    data["Exif.Image.Model"] = std::string("MT-1");
    // The source's own artist; rightsAreWrittenInEveryResult checks that no byte of it is left
    // once a creator is set, even with "Keep metadata".
    data["Exif.Image.Artist"] = std::string("Somebody Else");
    // Not a location, so removeLocationKeepsTheRest expects it to survive.
    data["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:06 07:08:09");
    // Everything under GPSInfo is location, and removal must leave no GPS key in exiftool's
    // reading.
    data["Exif.GPSInfo.GPSVersionID"] = std::string("2 3 0 0");
    data["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
    data["Exif.GPSInfo.GPSLatitude"] = std::string("38/1 42/1 30/1");
    data["Exif.GPSInfo.GPSLongitudeRef"] = std::string("W");
    data["Exif.GPSInfo.GPSLongitude"] = std::string("9/1 8/1 15/1");
    Exiv2::Blob blob;
    // Little-endian, so the latitude rationals appear in the source as the 24-byte pattern
    // searched for in removeLocationKeepsTheRest.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    return QByteArray(reinterpret_cast<const char*>(blob.data()),
                      static_cast<qsizetype>(blob.size()));
}

// Each place name is wrapped in X's so that a raw byte search for it cannot match anything else in
// the file.
QByteArray LocatedXmp() {
    return QByteArray(
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
        "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
        "xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\" "
        "exif:GPSLatitude=\"38,42.5N\" exif:GPSLongitude=\"9,8.25W\" "
        "photoshop:City=\"Xlisbonx\" photoshop:Country=\"Xportugalx\" "
        "Iptc4xmpCore:Location=\"Xalfamax\">"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dawn</rdf:li>"
        "</rdf:Alt></dc:title>"
        "<dc:creator><rdf:Seq><rdf:li>Somebody Else</rdf:li></rdf:Seq></dc:creator>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
}

// City is a location and must go; Caption must stay wherever the result carries IPTC; Byline is
// replaced once a creator is set.
QByteArray LocatedIptc() {
    Exiv2::IptcData data;
    data["Iptc.Application2.Caption"] = std::string("Boats in the harbour");
    data["Iptc.Application2.City"] = std::string("Xlisbonx");
    data["Iptc.Application2.Byline"] = std::string("Somebody Else");
    // The encoded block is copied into a QByteArray from the buffer's data pointer and size.
    const Exiv2::DataBuf buffer = Exiv2::IptcParser::encode(data);
    return QByteArray(reinterpret_cast<const char*>(buffer.pData_),
                      static_cast<qsizetype>(buffer.size_));
}

// Large enough that the mark takes less than half: the DCT-domain modes apply.
QByteArray CameraPhoto() {
    // The three blocks are added as JPEG segments around the libjpeg-encoded picture.
    return WithSegments(
        testutils::libjpegBytes(testutils::photoLike(480, 320)),
        {ExifSegment(CameraExif()), XmpSegment(LocatedXmp()), PhotoshopSegment(LocatedIptc())});
}

MetadataRights Rights() {
    return {QStringLiteral("Zoë Ångström"), QStringLiteral("© {date:yyyy} Zoë Ångström"),
            QStringLiteral("No use without a licence"),
            QStringLiteral("https://example.org/rights/{file}"), false};
}

// The outcome is kept even on failure, so a test can print its Problem text.
struct Stamped {
    QString path;  // the file whose metadata a reader sees
    StampOutcome outcome;
};

// The JPEG a PDF embeds, written out beside it.
QByteArray JpegInPdf(const QByteArray& pdf) {
    // Finds the first JPEG start marker after the "/DCTDecode" name and takes the bytes up to the
    // next "endstream".
    const qsizetype start = pdf.indexOf("\xFF\xD8\xFF", pdf.indexOf("/DCTDecode"));
    const qsizetype end = pdf.indexOf("endstream", start);
    return pdf.mid(start, end - start);
}

// Every job uses the same designed style and keeps a backup; only format, JPEG mode, metadata
// choice and rights vary.
Stamped Stamp(testutils::Sandbox& sandbox, const QString& source, BatchFormat format,
              JpegResults jpeg, MetadataChoice choice, const MetadataRights& rights) {
    StampJob job;
    job.Style = testutils::designedStyle(QStringLiteral("Mark"));
    job.FormatIndex = static_cast<int>(format);
    job.Jpeg = jpeg;
    job.MakeBackup = true;
    job.Metadata = choice;
    job.Rights = rights;
    // The plan is built with the same format index as the job, so plan.Files[0] already names the
    // output kind asked for.
    const BatchPlan plan = MakeBatchPlan({source}, job.FormatIndex, true, nullptr);
    // Path stays empty unless stamping succeeded.
    Stamped stamped{{}, StampFile(plan.Files[0], job)};
    if (!stamped.outcome.Succeeded()) return stamped;
    // For JPEG and PNG the last file written is the result to read.
    stamped.path = stamped.outcome.Written.last();
    // A PDF's metadata is read from the JPEG it embeds, written beside it as embedded.jpg; if the
    // outcome lists other than one PDF, the last written file is kept.
    if (format == BatchFormat::Pdf) {
        const QStringList pdfs = stamped.outcome.Written.filter(QStringLiteral(".pdf"));
        if (pdfs.size() != 1) return stamped;
        stamped.path =
            sandbox.write(QStringLiteral("embedded.jpg"), JpegInPdf(testutils::readAll(pdfs[0])));
    }
    return stamped;
}

bool HasExiftool() {
    return !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
}

// exiftool's reading of every tag of `path`, by group and name
// ("IPTC:By-line"), every occurrence kept.
QJsonObject Tags(const QString& path) {
    // -j gives JSON, -a keeps duplicate tags, -G1 prefixes each tag with its group and -n gives
    // numeric values unconverted.
    QProcess process;
    process.start(QStringLiteral("exiftool"), {QStringLiteral("-j"), QStringLiteral("-a"),
                                               QStringLiteral("-G1"), QStringLiteral("-n"), path});
    // Waits up to 30 seconds; if exiftool produced no JSON array, at(0) yields an empty object and
    // every tag then reads as absent.
    process.waitForFinished(30000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
}

QString Text(const QJsonObject& tags, const char* tag) {
    // A missing tag gives an empty QString, which is how the tests expect an absent tag; going
    // through QVariant turns a JSON true into "true".
    return tags.value(QLatin1String(tag)).toVariant().toString();
}

struct ResultKind {
    const char* name;
    BatchFormat format;
    JpegResults jpeg;
    // Whether the result can carry IPTC at all; the PNG row is the only one that cannot.
    bool iptc;
};
// Six result kinds; the PNG row's JPEG mode is not varied.
constexpr ResultKind kResultKinds[] = {
    {"JPEG re-encoded", BatchFormat::Jpg, JpegResults::Reencode, true},
    {"JPEG exact", BatchFormat::Jpg, JpegResults::Exact, true},
    {"JPEG keep quality", BatchFormat::Jpg, JpegResults::KeepQuality, true},
    {"PNG", BatchFormat::Png, JpegResults::Reencode, false},
    {"PDF re-encoded", BatchFormat::Pdf, JpegResults::Reencode, true},
    {"PDF exact", BatchFormat::Pdf, JpegResults::Exact, true},
};

// Shared by the data functions that test each result kind once, without a metadata choice column.
void AddResultKinds() {
    QTest::addColumn<BatchFormat>("format");
    QTest::addColumn<JpegResults>("jpeg");
    QTest::addColumn<bool>("iptc");
    for (const ResultKind& kind : kResultKinds)
        QTest::newRow(kind.name) << kind.format << kind.jpeg << kind.iptc;
}

}  // namespace

// The photographer's rights reach every result that can carry them, filled in
// for each file; "Remove location" takes out where a photo was taken and
// nothing else; with neither, results are what they always were.
class TestMetadataRights : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Twelve rows, each result kind with "Keep metadata" on and off, named like "PNG, stripped".
    void rightsAreWrittenInEveryResult_data() {
        QTest::addColumn<BatchFormat>("format");
        QTest::addColumn<JpegResults>("jpeg");
        QTest::addColumn<bool>("iptc");
        QTest::addColumn<MetadataChoice>("choice");
        for (const ResultKind& kind : kResultKinds) {
            for (const MetadataChoice choice : {MetadataChoice::Keep, MetadataChoice::Strip}) {
                QTest::addRow("%s, %s", kind.name,
                              choice == MetadataChoice::Keep ? "kept" : "stripped")
                    << kind.format << kind.jpeg << kind.iptc << choice;
            }
        }
    }
    void rightsAreWrittenInEveryResult() {
        QFETCH(BatchFormat, format);
        QFETCH(JpegResults, jpeg);
        QFETCH(bool, iptc);
        QFETCH(MetadataChoice, choice);
        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(QStringLiteral("harbour.jpg"), CameraPhoto());
        const Stamped stamped = Stamp(sandbox, source, format, jpeg, choice, Rights());
        QVERIFY2(stamped.outcome.Succeeded(), qPrintable(stamped.outcome.Problem->Text()));
        // An empty fallback text means the Exact and KeepQuality rows ran in their own mode and
        // were not quietly re-encoded.
        QCOMPARE(stamped.outcome.JpegFallback, QString());

        const QJsonObject tags = Tags(stamped.path);
        const QString creator = QStringLiteral("Zoë Ångström");
        // Matches the {date:yyyy} field of Rights(), filled in with today's year.
        const QString notice = QStringLiteral("© %1 Zoë Ångström").arg(QDate::currentDate().year());
        QCOMPARE(Text(tags, "IFD0:Artist"), creator);
        QCOMPARE(Text(tags, "IFD0:Copyright"), notice);
        QCOMPARE(Text(tags, "XMP-dc:Creator"), creator);
        QCOMPARE(Text(tags, "XMP-dc:Rights"), notice);
        QCOMPARE(Text(tags, "XMP-xmpRights:Marked"), QStringLiteral("true"));
        QCOMPARE(Text(tags, "XMP-xmpRights:UsageTerms"),
                 QStringLiteral("No use without a licence"));
        // {file} is filled in with the source's base name, without its ".jpg".
        QCOMPARE(Text(tags, "XMP-xmpRights:WebStatement"),
                 QStringLiteral("https://example.org/rights/harbour"));
        // Without IPTC in the result these tags are absent and read as empty.
        QCOMPARE(Text(tags, "IPTC:By-line"), iptc ? creator : QString());
        QCOMPARE(Text(tags, "IPTC:CopyrightNotice"), iptc ? notice : QString());
        // The source's other values stay with "Keep metadata" and go without it.
        const bool kept = choice == MetadataChoice::Keep;
        QCOMPARE(Text(tags, "IFD0:Model"), kept ? QStringLiteral("MT-1") : QString());
        QCOMPARE(Text(tags, "XMP-dc:Title"), kept ? QStringLiteral("Harbour at dawn") : QString());
        QCOMPARE(Text(tags, "IPTC:Caption-Abstract"),
                 kept && iptc ? QStringLiteral("Boats in the harbour") : QString());
        // A raw byte search, so a copy of the old artist left anywhere in the file fails, not only
        // one exiftool reports.
        QVERIFY(!testutils::readAll(stamped.path).contains("Somebody Else"));
        // Any warning from exiftool, such as one about a broken directory, fails the row and is
        // printed.
        QVERIFY2(!tags.contains(QStringLiteral("ExifTool:Warning")),
                 qPrintable(Text(tags, "ExifTool:Warning")));
    }

    void removeLocationKeepsTheRest_data() { AddResultKinds(); }
    void removeLocationKeepsTheRest() {
        QFETCH(BatchFormat, format);
        QFETCH(JpegResults, jpeg);
        QFETCH(bool, iptc);
        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(QStringLiteral("harbour.jpg"), CameraPhoto());
        // First confirms the source really has a location in EXIF, XMP and IPTC, so their absence
        // afterwards means something.
        const QJsonObject before = Tags(source);
        QCOMPARE(Text(before, "GPS:GPSLatitudeRef"), QStringLiteral("N"));
        QCOMPARE(Text(before, "XMP-photoshop:City"), QStringLiteral("Xlisbonx"));
        QCOMPARE(Text(before, "IPTC:City"), QStringLiteral("Xlisbonx"));

        // No rights texts are set, so the artist and all other values must come through unchanged.
        MetadataRights rights;
        rights.RemoveLocation = true;
        const Stamped stamped = Stamp(sandbox, source, format, jpeg, MetadataChoice::Keep, rights);
        QVERIFY2(stamped.outcome.Succeeded(), qPrintable(stamped.outcome.Problem->Text()));
        QCOMPARE(stamped.outcome.JpegFallback, QString());

        const QJsonObject tags = Tags(stamped.path);
        for (const QString& key : tags.keys()) {
            // Any key naming GPS fails, which covers the EXIF GPS group and XMP's exif:GPS
            // properties alike.
            QVERIFY2(!key.startsWith(QLatin1String("GPS:")) && !key.contains(QLatin1String("GPS")),
                     qPrintable(key));
        }
        for (const char* gone : {"XMP-photoshop:City", "XMP-photoshop:Country",
                                 "XMP-iptcCore:Location", "IPTC:City"}) {
            QVERIFY2(!tags.contains(QLatin1String(gone)), gone);
        }
        // The bytes are searched too, so a value that is only unlinked from its directory still
        // fails.
        const QByteArray bytes = testutils::readAll(stamped.path);
        for (const char* place : {"Xlisbonx", "Xportugalx", "Xalfamax", "38,42.5N"})
            QVERIFY2(!bytes.contains(place), place);
        // The EXIF latitude's rationals (38/1 42/1 30/1, little-endian) are
        // gone from the bytes too, not only unlinked.
        const QByteArray latitude("\x26\0\0\0\1\0\0\0\x2a\0\0\0\1\0\0\0\x1e\0\0\0\1\0\0\0", 24);
        // The pattern must be in the source, or its absence in the result would prove nothing.
        QVERIFY(testutils::readAll(source).contains(latitude));
        QVERIFY(!bytes.contains(latitude));
        // The non-location values survive, including the source's own artist since no creator was
        // given.
        QCOMPARE(Text(tags, "IFD0:Make"), QStringLiteral("Marquetta Test Camera"));
        QCOMPARE(Text(tags, "IFD0:Model"), QStringLiteral("MT-1"));
        QCOMPARE(Text(tags, "IFD0:Artist"), QStringLiteral("Somebody Else"));
        QCOMPARE(Text(tags, "ExifIFD:DateTimeOriginal"), QStringLiteral("2024:05:06 07:08:09"));
        QCOMPARE(Text(tags, "XMP-dc:Title"), QStringLiteral("Harbour at dawn"));
        QCOMPARE(Text(tags, "IPTC:Caption-Abstract"),
                 iptc ? QStringLiteral("Boats in the harbour") : QString());
    }

    // Without rights and with the location kept, every result is byte for
    // byte what a job that never heard of them writes; a settings file
    // without the section gives exactly that.
    void offByDefaultWritesTodaysBytes_data() { AddResultKinds(); }
    void offByDefaultWritesTodaysBytes() {
        QFETCH(BatchFormat, format);
        QFETCH(JpegResults, jpeg);
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(QStringLiteral("harbour.jpg"), CameraPhoto());
        // The settings text has no [Rights] section, so reading it must give empty rights; the
        // result is dereferenced directly as a success.
        const MetadataRights stored = *ReadRightsSetting(
            IniContent(QByteArray("[Options]\nKeepMetadata=1\n")), QStringLiteral("x.ini"));
        QVERIFY(stored.IsEmpty());
        // {} is the default rights value, as a job that sets none would have.
        const Stamped plain = Stamp(sandbox, source, format, jpeg, MetadataChoice::Keep, {});
        QVERIFY(plain.outcome.Succeeded());
        const QByteArray today = testutils::readAll(plain.path);
        const Stamped unset = Stamp(sandbox, source, format, jpeg, MetadataChoice::Keep, stored);
        QVERIFY(unset.outcome.Succeeded());
        // Byte for byte equal, not only equal in the tags exiftool reports.
        QCOMPARE(testutils::readAll(unset.path), today);
        // The stamp record of such a run is the one earlier runs wrote.
        const WatermarkStyle style = testutils::designedStyle(QStringLiteral("Mark"));
        // The hash with the trailing arguments spelled out at their defaults and empty rights must
        // equal the shorter call's hash.
        QCOMPARE(
            StyleHash(style, RenderSettings(), false, 0, FitBox(), kDefaultOutputQuality, stored),
            StyleHash(style, RenderSettings(), false, 0));
    }

    // Each rights value and the location removal is part of the style's hash
    // once it is set, so --skip-stamped stamps again when they change.
    void setRightsChangeTheStyleHash_data() {
        // Each row sets exactly one field, so each field's own effect on the hash is tested.
        QTest::addColumn<MetadataRights>("rights");
        QTest::newRow("creator") << MetadataRights{QStringLiteral("A"), {}, {}, {}, false};
        QTest::newRow("copyright") << MetadataRights{{}, QStringLiteral("A"), {}, {}, false};
        QTest::newRow("terms") << MetadataRights{{}, {}, QStringLiteral("A"), {}, false};
        QTest::newRow("url") << MetadataRights{{}, {}, {}, QStringLiteral("A"), false};
        QTest::newRow("remove location") << MetadataRights{{}, {}, {}, {}, true};
    }
    void setRightsChangeTheStyleHash() {
        QFETCH(MetadataRights, rights);
        const WatermarkStyle style = testutils::designedStyle(QStringLiteral("Mark"));
        const QString plain = StyleHash(style, RenderSettings(), false, 0);
        const QString hashed =
            StyleHash(style, RenderSettings(), false, 0, FitBox(), kDefaultOutputQuality, rights);
        // Any single set value changes the hash from the one without rights.
        QVERIFY(hashed != plain);
        // The same text in another field is another hash.
        MetadataRights moved;
        moved.Creator = rights.Copyright;
        moved.Copyright = rights.Creator;
        // Skipped for the location row and wherever both texts are equal, since then the swap
        // changes nothing the test could see.
        if (!rights.RemoveLocation && rights.Creator != rights.Copyright)
            QVERIFY(StyleHash(style, RenderSettings(), false, 0, FitBox(), kDefaultOutputQuality,
                              moved) != hashed);
    }

    // Values are refused where they could break the metadata, and a value
    // filled in from a file is made safe rather than refused.
    void rightsTextsAreChecked_data() {
        // RightsTextProblem gives a non-empty message when a typed value is refused;
        // RightsTextToWrite gives what is written when the value comes from a file.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("© 2026 Zoë") << false
                               << QStringLiteral("© 2026 Zoë");
        // A control character is refused, and written as a space.
        QTest::newRow("line break") << QStringLiteral("a\nb") << true << QStringLiteral("a b");
        QTest::newRow("tab") << QStringLiteral("a\tb") << true << QStringLiteral("a b");
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << true
                             << QStringLiteral("a b");
        QTest::newRow("longest") << QString(kMaxRightsLength, QLatin1Char('x')) << false
                                 << QString(kMaxRightsLength, QLatin1Char('x'));
        // One character over the limit is refused, and written cut to kMaxRightsLength.
        QTest::newRow("too long") << QString(kMaxRightsLength + 1, QLatin1Char('x')) << true
                                  << QString(kMaxRightsLength, QLatin1Char('x'));
        // kMaxRightsLength minus one x's plus an emoji of two UTF-16 units is one over the limit;
        // cutting at the limit would split the pair, so the whole emoji goes, leaving
        // kMaxRightsLength minus one.
        QTest::newRow("cut before a surrogate pair")
            << QString(kMaxRightsLength - 1, QLatin1Char('x')) + QStringLiteral("😀") << true
            << QString(kMaxRightsLength - 1, QLatin1Char('x'));
    }
    void rightsTextsAreChecked() {
        QFETCH(QString, value);
        QFETCH(bool, refused);
        QFETCH(QString, written);
        QCOMPARE(!RightsTextProblem(value).isEmpty(), refused);
        QCOMPARE(RightsTextToWrite(value), written);
    }

    // IPTC holds 32 bytes of By-line and 128 of CopyrightNotice: longer
    // values are cut there, never inside a character, while EXIF and XMP
    // carry them whole.
    void iptcValuesAreCutToTheirLimits() {
        if (!HasExiftool()) QSKIP("exiftool is not installed (scripts/install-deps.sh --test)");
        testutils::Sandbox sandbox;
        const QString source = sandbox.write(QStringLiteral("harbour.jpg"), CameraPhoto());
        MetadataRights rights;
        // 31 c's and three two-byte ö's make 37 UTF-8 bytes; the 32-byte limit falls after the
        // first byte of the first ö, so IPTC keeps only the 31 c's.
        rights.Creator = QString(31, QLatin1Char('c')) + QStringLiteral("ööö");
        rights.Copyright = QString(200, QLatin1Char('r'));
        const Stamped stamped = Stamp(sandbox, source, BatchFormat::Jpg, JpegResults::Reencode,
                                      MetadataChoice::Keep, rights);
        QVERIFY(stamped.outcome.Succeeded());
        const QJsonObject tags = Tags(stamped.path);
        QCOMPARE(Text(tags, "IPTC:By-line"), QString(31, QLatin1Char('c')));
        QCOMPARE(Text(tags, "IPTC:CopyrightNotice"), QString(128, QLatin1Char('r')));
        // EXIF and XMP carry both values uncut.
        QCOMPARE(Text(tags, "IFD0:Artist"), rights.Creator);
        QCOMPARE(Text(tags, "XMP-dc:Rights"), rights.Copyright);
    }

    // A settings file with a value that cannot be used is refused, naming
    // the file, the key and why.
    void settingsRoundTripAndRefusal() {
        testutils::Sandbox sandbox;
        const QString file = sandbox.path(QStringLiteral("marquetta.ini"));
        MetadataRights rights = Rights();
        rights.RemoveLocation = true;
        IniFile settings(file);
        // A false return means writing reported no problem; reading the file back must then give
        // the same rights, RemoveLocation included.
        QVERIFY(!WriteRightsSetting(settings, rights));
        QCOMPARE(*ReadRightsSetting(IniContent::FromFile(file), file), rights);

        // The tab makes this value refused when it is read from a settings file.
        const IniContent broken(QByteArray("[Rights]\nCreator=a\tb\n"));
        const Result<MetadataRights> refused =
            ReadRightsSetting(broken, QStringLiteral("broken.ini"));
        QVERIFY2(!refused, "a tab in a rights text was taken");
        const QString message = refused.Problem().Message;
        // The message must quote the file name, give the key as section and name, and say why.
        QVERIFY2(message.contains(QLatin1String("\"broken.ini\"")) &&
                     message.contains(QLatin1String("Rights/Creator")) &&
                     message.contains(QLatin1String("control character")),
                 qPrintable(message));
    }
};

// Runs every private slot, with each data row, as one test executable.
QTEST_MAIN(TestMetadataRights)
#include "test_metadata_rights.moc"
