/*
 * Drives the watermark page's "Open image" and "Save image as" buttons through the fixture's
 * ScriptedDialogs and checks what they ask for, the title, the blank-canvas flag, the view and
 * zoom, and the files left on disk. Pictures are written by the core's own JPEG and BMP writers,
 * or built byte by byte to be damaged or oversized, each in its own Sandbox. Every test queues its
 * dialog answer before the click that asks for it. The view is judged against RenderWatermark run
 * directly on the source picture with the window's style and placement, and cleanup requires the
 * dialogs' unexpected count to be 0.
 */
#include <sys/stat.h>
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>

#include "core/image/picture_decoders.h"
#include "core/image/picture_writers.h"
#include "core/view/view_zoom.h"
#include "core/watermark/render_watermark.h"
#include "gui/app/image_view.h"
#include "main_window_fixture.h"

using marquetta::MessageKind;
using marquetta::SaveChoice;
using marquetta::TImage;

namespace {

// Four flat quarters, so that a lossy round trip still tells them apart.
QImage Quarters(int width, int height) {
    // For 1024×768, w = 512 and h = 384: the top left is red (the fill), the top right green, the
    // bottom left blue, the bottom right yellow; an odd size gives its extra column or row to the
    // right or lower quarters.
    QImage picture(width, height, QImage::Format_RGB32);
    const int w = width / 2;
    const int h = height / 2;
    picture.fill(qRgb(200, 40, 40));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (x >= w && y < h) row[x] = qRgb(40, 160, 40);
            if (x < w && y >= h) row[x] = qRgb(40, 40, 200);
            if (x >= w && y >= h) row[x] = qRgb(230, 230, 60);
        }
    }
    return picture;
}

// The mean difference of all channels: lossy codecs move single pixels at
// sharp edges a lot, the whole picture very little.
double MeanChannelDifference(const QImage& a, const QImage& b) {
    // 256 is above any real mean, whose most is 255, so a size mismatch or a null first picture
    // fails every tolerance the tests use.
    if (a.size() != b.size() || a.isNull()) return 256;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // The sum holds three values per pixel: if every pixel were 3 off in red alone, the result
    // would be 1.0.
    return sum / (3.0 * x.width() * x.height());
}

QString WriteJpeg(const testutils::Sandbox& box, const QString& name, const QImage& picture) {
    const QString path = box.path(name);
    marquetta::WriteJpegFile(picture, path);
    return path;
}

QStringList FilesIn(const QString& folder) {
    QStringList names;
    // Hidden, system and nested files are walked, so no stray file escapes a comparison; folders
    // themselves are not listed, while a file inside one reads as "my.pictures/result.bmp".
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    // Sorted, so the list compares with a literal list whatever order the iterator gives.
    names.sort();
    return names;
}

QStringList TemporaryJpegs() {
    // Compared before and after a save, so a marquetta-*.jpg left in the system's temporary folder
    // shows as a difference, whatever was there already.
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("marquetta-*.jpg")}, QDir::Files | QDir::Hidden);
}

// A JPEG whose frame header claims 65535 x 65535 pixels.
QByteArray HugeJpeg(const QByteArray& small) {
    QByteArray bytes = small;
    // Only the first baseline frame marker counts, and with none the result is empty. After FF C0
    // come two length bytes and a precision byte, so offsets 5–6 hold the height and 7–8 the
    // width, all set to FF.
    const qsizetype frame = bytes.indexOf(QByteArrayLiteral("\xFF\xC0"));
    if (frame < 0) return {};
    for (int i = 5; i < 9; ++i) bytes[frame + i] = '\xFF';
    return bytes;
}

// A BMP header claiming 20000 x 20000 pixels of 24 bits, with no pixels.
QByteArray HugeBmp() {
    QByteArray bytes(54, '\0');
    // Writes `value` little-endian, as BMP stores its fields: 20000 becomes 20 4E 00 00.
    auto put = [&bytes](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The 14-byte file header and the 40-byte info header make 54, so the file size and the pixel
    // offset are both 54 with nothing after them; 20000 × 20000 at 24 bits would need 1.2 GB of
    // pixels.
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 20000, 4);
    put(22, 20000, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bytes;
}

}  // namespace

