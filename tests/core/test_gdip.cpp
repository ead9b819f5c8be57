/*
 * Tests wrapper classes for images, drawing surfaces, paths, pens, brushes, text layout and image
 * encoders, all built on Qt painting. Each wrapper exposes a Handle() that is null when
 * construction failed, and a LastStatus() that keeps the last failure. Later calls on a failed
 * object report InvalidParameter and leave any target picture unchanged. Drawing tests paint on
 * white RGB32 QImages and inspect pixels, while text tests measure the outlines that AddPathString
 * lays into a path. initTestCase stops the run unless the DejaVu Sans family is installed and a
 * session starts with Ok.
 */
#include <QBuffer>
#include <QFontDatabase>
#include <QtTest>

#include "core/gdip/gdip_brush.h"
#include "core/gdip/gdip_encoders.h"
#include "core/gdip/gdip_graphics.h"
#include "core/gdip/gdip_handles.h"
#include "core/gdip/gdip_image.h"
#include "core/gdip/gdip_path.h"
#include "core/gdip/gdip_pen.h"
#include "core/gdip/gdip_startup.h"
#include "core/gdip/gdip_text.h"
#include "testutils.h"

using namespace marquetta;

namespace {

// All text measurements below, including the capital height in emSizeIsInPixels, assume this
// family.
const QString kFont = QStringLiteral("DejaVu Sans");

// Plain white, so any painted pixel differs from qRgb(255, 255, 255) and the counting helpers can
// find it.
QImage whitePicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

// Lays the text into a fresh path and returns the bounds of the glyph outlines, not of the layout
// rectangle. Tests therefore measure where ink lands inside rect.
QRectF textBounds(const QString& text, float emSize, const GpRect& rect, StringAlignment align,
                  StringAlignment lineAlign) {
    TGPFontFamily family(kFont);
    TGPStringFormat format(0, LANG_NEUTRAL);
    format.SetAlign(align);
    format.SetLineAlign(lineAlign);
    TGPGraphicsPath path(FillModeAlternate);
    path.AddPathString(text, -1, &family, FontStyleRegular, emSize, rect, &format);
    return path.Handle()->path.boundingRect();
}

}  // namespace

