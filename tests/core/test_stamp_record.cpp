/*
 * Checks the XMP stamp record that the JPEG and PNG writers add to results, and the style hash
 * that record carries. A source picture with an XMP packet is loaded, MetadataForResult combines
 * its metadata with a keep-or-strip choice and an optional record, one of the writers writes the
 * file, and both exiv2 and ReadStampRecordOfFile read the record back. XmpWithStampRecord and
 * ReadStampRecord are also tested directly on packets, including replacement, oversized, damaged
 * and partial ones. StyleHash is tested over four inputs: the watermark style, the render
 * settings, the random-placement flag and the output format. The tests cover which changes must
 * alter the hash, hashes pinned for known styles, and a walk over every row of the two hash
 * tables.
 */
#include <QtTest>
#include <functional>

#include "core/batch/output_formats.h"
#include "core/batch/style_hash.h"
#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "core/image/stamp_record.h"
#include "core/watermark/logo_picture.h"
#include "designed_style.h"
#include "metadata_fixtures.h"
#include "testutils.h"

using namespace marquetta;
using namespace metadatafixtures;

// Our XMP record in JPEG and PNG results, merged into the kept packet or
// alone, read back by exiv2 and by our own reader; and the style hash it holds.
namespace {

// Every write test stamps this record and compares the read-back value with it. The "hash without
// version" row depends on its version text appearing literally as marquetta:Version="9.8.7" in a
// packet.
const StampRecord kRecord{QStringLiteral("9.8.7"), QStringLiteral("00ff00ff")};

// Builds a deterministic 40x30 gradient, so two writes of it produce identical bytes, which the
// byte comparisons below rely on. For example, pixel (10,5) gets rgb(60, 40, 45): 10*6, 5*8 and
// (10+5)*3.
QImage Picture() {
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 6) % 256, (y * 8) % 256, ((x + y) * 3) % 256));
    return picture;
}

// A JPEG source whose XMP packet holds a title and orientation 6.
PictureMetadata SourceWithXmp(const testutils::Sandbox& sandbox) {
    // The picture is JPEG-encoded first and the XMP segment is then inserted into those bytes. The
    // file is then decoded like any input, so the metadata returned is what a real run would pass
    // on.
    const QString path = sandbox.write(
        "source.jpg", WithSegments(testutils::libjpegBytes(Picture()), {XmpSegment(XmpPacket(6))}));
    return LoadDecodedPicture(path)->Metadata;
}

// Returns an empty string when the key is absent, so callers can compare or call contains()
// without dereferencing end().
QString XmpValue(const Exiv2::XmpData& xmp, const char* key) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    return it == xmp.end() ? QString() : QString::fromStdString(it->toString());
}

using Writer = std::function<void(const QImage&, const QString&, const PictureMetadata&)>;

// Decided from the field's type alone. The row with the LayoutEffects field has no hash key of its
// own, yet its contents do count, through rows of their own.
template <class Struct, class T>
constexpr bool HoldsEffects(const HashedField<Struct, T>&) {
    return std::is_same_v<T, LayoutEffects>;
}

}  // namespace