// "Open image ...", "Save image as ..." and what they do to the view, the
// title and the files.
class MainWindowOpenSaveTest : public QObject {
    Q_OBJECT

  private:
    // Declared before f_, so it is built before the window and destroyed after it.
    testutils::OwnTemporaryFolder temporaryFolder_;
    MainWindowFixture f_;
    QImage quarters_ = Quarters(1024, 768);

    // The watermark page's own controls (other pages may reuse a name).
    template <typename T>
    T* Control(const char* name) const {
        return f_.Child<QWidget>("TabSheet1")->findChild<T*>(QLatin1String(name));
    }
    TImage* View() const { return f_.Child<TImage>("Image1"); }
    // A newly opened picture is shown whole, its shape kept.
    QSize ShownWhole(QSize picture) const {
        // Fit zoom inside the scroll box's largest viewport, so the expected size follows the room
        // the window really has.
        const QSize room = f_.Child<QScrollArea>("ScrollBox1")->maximumViewportSize();
        return marquetta::ZoomedSize(picture, marquetta::FitZoom(picture, room));
    }

    void OpenThroughDialog(const QStringList& answer) {
        // Queued first: the click asks for the file while it runs.
        f_.dialogs->openAnswers.enqueue(answer);
        Control<QPushButton>("Button1")->click();
    }

    QString OpenQuarters(const testutils::Sandbox& box, const QString& name) {
        const QString path = WriteJpeg(box, name, quarters_);
        OpenThroughDialog({path});
        return path;
    }

    void Save(const QString& fileName, int entry) {
        // `entry` is the 1-based position in the save filter checked in
        // saveDialogRemembersTheEntryAndTheName: 1 JPEG, 2 JPEG (.jpeg), 3 BMP, 4 PNG, 5 PDF, 6
        // WebP, 7 WebP lossless, 8 AVIF.
        f_.dialogs->saveAnswers.enqueue(SaveChoice{fileName, entry});
        Control<QPushButton>("Button2")->click();
    }

    // What the core draws from the clean picture with the window's style.
    QImage CoreRender() const {
        marquetta::RenderSettings settings;
        settings.HorzPlacement = f_.window->CurrentPlacement().Horz;
        settings.VertPlacement = f_.window->CurrentPlacement().Vert;
        settings.ClearBackground = f_.window->IsClearBackground();
        QImage picture;
        // A true result from RenderWatermark is taken as a failure and gives a null image.
        if (marquetta::RenderWatermark(f_.window->SourcePicture(), picture, f_.window->Style(),
                                       settings)) {
            return {};
        }
        return picture;
    }

  private Q_SLOTS:
    void init() {
        // f_ is reused across tests: each init opens a new window and types a watermark text, so
        // every render has text to draw.
        QVERIFY(f_.Open());
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Mark"));
    }

    void cleanup() {
        // Checked before Close; a fresh ScriptedDialogs then gives the next test empty answer
        // queues and records.
        QCOMPARE(f_.dialogs->unexpected, 0);
        f_.Close();
        f_.dialogs = std::make_shared<ScriptedDialogs>();
    }

    void openDialogAsksForPictures() {
        // An empty answer cancels the dialog.
        f_.dialogs->openAnswers.enqueue({});
        Control<QPushButton>("Button1")->click();
        QCOMPARE(f_.dialogs->openRequests.size(), 1);
        const marquetta::FileDialogRequest& request = f_.dialogs->openRequests.first();
        // Pairs of description and pattern split by "|"; only JPEG and BMP are offered unless
        // AllInputFormats is set, as furtherFormatsOpenWhenAskedFor shows.
        QCOMPARE(request.Filter,
                 QStringLiteral("All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|"
                                "JPEG image file (*.jpg)|*.jpg|JPEG image file (*.jpeg)|*.jpeg|"
                                "Bitmaps (*.bmp)|*.bmp"));
        QVERIFY(request.MultiSelect);
        QCOMPARE(request.InitialDir, QCoreApplication::applicationDirPath());
        // Cancelled: the canvas stays.
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta 1.2 Free"));
        QVERIFY(f_.window->IsClearBackground());
    }