class TestGdip : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFontDatabase::hasFamily(kFont),
                 "the tests draw with DejaVu Sans (fonts-dejavu-core)");
        // Only the startup status of a temporary session is checked here.
        QCOMPARE(GdiplusSession().StartupStatus(), Ok);
    }

    void makeArgb_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<uint>("argb");
        QTest::newRow("outline default") << 255 << 50 << 51 << 142 << 0xFF32338Eu;
        QTest::newRow("fill default") << 255 << 170 << 196 << 227 << 0xFFAAC4E3u;
        QTest::newRow("half red") << 128 << 255 << 0 << 0 << 0x80FF0000u;
        QTest::newRow("zero") << 0 << 0 << 0 << 0 << 0u;
        // Each channel keeps its low byte: 256 = 0x100 gives 0, 300 = 0x12C gives 0x2C = 44, and
        // -1 gives 0xFF.
        QTest::newRow("256 wraps to 0") << 255 << 256 << 0 << 1 << 0xFF000001u;
        QTest::newRow("300 wraps to 44") << 255 << 300 << 0 << 0 << 0xFF2C0000u;
        QTest::newRow("negative keeps low bits") << 255 << -1 << 0 << 0 << 0xFFFF0000u;
    }
    void makeArgb() {
        QFETCH(int, a);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(uint, argb);
        QCOMPARE(MakeArgb(a, r, g, b), argb);
    }

    // The status is sticky: the rejected value 7 records InvalidParameter, and a later successful
    // SetAlign returns Ok but leaves LastStatus at InvalidParameter.
    void statusKeepsTheLastFailure() {
        TGPStringFormat format(0, LANG_NEUTRAL);
        QCOMPARE(format.LastStatus(), Ok);
        QCOMPARE(format.SetAlign(static_cast<StringAlignment>(7)), InvalidParameter);
        QCOMPARE(format.LastStatus(), InvalidParameter);
        QCOMPARE(format.SetAlign(StringAlignmentFar), Ok);
        QCOMPARE(format.LastStatus(), InvalidParameter);
    }

    void missingAndUndecodableImagesFailQuietlyDownstream_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << "missing.png" << QByteArray() << int(FileNotFound);
        QTest::newRow("text named png")
            << "text.png" << QByteArray("not a picture") << int(UnknownImageFormat);
    }
    // A missing file and a file whose contents cannot be decoded both leave a null handle, a
    // specific status and an error text naming the file. Every call made with that image
    // afterwards fails with InvalidParameter and draws nothing.
    void missingAndUndecodableImagesFailQuietlyDownstream() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        testutils::Sandbox sandbox;
        if (!content.isEmpty()) sandbox.write(name, content);

        TGPImage image(sandbox.path(name), false);
        QVERIFY(image.Handle() == nullptr);
        QCOMPARE(int(image.LastStatus()), status);
        QVERIFY(image.LastErrorText().contains(name));
        QCOMPARE(image.GetImageWidth(), 0u);
        // Asking a failed image for its width returns 0 and replaces FileNotFound or
        // UnknownImageFormat with InvalidParameter.
        QCOMPARE(image.LastStatus(), InvalidParameter);

        // A failed image still returns a thumbnail object, with a null handle and the image's
        // current status, InvalidParameter.
        std::unique_ptr<TGPImage> thumbnail = image.GetImageThumbnail(16, 16);
        QVERIFY(thumbnail->Handle() == nullptr);
        QCOMPARE(thumbnail->LastStatus(), image.LastStatus());

        QImage picture = whitePicture(20, 20);
        const QImage before = picture;
        {
            TGPGraphics graphics(&picture);
            QCOMPARE(graphics.DrawImageRect(thumbnail.get(), 0, 0, 16, 16), InvalidParameter);
            QCOMPARE(graphics.LastStatus(), InvalidParameter);

            TGPTextureBrush brush(image, WrapModeTile);
            QVERIFY(brush.Handle() == nullptr);
            TGPGraphicsPath path(FillModeAlternate);
            path.Handle()->path.addRect(0, 0, 20, 20);
            QCOMPARE(graphics.FillPathInterior(&brush, &path), InvalidParameter);
        }
        // QImage equality compares pixels, so any stray drawing by the thumbnail or the brush
        // fails here.
        QCOMPARE(picture, before);
    }

    void thumbnailHasExactlyTheAskedSize() {
        QImage source(100, 50, QImage::Format_RGB32);
        source.fill(Qt::red);
        TGPImage image(source);
        // 100 × 50 becomes 37 × 11, so the aspect ratio is not kept.
        std::unique_ptr<TGPImage> thumbnail = image.GetImageThumbnail(37, 11);
        QCOMPARE(thumbnail->GetImageWidth(), 37u);
        QCOMPARE(thumbnail->GetImageHeight(), 11u);
        QCOMPARE(thumbnail->LastStatus(), Ok);
    }

    void imageFromStream() {
        QImage source(8, 4, QImage::Format_RGB32);
        source.fill(Qt::blue);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        source.save(&buffer, "BMP");
        // Saving leaves the buffer position at the end, so the buffer is rewound before the image
        // reads from it.
        buffer.seek(0);
        TGPImage image(&buffer, false);
        QCOMPARE(image.LastStatus(), Ok);
        QCOMPARE(image.GetImageWidth(), 8u);
        QCOMPARE(image.GetImageHeight(), 4u);

        QBuffer junk;
        junk.setData("not a picture");
        junk.open(QIODevice::ReadOnly);
        TGPImage unreadable(&junk, false);
        QVERIFY(unreadable.Handle() == nullptr);
        QVERIFY(unreadable.LastStatus() != Ok);
        QVERIFY(!unreadable.LastErrorText().isEmpty());
    }

    void encoderLookup() {
        Clsid clsid{};
        // A hit returns an index of 0 or more and fills clsid, and FindEncoder maps that clsid
        // back to the same entry.
        QVERIFY(LookupEncoderClsid("image/png", clsid) >= 0);
        QVERIFY(std::u16string_view(FindEncoder(clsid)->MimeType) == u"image/png");

        // Matching is case-sensitive: upper case, a type with no encoder and the empty string all
        // return -1. The output, filled with 7, is checked to stay unwritten.
        for (const char* mime : {"IMAGE/PNG", "image/gif", ""}) {
            Clsid untouched{};
            untouched.fill(7);
            QCOMPARE(LookupEncoderClsid(mime, untouched), -1);
            QVERIFY(std::all_of(untouched.begin(), untouched.end(), [](auto b) { return b == 7; }));
        }

        const auto encoders = InstalledImageEncoders();
        // With encoders[0] listed twice, "image/bmp" is found at index 2. So the first installed
        // encoder is the BMP one and the last match in the list wins. The list needs at least two
        // installed encoders.
        const ImageCodecInfo twice[] = {encoders[0], encoders[1], encoders[0]};
        QCOMPARE(LookupEncoderClsid("image/bmp", clsid, twice), 2);
    }

    void saveThroughAnEncoderAndThroughNone() {
        testutils::Sandbox sandbox;
        QImage source(6, 5, QImage::Format_RGB32);
        source.fill(qRgb(10, 200, 30));
        TGPImage image(source);

        Clsid png{};
        LookupEncoderClsid("image/png", png);
        QCOMPARE(image.SaveImageToFile(sandbox.path("out.png"), png), Ok);
        // PNG is lossless, so the saved file, read back as RGB32, equals the source pixel for
        // pixel.
        QCOMPARE(QImage(sandbox.path("out.png")).convertToFormat(QImage::Format_RGB32), source);

        const Clsid none{};
        QVERIFY(image.SaveImageToFile(sandbox.path("none.png"), none) != Ok);
        QVERIFY(!QFile::exists(sandbox.path("none.png")));
        // A missing folder fails the save, and the error text names the file.
        QVERIFY(image.SaveImageToFile(sandbox.path("no/such/folder.png"), png) != Ok);
        QVERIFY(image.LastErrorText().contains(QStringLiteral("folder.png")));
    }

    void textSitsWhereTheAlignmentsSay_data() {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("lineAlign");
        // Nine rows; 0, 1 and 2 are taken as near, centre and far for both the horizontal and the
        // vertical alignment.
        for (int h = 0; h < 3; ++h) {
            for (int v = 0; v < 3; ++v) {
                QTest::addRow("h%d v%d", h, v) << h << v;
            }
        }
    }
    void textSitsWhereTheAlignmentsSay() {
        QFETCH(int, align);
        QFETCH(int, lineAlign);
        const float em = 40;
        // The box spans x from 10 to 409 and y from 20 to 319.
        const GpRect rect{10, 20, 399, 299};
        const QRectF box =
            textBounds(QStringLiteral("Hxh"), em, rect, static_cast<StringAlignment>(align),
                       static_cast<StringAlignment>(lineAlign));
        QVERIFY(!box.isEmpty());
        const qreal left = rect.X, right = rect.X + rect.Width;
        const qreal top = rect.Y, bottom = rect.Y + rect.Height;
        switch (align) {
            case 0:
                // At em 40, the horizontal bands are 0.15 em = 6 px at the sides and 0.1 em = 4 px
                // for the centre. The vertical bands below are wider: 0.5 em = 20 px at the edges
                // and 0.3 em = 12 px for the centre.
                QVERIFY2(box.left() >= left && box.left() < left + 0.15 * em, "near: at the left");
                break;
            case 1:
                QVERIFY(std::abs(box.center().x() - (left + right) / 2) < 0.1 * em);
                break;
            case 2:
                QVERIFY2(box.right() <= right && box.right() > right - 0.15 * em,
                         "far: at the right");
                break;
        }
        switch (lineAlign) {
            case 0:
                QVERIFY(box.top() >= top && box.top() < top + 0.5 * em);
                break;
            case 1:
                QVERIFY(std::abs(box.center().y() - (top + bottom) / 2) < 0.3 * em);
                break;
            case 2:
                QVERIFY(box.bottom() <= bottom && box.bottom() > bottom - 0.5 * em);
                break;
        }
    }

    void textWrapsToTheRectangleWidth() {
        const float em = 20;
        const QRectF oneLine = textBounds(QStringLiteral("word"), em, {0, 0, 1000, 1000},
                                          StringAlignmentNear, StringAlignmentNear);
        const QRectF words = textBounds(QStringLiteral("word word word"), em, {0, 0, 80, 1000},
                                        StringAlignmentNear, StringAlignmentNear);
        // In an 80 px wide box the three words wrap, one word to a line, so the ink is more than
        // 2.5 single-line heights tall.
        QVERIFY(words.width() <= 80);
        QVERIFY(words.height() > 2.5 * oneLine.height());
        // Sixteen W's cannot fit in 60 px, so the word itself is broken across at least three
        // lines.
        const QRectF longWord = textBounds(QStringLiteral("WWWWWWWWWWWWWWWW"), em, {0, 0, 60, 1000},
                                           StringAlignmentNear, StringAlignmentNear);
        QVERIFY2(longWord.width() <= 60, "a word longer than a line breaks anywhere");
        QVERIFY(longWord.height() > 2 * oneLine.height());
    }

    void emSizeIsInPixels() {
        // At em 100 a capital H stands about 72.9 px tall, within 1.5 px, so the size is in pixels
        // and not points.
        const QRectF box = textBounds(QStringLiteral("H"), 100, {0, 0, 1000, 1000},
                                      StringAlignmentNear, StringAlignmentNear);
        // DejaVu Sans capitals are 0.729 em high.
        QVERIFY(std::abs(box.height() - 72.9) < 1.5);
    }

    void resetPathKeepsOnlyTheNewText() {
        TGPFontFamily family(kFont);
        TGPStringFormat format(0, LANG_NEUTRAL);
        TGPGraphicsPath path(FillModeAlternate);
        const GpRect rect{0, 0, 500, 200};
        path.AddPathString(QStringLiteral("Old text here"), -1, &family, 0, 30, rect, &format);
        // After the reset only "B" remains: its bounds equal those of a fresh path holding just
        // "B".
        QCOMPARE(path.ResetPath(), Ok);
        path.AddPathString(QStringLiteral("B"), -1, &family, 0, 30, rect, &format);
        QCOMPARE(
            path.Handle()->path.boundingRect(),
            textBounds(QStringLiteral("B"), 30, rect, StringAlignmentNear, StringAlignmentNear));
        // FillModeAlternate maps to Qt's odd-even rule, and the rule survives ResetPath.
        QCOMPARE(path.Handle()->path.fillRule(), Qt::OddEvenFill);
    }

    void unknownFamilyDrawsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("not installed") << "No Such Family 4711";
        // A name the font database does not offer as a real family fails in the same way as an
        // unknown one.
        QTest::newRow("pseudo entry") << "Default";
        QTest::newRow("empty") << "";
    }
    void unknownFamilyDrawsNothing() {
        QFETCH(QString, name);
        TGPFontFamily family(name);
        QVERIFY(family.Handle() == nullptr);
        QCOMPARE(family.LastStatus(), FontFamilyNotFound);

        QImage picture = whitePicture(200, 100);
        const QImage before = picture;
        {
            TGPGraphics graphics(&picture);
            TGPGraphicsPath path(FillModeAlternate);
            TGPStringFormat format(0, LANG_NEUTRAL);
            // Text with a failed family is refused and the path stays empty. Stroking and filling
            // that empty path then leave the picture untouched.
            QCOMPARE(path.AddPathString(QStringLiteral("Text"), -1, &family, 0, 40, {0, 0, 199, 99},
                                        &format),
                     InvalidParameter);
            QVERIFY(path.Handle()->path.isEmpty());
            TGPPen pen(MakeArgb(255, 0, 0, 0), 3);
            TGPSolidBrush brush(MakeArgb(255, 255, 0, 0));
            graphics.StrokePath(&pen, &path);
            graphics.FillPathInterior(&brush, &path);
        }
        QCOMPARE(picture, before);
    }

    void positiveAngleTurnsClockwiseAboutTheOrigin() {
        QImage picture = whitePicture(100, 100);
        {
            TGPGraphics graphics(&picture);
            graphics.SetSmoothingMode(SmoothingModeNone);
            // Prepending puts the rotation before the surface's current transform, which is still
            // the identity here.
            QCOMPARE(graphics.RotateWorldTransform(90, MatrixOrderPrepend), Ok);
            TGPGraphicsPath path(FillModeAlternate);
            // A box right of the origin, just above the top edge.
            path.Handle()->path.addRect(50, -10, 10, 10);
            TGPSolidBrush red(MakeArgb(255, 255, 0, 0));
            graphics.FillPathInterior(&red, &path);
        }
        // (x, y) lands at (-y, x): right of the origin turns to below it.
        QCOMPARE(picture.pixel(5, 55), qRgb(255, 0, 0));
        // With smoothing off, exactly the 10 × 10 = 100 covered pixels turn red and no edge pixels
        // are shaded.
        QCOMPARE(testutils::countPixelsNot(picture, qRgb(255, 255, 255)), 100);
    }

    void prependRotatesBeforeTheExistingTransform() {
        QImage picture = whitePicture(100, 100);
        {
            TGPGraphics graphics(&picture);
            graphics.SetSmoothingMode(SmoothingModeNone);
            // The translation is set straight on the painter, and the prepended rotation then acts
            // on path coordinates before it.
            graphics.Handle()->painter.translate(50, 0);
            graphics.RotateWorldTransform(90, MatrixOrderPrepend);
            TGPGraphicsPath path(FillModeAlternate);
            path.Handle()->path.addRect(10, -10, 10, 10);
            TGPSolidBrush red(MakeArgb(255, 255, 0, 0));
            graphics.FillPathInterior(&red, &path);
        }
        // Rotated first to (0..10, 10..20), then moved right by 50.
        QCOMPARE(picture.pixel(55, 15), qRgb(255, 0, 0));
    }

    void textureTilesFromTheOriginAndTurnsWithTheWorld() {
        QImage tile(4, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y) {
            // Every texel differs: red is x * 60 and green is y * 60, so each pixel identifies
            // where in the tile it came from.
            for (int x = 0; x < 4; ++x) tile.setPixel(x, y, qRgb(x * 60, y * 60, 7));
        }
        TGPImage texture(tile);
        QImage straight = whitePicture(16, 16);
        QImage turned = whitePicture(16, 16);
        for (QImage* picture : {&straight, &turned}) {
            TGPGraphics graphics(picture);
            graphics.SetSmoothingMode(SmoothingModeNone);
            graphics.SetCompositingQuality(CompositingQualityHighSpeed);
            if (picture == &turned) graphics.RotateWorldTransform(90, MatrixOrderPrepend);
            TGPTextureBrush brush(texture, WrapModeTile);
            TGPGraphicsPath path(FillModeAlternate);
            // The rectangle covers the whole 16 × 16 surface both with and without the rotation.
            path.Handle()->path.addRect(-40, -40, 80, 80);
            QCOMPARE(graphics.FillPathInterior(&brush, &path), Ok);
        }
        QCOMPARE(straight.pixel(0, 0), tile.pixel(0, 0));
        // Tiling starts at the world origin: (5, 6) reads texel (5 mod 4, 6 mod 4) = (1, 2), and
        // (15, 12) reads (3, 0).
        QCOMPARE(straight.pixel(5, 6), tile.pixel(1, 2));
        QCOMPARE(straight.pixel(15, 12), tile.pixel(3, 0));
        // Screen pixel centre (1.5, 2.5) comes from world (2.5, -1.5).
        QCOMPARE(turned.pixel(1, 2), tile.pixel(2, 2));
    }

    // A texture is as large as a photo: the image and the brush share the
    // caller's pixels, and filling with the brush copies none of them.
    void textureBrushSharesThePicturesPixels() {
        // Photo-sized, so a hidden copy of the pixels would be costly.
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(qRgb(0, 200, 0));
        const uchar* pixels = picture.constBits();
        const QImage& shared = picture;
        QImage target = whitePicture(64, 64);
        {
            TGPImage image(shared);
            TGPTextureBrush brush(image, WrapModeTile);
            // Equal pixel pointers show that neither the image nor the brush made a deep copy.
            QCOMPARE(image.Handle()->picture.constBits(), pixels);
            QCOMPARE(brush.Handle()->brush.textureImage().constBits(), pixels);
            TGPGraphics graphics(&target);
            graphics.RotateWorldTransform(30, MatrixOrderPrepend);
            TGPGraphicsPath path(FillModeAlternate);
            path.Handle()->path.addRect(-100, -100, 200, 200);
            QCOMPARE(graphics.FillPathInterior(&brush, &path), Ok);
            QCOMPARE(brush.Handle()->brush.textureImage().constBits(), pixels);
            // While the image and brush live, they share the picture's data, so it is not
            // detached.
            QVERIFY(!picture.isDetached());
        }
        // The 30° rotation moves the texture, but a single-colour tile still gives pure green at
        // (40, 40).
        QCOMPARE(target.pixel(40, 40), qRgb(0, 200, 0));
        // Once the wrappers are gone the picture is the sole owner again, and its pointer is
        // unchanged, so no copy on write happened.
        QVERIFY(picture.isDetached());
        QCOMPARE(picture.constBits(), pixels);
    }

    void outlineCornersAreMitred() {
        QImage picture = whitePicture(80, 80);
        {
            TGPGraphics graphics(&picture);
            graphics.SetSmoothingMode(SmoothingModeNone);
            TGPGraphicsPath path(FillModeAlternate);
            // The pen is 10 wide, so it reaches 5 px past the 20..60 square, to 15..65 on each
            // axis. (15, 15) lies inside that outer corner and (14, 14) lies outside it.
            path.Handle()->path.addRect(20, 20, 40, 40);
            TGPPen pen(MakeArgb(255, 0, 0, 0), 10);
            QCOMPARE(graphics.StrokePath(&pen, &path), Ok);
        }
        // A bevel would cut the outer corner off; a mitre fills it.
        QCOMPARE(picture.pixel(15, 15), qRgb(0, 0, 0));
        QCOMPARE(picture.pixel(64, 64), qRgb(0, 0, 0));
        QCOMPARE(picture.pixel(14, 14), qRgb(255, 255, 255));
    }

    void smoothingDecidesAntialiasing_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("smooth");
        // High speed counts as no smoothing, like none.
        QTest::newRow("none") << int(SmoothingModeNone) << false;
        QTest::newRow("high speed") << int(SmoothingModeHighSpeed) << false;
        QTest::newRow("anti-alias") << int(SmoothingModeAntiAlias) << true;
        QTest::newRow("high quality") << int(SmoothingModeHighQuality) << true;
    }
    void smoothingDecidesAntialiasing() {
        QFETCH(int, mode);
        QFETCH(bool, smooth);
        QImage picture = whitePicture(120, 60);
        {
            TGPGraphics graphics(&picture);
            QCOMPARE(graphics.SetSmoothingMode(static_cast<SmoothingMode>(mode)), Ok);
            TGPFontFamily family(kFont);
            TGPStringFormat format(0, LANG_NEUTRAL);
            TGPGraphicsPath path(FillModeAlternate);
            path.AddPathString(QStringLiteral("Aa"), -1, &family, 0, 40, {0, 0, 119, 59}, &format);
            TGPSolidBrush black(MakeArgb(255, 0, 0, 0));
            graphics.FillPathInterior(&black, &path);
        }
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
        }
        // Without antialiasing only white and black occur; smoothing adds shades in between,
        // giving more than two colours.
        QCOMPARE(colours.size() > 2, smooth);
    }

    void clearCoversTheWholeSurfaceWhateverTheTransform() {
        QImage picture = whitePicture(30, 20);
        {
            TGPGraphics graphics(&picture);
            graphics.RotateWorldTransform(33, MatrixOrderPrepend);
            // Clear ignores the 33° rotation and fills every pixel of the surface.
            QCOMPARE(graphics.Clear(MakeArgb(255, 5, 6, 7)), Ok);
        }
        QCOMPARE(testutils::countPixelsNot(picture, qRgb(5, 6, 7)), 0);
    }

    void surfaceOnNoPictureFails() {
        // A null picture and a null QImage both give a null handle, and each later call, such as
        // Clear, returns InvalidParameter.
        TGPGraphics graphics(nullptr);
        QVERIFY(graphics.Handle() == nullptr);
        QCOMPARE(graphics.LastStatus(), InvalidParameter);
        QCOMPARE(graphics.Clear(0), InvalidParameter);
        QImage empty;
        TGPGraphics onEmpty(&empty);
        QVERIFY(onEmpty.Handle() == nullptr);
    }
};

// Unlike the file name test, this one creates an application object, which the font lookups rely
// on.
QTEST_MAIN(TestGdip)
#include "test_gdip.moc"