// Each data function feeds the slot of the same name without the _data suffix.
class TestStampRecord : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The record is in the result whether the source's metadata is kept or
    // stripped; kept metadata stays beside it, stripped metadata is gone.
    void resultsCarryTheRecord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("sourceXmp");
        // Gives six rows: three keep/source combinations for each extension. The extension alone
        // decides which writer the test calls.
        for (const char* name : {"result.jpg", "result.png"}) {
            QTest::addRow("%s kept, source with XMP", name) << name << true << true;
            QTest::addRow("%s kept, source without XMP", name) << name << true << false;
            QTest::addRow("%s stripped, source with XMP", name) << name << false << true;
        }
    }
    void resultsCarryTheRecord() {
        QFETCH(QString, name);
        QFETCH(bool, keep);
        QFETCH(bool, sourceXmp);
        testutils::Sandbox sandbox;
        // Without XMP the source is an empty PictureMetadata, so Keep has nothing to carry over
        // besides the record.
        const PictureMetadata source = sourceXmp ? SourceWithXmp(sandbox) : PictureMetadata();
        const PictureMetadata metadata =
            MetadataForResult(source, keep ? MetadataChoice::Keep : MetadataChoice::Strip, kRecord);
        const QString path = sandbox.path(name);
        if (name.endsWith(QLatin1String(".png"))) {
            WritePngFile(Picture(), path, metadata);
        } else {
            WriteJpegFile(Picture(), path, metadata);
        }

        const ReadBack back = ReadWithExiv2(path);
        QCOMPARE(XmpValue(back.xmp, "Xmp.marquetta.Version"), kRecord.Version);
        QCOMPARE(XmpValue(back.xmp, "Xmp.marquetta.StyleHash"), kRecord.StyleHash);
        // The title can only survive when metadata is kept and the source had a packet to keep.
        const bool keptTitle = keep && sourceXmp;
        QCOMPARE(XmpValue(back.xmp, "Xmp.dc.title").contains(QLatin1String("Harbour at dawn")),
                 keptTitle);
        // The kept packet is still fitted to the upright result.
        if (keptTitle) QCOMPARE(XmpValue(back.xmp, "Xmp.tiff.Orientation"), QStringLiteral("1"));
        // 4 is the two record properties plus the kept title and orientation. 2 is the record
        // alone, so stripping leaves no other XMP property.
        QCOMPARE(back.xmp.count(), keptTitle ? 4L : 2L);

        // A PNG is a source too once the further formats are taken, so a
        // later run reads the record back from either.
        const std::optional<StampRecord> read = ReadStampRecordOfFile(path);
        // The record must also come back through our own reader, for PNG as well as JPEG.
        QVERIFY(read);
        QCOMPARE(*read, kRecord);
    }

    // Without a record the writers write exactly what they wrote before the
    // record existed, and the namespace appears nowhere.
    void noRecordLeavesTheBytesAlone_data() {
        QTest::addColumn<bool>("png");
        QTest::newRow("jpeg") << false;
        QTest::newRow("png") << true;
    }
    // Three writes are compared. "plain" gets the source metadata directly, "through" gets it
    // after Keep with no record, and "none" gets it after Strip with no record. The first two must
    // match byte for byte, and the last must match a write given no metadata at all.
    void noRecordLeavesTheBytesAlone() {
        QFETCH(bool, png);
        testutils::Sandbox sandbox;
        const PictureMetadata source = SourceWithXmp(sandbox);
        // Wraps either writer in one signature, so the same calls test both formats. The auto&
        // parameters deduce const references from the std::function signature.
        const Writer write =
            png ? Writer([](auto& p, auto& f, auto& m) { WritePngFile(p, f, m); })
                : Writer([](auto& p, auto& f, auto& m) { WriteJpegFile(p, f, m); });
        write(Picture(), sandbox.path("plain"), source);
        // Called without a record argument, so no record is added.
        write(Picture(), sandbox.path("through"), MetadataForResult(source, MetadataChoice::Keep));
        write(Picture(), sandbox.path("none"), MetadataForResult(source, MetadataChoice::Strip));
        const QByteArray plain = testutils::readAll(sandbox.path("plain"));
        QCOMPARE(testutils::readAll(sandbox.path("through")), plain);
        // The namespace must not appear anywhere in a file written without a record.
        QVERIFY(!plain.contains(kStampRecordNamespace));
        if (png) {
            WritePngFile(Picture(), sandbox.path("bare"));
        } else {
            WriteJpegFile(Picture(), sandbox.path("bare"));
        }
        QCOMPARE(testutils::readAll(sandbox.path("none")),
                 testutils::readAll(sandbox.path("bare")));
    }

    // A packet that already holds a record of ours gets the new one in its
    // place: never two, and nothing else lost.
    void aNewRecordReplacesTheOld() {
        // Both calls are dereferenced, so the test assumes XmpWithStampRecord succeeds on a valid
        // packet and on its own output.
        const QByteArray once = *XmpWithStampRecord(XmpPacket(1), kRecord);
        const StampRecord newer{QStringLiteral("9.9"), QStringLiteral("abcdef")};
        const QByteArray twice = *XmpWithStampRecord(once, newer);
        QCOMPARE(ReadStampRecord(twice), std::optional<StampRecord>(newer));
        // Exactly one StyleHash shows the old record was replaced, not added to. The title check
        // shows the rest of the packet survived.
        QCOMPARE(twice.count("StyleHash"), 1);
        QVERIFY(twice.contains("Harbour at dawn"));
    }

    // A source packet too large for one JPEG marker is left out, as before,
    // but the record still goes in a packet of its own.
    void anOversizedPacketStillLeavesTheRecord() {
        testutils::Sandbox sandbox;
        QByteArray packet = XmpPacket(1);
        // 70000 bytes is more than one JPEG marker segment can hold, because its length field is
        // 16 bits.
        packet.replace("Harbour at dawn", QByteArray(70000, 'x'));
        PictureMetadata metadata;
        metadata.Xmp = packet;
        metadata.Stamp = kRecord;
        const QString path = sandbox.path("large.jpg");
        WriteJpegFile(Picture(), path, metadata);
        QCOMPARE(ReadStampRecordOfFile(path), std::optional<StampRecord>(kRecord));
        // None of the padding reaches the file, so the oversized packet was dropped while the
        // record was still written on its own.
        QVERIFY(!testutils::readAll(path).contains(QByteArray(1000, 'x')));
    }

    // Packets that are not ours, damaged or incomplete, and files that
    // cannot be read, give no record and no exception.
    void noRecordWhereThereIsNone_data() {
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("empty") << QByteArray();
        // A well-formed packet with no properties of ours.
        QTest::newRow("someone else's") << XmpPacket(1);
        QTest::newRow("our namespace, broken XML")
            << QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">urn:marquetta:xmp:stamp:1/<");
        // Builds a packet holding only our record, then deletes the version attribute, leaving the
        // namespace and hash without a version.
        QByteArray hashOnly = *XmpWithStampRecord(QByteArray(), kRecord);
        hashOnly.replace("marquetta:Version=\"9.8.7\"", "");
        QTest::newRow("hash without version") << hashOnly;
    }
    void noRecordWhereThereIsNone() {
        QFETCH(QByteArray, packet);
        // Each row must give nullopt, with the test failing if an exception escapes.
        QCOMPARE(ReadStampRecord(packet), std::nullopt);
    }
    void noRecordInFilesThatCannotBeRead() {
        testutils::Sandbox sandbox;
        // Covers a path that does not exist and a .jpg file whose contents are text.
        QCOMPARE(ReadStampRecordOfFile(sandbox.path("missing.jpg")), std::nullopt);
        QCOMPARE(ReadStampRecordOfFile(sandbox.write("text.jpg", "not a picture")), std::nullopt);
        QCOMPARE(ReadStampRecordOfFile(sandbox.path()), std::nullopt);
        // A valid picture in a format these writers give no record must still give no record.
        WriteBmpFile(Picture(), sandbox.path("picture.bmp"));
        QCOMPARE(ReadStampRecordOfFile(sandbox.path("picture.bmp")), std::nullopt);
    }

    // Every value that changes what is drawn changes the hash; what changes
    // no pixel does not.
    void styleHashFollowsWhatIsDrawn_data() {
        using Change = std::function<void(WatermarkStyle&, RenderSettings&, int&)>;
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("differs");
        // Each row names one change, applied in place to the style, the settings or the format,
        // and whether the hash must change.
        const auto add = [](const char* name, Change change, bool differs) {
            QTest::newRow(name) << change << differs;
        };
        add(
            "text", [](auto& s, auto&, auto&) { s.WatermarkText += QLatin1Char('!'); }, true);
        add(
            "font", [](auto& s, auto&, auto&) { s.FontName = QStringLiteral("Other"); }, true);
        add(
            "font size", [](auto& s, auto&, auto&) { s.FontSize += 0.5f; }, true);
        add(
            "outline size", [](auto& s, auto&, auto&) { s.BorderSize += 1; }, true);
        // Flips only the lowest bit, to show that a one-bit colour difference still reaches the
        // hash.
        add(
            "outline colour", [](auto& s, auto&, auto&) { s.BorderColor ^= 1; }, true);
        // Flips one bit of the top byte, leaving every other byte of the fill colour unchanged.
        add(
            "fill colour", [](auto& s, auto&, auto&) { s.InnerColor ^= 0x01000000; }, true);
        add(
            "quality", [](auto& s, auto&, auto&) { s.RenderQuality = 1; }, true);
        add(
            "smoothing", [](auto& s, auto&, auto&) { s.RenderSmoothing = 3; }, true);
        add(
            "offset", [](auto&, auto& r, auto&) { r.OffsetY = 7; }, true);
        add(
            "angle", [](auto&, auto& r, auto&) { r.Angle = -30; }, true);
        add(
            "placement", [](auto&, auto& r, auto&) { r.HorzPlacement = 2; }, true);
        add(
            "mouse placement", [](auto&, auto& r, auto&) { r.MousePlacement = true; }, true);
        add(
            "texture", [](auto&, auto& r, auto&) { r.TextureFileName = "t.png"; }, true);
        add(
            "tiled", [](auto&, auto& r, auto&) { r.Effects.Tiled = true; }, true);
        add(
            "shadow blur", [](auto&, auto& r, auto&) { r.Effects.ShadowBlur = 9; }, true);
        add(
            "relative size", [](auto&, auto& r, auto&) { r.Effects.RelativeSizePercent = 3; },
            true);
        add(
            "multi-line text", [](auto&, auto& r, auto&) { r.Effects.MultiLineText = "a\nb"; },
            true);
        // Png must hash differently from Jpg, while Jpeg and Pdf must hash the same as Jpg.
        add(
            "png results", [](auto&, auto&, auto& f) { f = int(BatchFormat::Png); }, true);
        add(
            "jpeg instead of jpg", [](auto&, auto&, auto& f) { f = int(BatchFormat::Jpeg); },
            false);
        add(
            "pdf (its JPEG)", [](auto&, auto&, auto& f) { f = int(BatchFormat::Pdf); }, false);
        // ClearBackground is left out of the hash.
        add(
            "clear background (never in a batch)",
            [](auto&, auto& r, auto&) { r.ClearBackground = true; }, false);
    }
    // Starts from a style with text, font and size set. It checks that the hash is 64 characters
    // and stable across calls before applying the row's change.
    void styleHashFollowsWhatIsDrawn() {
        QFETCH(std::function<void(WatermarkStyle&, RenderSettings&, int&)>, change);
        QFETCH(bool, differs);
        WatermarkStyle style;
        style.WatermarkText = QStringLiteral("(c) 2026");
        style.FontName = QStringLiteral("DejaVu Sans");
        style.FontSize = 40;
        RenderSettings settings;
        // Held as an int because the change callback and StyleHash take the format as an int.
        int format = int(BatchFormat::Jpg);
        const QString before = StyleHash(style, settings, false, format);
        QCOMPARE(before.size(), 64);
        QCOMPARE(StyleHash(style, settings, false, format), before);
        change(style, settings, format);
        // Compares with differs, so a row expecting no change fails if the hash moves.
        QCOMPARE(StyleHash(style, settings, false, format) != before, differs);
    }

    // The hash is kept in the stamp records of files already written and
    // --skip-stamped compares it: the same style must give the same hash in
    // every later version. These values were computed before the hash came to
    // be made from the field descriptions.
    void styleHashesOfKnownStylesStayTheSame_data() {
        using Make = std::function<void(WatermarkStyle&, RenderSettings&, bool&, int&)>;
        // The make callback may set any of the four inputs. Each pinned hash is the expected
        // StyleHash for the inputs it produces.
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("hash");
        // An empty make leaves the default style, default settings, no random placement and Jpg.
        QTest::newRow("all defaults")
            << Make([](auto&, auto&, auto&, auto&) {})
            << QStringLiteral("42bb58203a51401eed5dd61cd94e7ac96ae852cee7cb475b9ad4aec04555dc1c");
        QTest::newRow("designed look, placed, turned, textured, bmp")
            << Make([](WatermarkStyle& s, RenderSettings& r, bool&, int& format) {
                   s = testutils::designedStyle(QStringLiteral("www.example.com"));
                   r.OffsetX = -12;
                   r.OffsetY = 30;
                   r.Angle = -30;
                   r.HorzPlacement = 2;
                   r.VertPlacement = 0;
                   r.MousePlacement = true;
                   // The accented path pins how non-ASCII text enters the hash. The multi-line
                   // text below, with its backslash and newlines, pins the same for those
                   // characters.
                   r.TextureFileName = QStringLiteral("/photos/t\u00e9xture.png");
                   format = int(BatchFormat::Bmp);
               })
            << QStringLiteral("701fcf8f717074fa1b4982fc0eb5cc4bc1e5b9e30ed7021d7d025498f5a3cb7b");
        QTest::newRow("every layout effect on, random placement, png")
            << Make([](WatermarkStyle& s, RenderSettings& r, bool& random, int& format) {
                   s = testutils::designedStyle(QStringLiteral("(c) {exif:Artist} 2026"));
                   s.FontSize = 40.5f;
                   s.RenderQuality = CompositingQualityHighSpeed;
                   s.RenderSmoothing = SmoothingModeNone;
                   LayoutEffects& e = r.Effects;
                   e.RelativeSizePercent = 12.75;
                   e.RotateAboutText = true;
                   e.Tiled = true;
                   e.TileGapPercent = 120;
                   e.TileStagger = false;
                   e.Shadow = true;
                   e.ShadowOffsetX = -7;
                   e.ShadowOffsetY = 9;
                   e.ShadowBlur = 50;
                   e.ShadowColor = 0xC0123456;
                   e.ExpandVariables = true;
                   e.UseMultiLineText = true;
                   e.MultiLineText = QStringLiteral("first line\n\u00a9 {n}\nC:\\photos");
                   random = true;
                   format = int(BatchFormat::Png);
               })
            << QStringLiteral("4d1059d4127cfaa1201f5775ed053a860d478de5bb0fc7160115912895c36c4b");
        QTest::newRow("tiles and a shadow at their defaults, jpeg")
            << Make([](WatermarkStyle& s, RenderSettings& r, bool&, int& format) {
                   s = testutils::designedStyle(QStringLiteral("Tiles"));
                   r.Effects.Tiled = true;
                   r.Effects.Shadow = true;
                   // One third has no exact binary form, so this row pins how fractional doubles
                   // are written into the hash input.
                   r.Effects.RelativeSizePercent = 1.0 / 3.0;
                   format = int(BatchFormat::Jpeg);
               })
            << QStringLiteral("644aa0128a97131ebeb12918d7391cf3fc573c422f15edd3584535caf877d15b");
    }
    void styleHashesOfKnownStylesStayTheSame() {
        QFETCH(std::function<void(WatermarkStyle&, RenderSettings&, bool&, int&)>, make);
        QFETCH(QString, hash);
        WatermarkStyle style;
        RenderSettings settings;
        bool random = false;
        int format = int(BatchFormat::Jpg);
        // The defaults set just above are what the callback starts from.
        make(style, settings, random, format);
        QCOMPARE(StyleHash(style, settings, random, format), hash);
    }

    // Walks the rows of the style and of the render settings: a field with a
    // line changes the hash, unless random placement draws it per file; a
    // field without one leaves the hash alone.
    void everyRowDecidesItsField_data() {
        using Change = std::function<void(WatermarkStyle&, RenderSettings&)>;
        // The rows are built from the hash tables themselves, so a field added to either table is
        // tested here automatically.
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("random");
        QTest::addColumn<bool>("differs");
        int count = 0;
        // The table is a tuple of row descriptors, which std::apply expands. The member argument
        // picks whether a row's field lives in the style or in the settings.
        const auto rows = [&count](const auto& table, auto member) {
            std::apply(
                [&](const auto&... row) {
                    const auto add = [&](const auto& one) {
                        // Captures the row's pointer to member by value, so the change still works
                        // after the data function returns.
                        const Change change = [field = one.Field, member](WatermarkStyle& s,
                                                                          RenderSettings& r) {
                            // Selects the field this row describes, then changes it in a way
                            // suited to its type.
                            auto& value = member(s, r).*field;
                            using T = std::remove_cvref_t<decltype(value)>;
                            if constexpr (std::is_same_v<T, QString>) {
                                value += QLatin1Char('!');
                            } else if constexpr (std::is_same_v<T, bool>) {
                                value = !value;
                            } else if constexpr (std::is_same_v<T, std::shared_ptr<const QImage>>) {
                                // A new pointer to a fresh picture differs from whatever was there
                                // before, whether or not the field was empty.
                                value = std::make_shared<const QImage>(Picture());
                            } else if constexpr (std::is_same_v<T, LayoutEffects>) {
                                // Flipping one member is enough to test that the effects field is
                                // hashed.
                                value.Shadow = !value.Shadow;
                            } else if constexpr (std::is_same_v<
                                                     T, std::shared_ptr<const LogoPicture>>) {
                                // QVERIFY returns from this void lambda if the save fails. The
                                // sandbox, and the logo file with it, is removed when this branch
                                // ends, after Load.
                                testutils::Sandbox sandbox;
                                const QString file = sandbox.path(QStringLiteral("logo.png"));
                                QVERIFY(Picture().save(file, "PNG"));
                                value = LogoPicture::Load(file);
                            } else {
                                // Any other field type is taken to be numeric.
                                value += 1;
                            }
                        };
                        // The effects have lines of their own rows.
                        const bool lined = !one.HashKey.empty() || HoldsEffects(one);
                        // Two rows per field. For example, a field with a key that is drawn per
                        // file must change the hash without random placement, but not with it.
                        for (const bool random : {false, true}) {
                            // The counter keeps row names unique, since every row without a key is
                            // named "(no line)".
                            QTest::addRow("%s %d%s",
                                          one.HashKey.empty() ? "(no line)" : one.HashKey.data(),
                                          ++count, random ? ", random placement" : "")
                                << change << random << (lined && !(random && one.DrawnPerFile));
                        }
                    };
                    (add(row), ...);
                },
                table);
        };
        rows(kWatermarkStyleHashRows,
             [](WatermarkStyle& s, RenderSettings&) -> WatermarkStyle& { return s; });
        rows(kRenderSettingsHashRows,
             [](WatermarkStyle&, RenderSettings& r) -> RenderSettings& { return r; });
    }
    void everyRowDecidesItsField() {
        QFETCH(std::function<void(WatermarkStyle&, RenderSettings&)>, change);
        QFETCH(bool, random);
        QFETCH(bool, differs);
        // Starts from the designed style, so text fields are non-empty before the change. The
        // format is fixed at 0.
        WatermarkStyle style = testutils::designedStyle(QStringLiteral("(c) 2026"));
        RenderSettings settings;
        const QString before = StyleHash(style, settings, random, 0);
        change(style, settings);
        QCOMPARE(StyleHash(style, settings, random, 0) != before, differs);
    }

    // With random placement each file's place is drawn, so the style's own
    // place is not part of it.
    void randomPlacementHashesNoPlace() {
        // a and b differ only in placement. With random placement they must hash the same, and the
        // random flag itself must change the hash.
        WatermarkStyle style;
        RenderSettings a;
        RenderSettings b;
        b.HorzPlacement = 2;
        b.VertPlacement = 0;
        QCOMPARE(StyleHash(style, a, true, 0), StyleHash(style, b, true, 0));
        QVERIFY(StyleHash(style, a, true, 0) != StyleHash(style, a, false, 0));
        // StampRecordFor must stamp the build's own version beside the hash.
        QCOMPARE(StampRecordFor(style, a, true, 0).Version, QStringLiteral(MARQUETTA_VERSION));
    }
};

QTEST_GUILESS_MAIN(TestStampRecord)
#include "test_stamp_record.moc"