    void openShowsThePicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bitmap");
        QTest::newRow("jpg") << "beach.jpg" << false;
        QTest::newRow("capital JPG") << "BEACH.JPG" << false;
        QTest::newRow("capital JPEG") << "Beach.JPEG" << false;
        QTest::newRow("bmp") << "beach.bmp" << true;
        // The title must show a name containing %2 unchanged.
        QTest::newRow("percent in the name") << "100%2 sure.bmp" << true;
    }
    void openShowsThePicture() {
        QFETCH(QString, name);
        QFETCH(bool, bitmap);
        testutils::Sandbox box;
        const QString path = box.path(name);
        if (bitmap) {
            // BMP round-trips exactly, JPEG only within a mean difference of 1, as checked below.
            marquetta::WriteBmpFile(quarters_, path);
        } else {
            marquetta::WriteJpegFile(quarters_, path);
        }
        QVERIFY(f_.window->IsClearBackground());
        // Counts renders from here on: opening must render exactly once.
        const auto renders = f_.RenderSpy();

        OpenThroughDialog({path});

        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (%1 - 1024x768)").arg(name));
        QVERIFY(!f_.window->IsClearBackground());
        QCOMPARE(renders->size(), 1);
        QVERIFY(f_.dialogs->messages.isEmpty());
        if (bitmap) {
            QCOMPARE(testutils::maxChannelDifference(f_.window->SourcePicture(), quarters_), 0);
        } else {
            QVERIFY(MeanChannelDifference(f_.window->SourcePicture(), quarters_) < 1.0);
        }
        QCOMPARE(f_.window->ViewPicture(), CoreRender());
        // The corners are the picture's, the middle carries the watermark.
        const QImage& view = f_.window->ViewPicture();
        QCOMPARE(view.pixel(0, 0), f_.window->SourcePicture().pixel(0, 0));
        QCOMPARE(view.pixel(1023, 767), f_.window->SourcePicture().pixel(1023, 767));
        QVERIFY(view != f_.window->SourcePicture());
        // An opened picture starts fitted to the viewport; Ctrl+1 then shows it at its own
        // 1024×768.
        QCOMPARE(View()->size(), ShownWhole(QSize(1024, 768)));
        QTest::keyClick(f_.window.get(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(View()->size(), QSize(1024, 768));
    }

    void firstOfSeveralFilesIsOpened() {
        testutils::Sandbox box;
        const QString first = WriteJpeg(box, QStringLiteral("first.jpg"), Quarters(300, 200));
        const QString second = WriteJpeg(box, QStringLiteral("second.jpg"), Quarters(200, 300));
        // Of several selected files only the first opens.
        OpenThroughDialog({first, second});
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (first.jpg - 300x200)"));
        QCOMPARE(f_.window->SourcePicture().size(), QSize(300, 200));
    }

    void openingAfterAClearShowsThePictureAgain() {
        testutils::Sandbox box;
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        // SpeedButton5 switches to the blank canvas, yet the title still names the last picture.
        Control<QToolButton>("SpeedButton5")->click();
        QVERIFY(f_.window->IsClearBackground());
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (beach.jpg - 1024x768)"));
        OpenQuarters(box, QStringLiteral("again.jpg"));
        QVERIFY(!f_.window->IsClearBackground());
        QCOMPARE(f_.window->ViewPicture().size(), QSize(1024, 768));
        QCOMPARE(f_.window->ViewPicture(), CoreRender());
    }

    void openingWhileFittedStaysFitted() {
        // CheckBox1 stretches the view over the room it has, so opening a picture does not change
        // the view's size.
        Control<QCheckBox>("CheckBox1")->setChecked(true);
        const QSize fitted = View()->size();
        testutils::Sandbox box;
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        QVERIFY(View()->Stretch());
        QCOMPARE(View()->size(), fitted);
        // The fitted size differs from the natural one, so the size check above is not met by
        // chance.
        QVERIFY(fitted != QSize(1024, 768));
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (beach.jpg - 1024x768)"));
        Control<QCheckBox>("CheckBox1")->setChecked(false);
        QVERIFY(!View()->Stretch());
        // Unchecking returns to the fit-whole size, not to 100 %.
        QCOMPARE(View()->size(), ShownWhole(QSize(1024, 768)));
    }

    void truncatedJpegOpens() {
        testutils::Sandbox box;
        const QString path = WriteJpeg(box, QStringLiteral("cut.jpg"), quarters_);
        QByteArray bytes = testutils::readAll(path);
        // 60 % of the bytes remain, e.g. 60 000 of a 100 000-byte file, enough for the headers and
        // the top rows.
        bytes.truncate(bytes.size() * 6 / 10);
        QVERIFY(!box.write(QStringLiteral("cut.jpg"), bytes).isEmpty());
        OpenThroughDialog({path});
        // It opens, and a warning names the file and the damage.
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages.first().kind, marquetta::MessageKind::Warning);
        QVERIFY(f_.dialogs->messages.first().text.contains(path));
        QVERIFY(f_.dialogs->messages.first().text.contains(
            QStringLiteral("Premature end of JPEG file")));
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (cut.jpg - 1024x768)"));
        // The part that arrived is the picture's.
        QVERIFY(qAbs(qRed(f_.window->SourcePicture().pixel(10, 10)) - 200) <= 8);
    }

    // Each failure is shown once, naming the file; the title, the blank
    // canvas flag and the view stay as they were, and nothing renders.
    void loadFailureKeepsTheWindow_data() {
        // `kind` says how the file at `name` is made; for "missing" nothing is made.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing.jpg"
                                 << "missing";
        QTest::newRow("empty") << "empty.jpg"
                               << "empty";
        QTest::newRow("text named .jpg") << "notes.jpg"
                                         << "text";
        QTest::newRow("text named .bmp") << "notes.bmp"
                                         << "text";
        QTest::newRow("folder named x.jpg") << "x.jpg"
                                            << "folder";
        QTest::newRow("pipe named x.jpg") << "x.jpg"
                                          << "pipe";
        QTest::newRow("huge JPEG") << "huge.jpg"
                                   << "huge jpeg";
        QTest::newRow("huge BMP") << "huge.bmp"
                                  << "huge bmp";
        QTest::newRow("other extension") << "picture.png"
                                         << "png";
    }
    void loadFailureKeepsTheWindow() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        testutils::Sandbox box;
        const QString path = box.path(name);
        if (kind == QLatin1String("empty")) QVERIFY(!box.write(name, {}).isEmpty());
        if (kind == QLatin1String("text"))
            QVERIFY(!box.write(name, QByteArrayLiteral("just some words\n")).isEmpty());
        if (kind == QLatin1String("folder")) QVERIFY(QDir(box.path()).mkdir(name));
        // A named pipe: the path exists but is not a regular file.
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == QLatin1String("huge jpeg")) {
            // Built from a real small JPEG, so only the claimed size is wrong.
            const QString small = WriteJpeg(box, QStringLiteral("small.jpg"), Quarters(64, 48));
            QVERIFY(!box.write(name, HugeJpeg(testutils::readAll(small))).isEmpty());
        }
        if (kind == QLatin1String("huge bmp")) QVERIFY(!box.write(name, HugeBmp()).isEmpty());
        // A well-formed PNG, so the error can come only from the file's type.
        if (kind == QLatin1String("png")) QVERIFY(quarters_.save(path, "PNG"));

        // First a picture, then a canvas: both flags' states must survive.
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        // After the clear the canvas flag is true while the source is still the opened picture, so
        // both must stay exactly as snapshotted.
        Control<QToolButton>("SpeedButton5")->click();
        const QString title = f_.window->windowTitle();
        const QImage view = f_.window->ViewPicture();
        const QImage source = f_.window->SourcePicture();
        const auto renders = f_.RenderSpy();

        OpenThroughDialog({path});

        QCOMPARE(f_.dialogs->messages.size(), 1);
        const ScriptedDialogs::ShownMessage& shown = f_.dialogs->messages.first();
        QCOMPARE(shown.kind, MessageKind::Error);
        QVERIFY2(shown.text.contains(name), qPrintable(shown.text));
        QCOMPARE(f_.window->windowTitle(), title);
        // Still the blank canvas: a failed open must not switch back to the picture.
        QVERIFY(f_.window->IsClearBackground());
        QCOMPARE(renders->size(), 0);
        QCOMPARE(f_.window->ViewPicture(), view);
        QCOMPARE(f_.window->SourcePicture(), source);
    }

    // With AllInputFormats=1 the open dialog lists the further formats after
    // its own entries, and a PNG opens with its clear parts laid over the
    // background colour of the controls.
    void furtherFormatsOpenWhenAskedFor() {
        auto dialogs = std::make_shared<ScriptedDialogs>();
        testutils::Sandbox box;
        box.write(QStringLiteral("marquetta.ini"), "[Options]\nAllInputFormats=1\n");
        // A window of its own, built after the settings file is written so that it can read
        // AllInputFormats=1.
        marquetta::TFrmMain window(
            marquetta::FrmMainEnvironment{dialogs, box.path(QStringLiteral("marquetta.ini")),
                                          std::make_shared<marquetta::SeededRandom>(1)});
        // Fully transparent, so each pixel shows only what it was laid over.
        QImage clear(24, 16, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QVERIFY(clear.save(box.path(QStringLiteral("clear.png"))));
        dialogs->openAnswers.enqueue({box.path(QStringLiteral("clear.png"))});
        window.findChild<QWidget*>(QStringLiteral("TabSheet1"))
            ->findChild<QPushButton*>(QStringLiteral("Button1"))
            ->click();
        QCOMPARE(dialogs->openRequests.size(), 1);
        QCOMPARE(dialogs->openRequests.first().Filter,
                 QStringLiteral("All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|"
                                "JPEG image file (*.jpg)|*.jpg|JPEG image file (*.jpeg)|*.jpeg|"
                                "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png|"
                                "TIFF (*.tif;*.tiff)|*.tif;*.tiff|WebP (*.webp)|*.webp|"
                                "HEIC (*.heic;*.heif)|*.heic;*.heif|AVIF (*.avif)|*.avif"));
        QVERIFY2(dialogs->messages.isEmpty(), "the PNG opened without a message");
        QCOMPARE(window.SourcePicture().size(), QSize(24, 16));
        const marquetta::WatermarkStyle style = window.Style();
        // The OR sets the alpha byte to FF, so the comparison holds however BackgroundColor stores
        // its alpha.
        QCOMPARE(window.SourcePicture().pixel(3, 3), style.BackgroundColor | 0xFF000000u);
    }

    void nothingToSaveBeforeTheFirstCanvas() {
        auto dialogs = std::make_shared<ScriptedDialogs>();
        testutils::Sandbox box;
        // A new window that is never shown, so no canvas exists yet when Save is clicked.
        marquetta::TFrmMain hidden(
            marquetta::FrmMainEnvironment{dialogs, box.path(QStringLiteral("marquetta.ini")),
                                          std::make_shared<marquetta::SeededRandom>(1)});
        hidden.findChild<QWidget*>(QStringLiteral("TabSheet1"))
            ->findChild<QPushButton*>(QStringLiteral("Button2"))
            ->click();
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages.first().kind, MessageKind::Information);
        QCOMPARE(dialogs->messages.first().text, QStringLiteral("Nothing to save."));
        QVERIFY(dialogs->saveRequests.isEmpty());
    }

    void cancelledSaveWritesNothing() {
        testutils::Sandbox box;
        // nullopt cancels; the fresh box must stay empty.
        f_.dialogs->saveAnswers.enqueue(std::nullopt);
        Control<QPushButton>("Button2")->click();
        QCOMPARE(f_.dialogs->saveRequests.size(), 1);
        QVERIFY(f_.dialogs->messages.isEmpty());
        QVERIFY(FilesIn(box.path()).isEmpty());
    }

    // The chosen entry decides the writer; the typed extension is replaced,
    // a missing one appended, and an earlier file is replaced.
    void saveWritesTheChosenFormat_data() {
        // `entry` picks the writer, `typed` is the name answered, `written` is the path expected
        // in the sandbox, and `tolerance` is the largest mean difference allowed from the view.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("jpg") << 1 << "result.jpg"
                             << "result.jpg" << 1.0;
        QTest::newRow("entry 1, typed png") << 1 << "result.png"
                                            << "result.jpg" << 1.0;
        QTest::newRow("entry 1, no extension") << 1 << "result"
                                               << "result.jpg" << 1.0;
        QTest::newRow("entry 2 writes .jpg") << 2 << "result.jpeg"
                                             << "result.jpg" << 1.0;
        QTest::newRow("bmp") << 3 << "result.bmp"
                             << "result.bmp" << 0.0;
        // A dot in a folder name is not taken for an extension.
        QTest::newRow("bmp, dotted folder") << 3 << "my.pictures/result"
                                            << "my.pictures/result.bmp" << 0.0;
        QTest::newRow("png") << 4 << "result.png"
                             << "result.png" << 0.0;
        QTest::newRow("png, typed jpg") << 4 << "result.jpg"
                                        << "result.png" << 0.0;
        // Lossy WebP and AVIF get 2.0, JPEG 1.0, the lossless writers 0.
        QTest::newRow("webp") << 6 << "result.png"
                              << "result.webp" << 2.0;
        QTest::newRow("webp lossless") << 7 << "result"
                                       << "result.webp" << 0.0;
        QTest::newRow("avif") << 8 << "result.avif"
                              << "result.avif" << 2.0;
    }
    void saveWritesTheChosenFormat() {
        QFETCH(int, entry);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(double, tolerance);
        testutils::Sandbox box;
        // Needed by the dotted-folder row; as a folder, FilesIn never lists it.
        QVERIFY(QDir(box.path()).mkdir(QStringLiteral("my.pictures")));
        // A file already at the expected path, which the save must overwrite: afterwards the
        // decoded file must match the view.
        QVERIFY(!box.write(written, QByteArrayLiteral("an earlier file")).isEmpty());
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        const QImage source = f_.window->SourcePicture();

        Save(box.path(typed), entry);

        QVERIFY(f_.dialogs->messages.isEmpty());
        QCOMPARE(FilesIn(box.path()), QStringList({QStringLiteral("beach.jpg"), written}));
        // Decoded with all input formats allowed, so WebP and AVIF are read as well.
        const QImage saved =
            marquetta::LoadDecodedPicture(box.path(written), {marquetta::PictureInputs::AllFormats})
                ->Pixels;
        // Compared with the view, the watermarked picture, since that is what is saved.
        QVERIFY(MeanChannelDifference(saved, f_.window->ViewPicture()) <= tolerance);
        // Saving leaves the working picture alone.
        QCOMPARE(f_.window->SourcePicture(), source);
        QCOMPARE(f_.window->windowTitle(), QStringLiteral("Marquetta (beach.jpg - 1024x768)"));
    }

    void bothJpegEntriesWriteTheSameBytes() {
        testutils::Sandbox box;
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        // No extension gives one.jpg and entry 2 also writes .jpg; equal bytes show both entries
        // write the same JPEG.
        Save(box.path(QStringLiteral("one")), 1);
        Save(box.path(QStringLiteral("two.jpeg")), 2);
        QCOMPARE(FilesIn(box.path()),
                 QStringList({QStringLiteral("beach.jpg"), QStringLiteral("one.jpg"),
                              QStringLiteral("two.jpg")}));
        QCOMPARE(testutils::readAll(box.path(QStringLiteral("two.jpg"))),
                 testutils::readAll(box.path(QStringLiteral("one.jpg"))));
    }

    void saveDialogRemembersTheEntryAndTheName() {
        testutils::Sandbox box;
        Save(box.path(QStringLiteral("a")), 4);
        Save(box.path(QStringLiteral("b")), 3);
        f_.dialogs->saveAnswers.enqueue(std::nullopt);
        Control<QPushButton>("Button2")->click();
        const QList<marquetta::FileDialogRequest>& requests = f_.dialogs->saveRequests;
        QCOMPARE(requests.size(), 3);
        // The first dialog offers entry 1 and no name; each later one offers the entry and the
        // name last chosen, "b" as answered, with no extension added.
        QCOMPARE(requests[0].FilterIndex, 1);
        QCOMPARE(requests[1].FilterIndex, 4);
        QCOMPARE(requests[2].FilterIndex, 3);
        QCOMPARE(requests[0].FileName, QString());
        QCOMPARE(requests[2].FileName, box.path(QStringLiteral("b")));
        // The order of these entries gives the entry numbers used throughout: PDF is 5.
        QCOMPARE(requests[0].Filter,
                 QStringLiteral("JPEG image file (*.jpg)|*.jpg|JPEG image file (*.jpeg)|*.jpeg|"
                                "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png|PDF (*.pdf)|*.pdf|"
                                "WebP (*.webp)|*.webp|WebP lossless (*.webp)|*.webp|"
                                "AVIF (*.avif)|*.avif"));
        QCOMPARE(requests[0].InitialDir, QCoreApplication::applicationDirPath());
    }

    void savingWhileFittedWritesTheNaturalSize() {
        testutils::Sandbox box;
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        Control<QCheckBox>("CheckBox1")->setChecked(true);
        QVERIFY(View()->Stretch());
        // Stretched, the view's size differs from the picture's, yet the file keeps the natural
        // 1024×768 and exactly the view picture's pixels.
        QVERIFY(View()->size() != QSize(1024, 768));
        Save(box.path(QStringLiteral("fitted.bmp")), 3);
        const QImage saved(box.path(QStringLiteral("fitted.bmp")));
        QCOMPARE(saved.size(), QSize(1024, 768));
        QCOMPARE(testutils::maxChannelDifference(saved, f_.window->ViewPicture()), 0);
    }

    void savingAfterAClearWritesTheCanvas() {
        testutils::Sandbox box;
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        Control<QToolButton>("SpeedButton5")->click();
        Save(box.path(QStringLiteral("canvas.bmp")), 3);
        const QImage saved(box.path(QStringLiteral("canvas.bmp")));
        // After a clear the canvas is as large as the scroll box's largest viewport and white,
        // with the watermark drawn on it.
        QCOMPARE(saved.size(), f_.Child<QScrollArea>("ScrollBox1")->maximumViewportSize());
        QCOMPARE(testutils::maxChannelDifference(saved, f_.window->ViewPicture()), 0);
        QCOMPARE(saved.pixel(0, 0), qRgb(255, 255, 255));
        QVERIFY(InkBounds(saved, qRgb(255, 255, 255)).isValid());
    }

    // The view is stamped once more from the clean picture after a PNG save,
    // not over the stamped result.
    void pngThenAStyleChangeShowsOneWatermark() {
        testutils::Sandbox box;
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        const QImage source = f_.window->SourcePicture();
        Save(box.path(QStringLiteral("stamped.png")), 4);
        QVERIFY(f_.dialogs->messages.isEmpty());
        // Changing the font size renders again; equality with CoreRender shows the render started
        // from the clean source, not from the stamped picture that was saved.
        f_.Spin("UDFontSize")->SetValue(40);
        QCOMPARE(f_.window->SourcePicture(), source);
        QCOMPARE(f_.window->ViewPicture(), CoreRender());
    }

    void interactivePdfLeavesOnlyThePdf() {
        const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
        // qpdf --check validates the PDF's structure; without qpdf the test is skipped.
        if (qpdf.isEmpty()) QSKIP("qpdf is not installed: the PDF's structure cannot be checked");
        testutils::Sandbox box;
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        const QStringList temporaryBefore = TemporaryJpegs();

        // Entry 5 replaces the typed .jpg with .pdf; no other file may remain in the box, nor any
        // new marquetta-*.jpg in the temporary folder.
        Save(box.path(QStringLiteral("album.jpg")), 5);

        QCOMPARE(f_.dialogs->messages.size(), 1);
        QCOMPARE(f_.dialogs->messages.first().kind, MessageKind::Information);
        QCOMPARE(f_.dialogs->messages.first().text, QStringLiteral("PDF creation completed!"));
        QCOMPARE(FilesIn(box.path()),
                 QStringList({QStringLiteral("album.pdf"), QStringLiteral("beach.jpg")}));
        QCOMPARE(TemporaryJpegs(), temporaryBefore);
        QProcess check;
        check.start(qpdf, {QStringLiteral("--check"), box.path(QStringLiteral("album.pdf"))});
        // Waits up to 60 seconds; exit code 0 means qpdf found no error.
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(check.exitCode(), 0);
    }

    // A write into a folder that does not exist: each writer's failure is
    // shown once, and the file's name is in the message or in its detail.
    void writeFailureIsShown_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // An empty text means the message itself must name the file; otherwise the message has
        // that fixed text and its detail names the file.
        QTest::newRow("jpg") << 1 << QString() << "x.jpg";
        QTest::newRow("bmp") << 3 << QString() << "x.bmp";
        QTest::newRow("png") << 4 << "Error write to PNG format."
                             << "x.png";
        QTest::newRow("pdf") << 5 << "Impossible sort files!"
                             << "x.pdf";
        QTest::newRow("webp") << 6 << QString() << "x.webp";
        QTest::newRow("webp lossless") << 7 << QString() << "x.webp";
        QTest::newRow("avif") << 8 << QString() << "x.avif";
    }
    void writeFailureIsShown() {
        QFETCH(int, entry);
        QFETCH(QString, text);
        QFETCH(QString, written);
        testutils::Sandbox box;
        OpenQuarters(box, QStringLiteral("beach.jpg"));
        const QStringList temporaryBefore = TemporaryJpegs();

        // The folder "missing" does not exist, so every writer fails.
        Save(box.path(QStringLiteral("missing/x")), entry);

        QCOMPARE(f_.dialogs->messages.size(), 1);
        const ScriptedDialogs::ShownMessage& shown = f_.dialogs->messages.first();
        QCOMPARE(shown.kind, MessageKind::Error);
        if (!text.isEmpty()) {
            QCOMPARE(shown.text, text);
            QVERIFY2(shown.detail.contains(written), qPrintable(shown.detail));
        } else {
            QVERIFY2(shown.text.contains(written), qPrintable(shown.text));
        }
        // Nothing is written, not even in part, and no temporary JPEG is left behind.
        QCOMPARE(FilesIn(box.path()), QStringList{QStringLiteral("beach.jpg")});
        QCOMPARE(TemporaryJpegs(), temporaryBefore);
    }
};

QTEST_MAIN(MainWindowOpenSaveTest)
#include "test_main_window_open_save.moc"
