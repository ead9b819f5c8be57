#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "gui/app/image_view.h"
#include "gui/app/string_grid.h"
#include "main_window_fixture.h"

using marquetta::SaveChoice;
using marquetta::TImage;
using marquetta::TStringGrid;

// Undo and redo of the style through the window's keys and menu.
class StyleUndoTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<MainWindowFixture> f_;
    int styleFiles_ = 0;

    // The whole style as a style file keeps it.
    QByteArray StyleFile() {
        const QString file = f_->sandbox.path(QStringLiteral("style%1.ini").arg(++styleFiles_));
        f_->dialogs->saveAnswers.enqueue(SaveChoice{file, 1});
        f_->Child<QPushButton>("SaveStyle")->click();
        return testutils::readAll(file);
    }

    // Each key is an event of its own, as a user's are; the window makes its
    // steps between events.
    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }
    void Undo() { Key(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier); }
    void Redo(Qt::Key key) {
        Key(QApplication::focusWidget(), key,
            key == Qt::Key_Z ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    }

    QPoint CellCentre(int col, int row) const {
        auto* grid = f_->Child<TStringGrid>("StringGrid1");
        for (int y = 0; y < grid->height(); ++y)
            for (int x = 0; x < grid->width(); ++x)
                if (grid->MouseToCell({x, y}) == QPoint(col, row)) return {x + 2, y + 2};
        qFatal("no cell %d,%d", col, row);
    }

    // One thing a user does that changes several parts of the style.
    void Do(const QString& action) {
        if (action == "strip click") {
            auto* strip = f_->Child<TImage>("Image2");
            QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, 3));
        } else if (action == "grid click") {
            QTest::mouseClick(f_->Child<TStringGrid>("StringGrid1"), Qt::LeftButton, {},
                              CellCentre(2, 2));
        } else if (action == "quality menu") {
            f_->Child<QAction>("MIRenderQualityLow")->trigger();
        } else if (action == "colour dialog") {
            f_->dialogs->colourAnswers.enqueue(QColor(1, 2, 3, 4));
            f_->Child<QToolButton>("BtnInnerColour")->click();
        } else if (action == "texture") {
            const QString file = f_->sandbox.path(QStringLiteral("texture.bmp"));
            QImage texture(8, 8, QImage::Format_RGB32);
            texture.fill(Qt::darkMagenta);
            if (!texture.save(file, "BMP")) qFatal("cannot write the texture");
            f_->dialogs->openAnswers.enqueue({file});
            f_->Child<QPushButton>("Button4")->click();
        } else if (action == "loaded style") {
            const QString file = f_->sandbox.path(QStringLiteral("loaded.ini"));
            QFile style(file);
            if (!style.open(QIODevice::WriteOnly)) qFatal("cannot write the style");
            style.write(
                "[Options]\nUDFontSize=40\nEdtString=Loaded\nCheckBox2=1\n"
                "[LayoutEffects]\nShadow=1\n");
            style.close();
            f_->dialogs->openAnswers.enqueue({file});
            f_->Child<QPushButton>("LoadStyle")->click();
        }
        QCoreApplication::processEvents();
    }

  private Q_SLOTS:
    // The window starts with the font the fixture chooses, so that choosing
    // it is no step.
    void init() {
        f_ = std::make_unique<MainWindowFixture>();
        QFile settings(f_->sandbox.path(QStringLiteral("marquetta.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Options]\nFontName=DejaVu Sans\n");
        settings.close();
        QVERIFY(f_->Open());
        QCoreApplication::processEvents();
    }
    void cleanup() { f_.reset(); }

    // Typing into the text is one step, stepping the font size another; the
    // keys work while the focus is in the very controls that were edited.
    void stepsOfOneControlAreOneStep() {
        const QByteArray start = StyleFile();
        const QImage startView = f_->window->ViewPicture();
        auto* text = f_->Child<QLineEdit>("EdtString");
        text->setFocus();
        text->selectAll();
        for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C}) Key(text, key);
        QCOMPARE(text->text(), QStringLiteral("abc"));
        const QByteArray typed = StyleFile();
        const QImage typedView = f_->window->ViewPicture();

        auto* size = f_->Spin("UDFontSize");
        size->setFocus();
        for (int i = 0; i < 4; ++i) Key(size, Qt::Key_Up);
        const QByteArray stepped = StyleFile();
        QCOMPARE(size->Value(), 72);

        Undo();
        QCOMPARE(StyleFile(), typed);
        QCOMPARE(f_->window->ViewPicture(), typedView);
        text->setFocus();
        Undo();
        QCOMPARE(StyleFile(), start);
        QCOMPARE(f_->window->ViewPicture(), startView);
        QVERIFY(!f_->Child<QAction>("MIUndo")->isEnabled());

        Redo(Qt::Key_Z);
        QCOMPARE(StyleFile(), typed);
        Redo(Qt::Key_Y);
        QCOMPARE(StyleFile(), stepped);
        QVERIFY(!f_->Child<QAction>("MIRedo")->isEnabled());
    }

    // Whatever one action changes is undone and redone as one step.
    void oneActionIsOneStep_data() {
        QTest::addColumn<QString>("action");
        for (const char* action : {"strip click", "grid click", "quality menu", "colour dialog",
                                   "texture", "loaded style"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void oneActionIsOneStep() {
        QFETCH(QString, action);
        // A click on the grid also ends the mouse placement and its offsets;
        // a texture is loaded into a checked "Use texture fill".
        f_->Child<QCheckBox>("CheckBox2")->setChecked(true);
        f_->Spin("SpinEdit1")->SetValue(30);
        f_->Child<QCheckBox>("CheckBox3")->setChecked(true);
        QCoreApplication::processEvents();
        const QByteArray before = StyleFile();
        Do(action);
        const QByteArray after = StyleFile();
        QVERIFY(after != before);
        if (action == "grid click") QCOMPARE(f_->window->CurrentPlacement().Horz, 2);

        f_->Child<QAction>("MIUndo")->trigger();
        QCOMPARE(StyleFile(), before);
        QVERIFY(f_->Child<QAction>("MIUndo")->isEnabled());
        f_->Child<QAction>("MIRedo")->trigger();
        QCOMPARE(StyleFile(), after);
    }

    // The picture stays what was opened last; only the style goes back.
    void thePictureIsNoPartOfIt() {
        const auto open = [&](const QString& name, int width) {
            const QString file = f_->sandbox.path(name);
            QImage picture(width, 40, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            QVERIFY(picture.save(file, "BMP"));
            f_->window->OpenWorkingPicture(file);
            QCoreApplication::processEvents();
        };
        open(QStringLiteral("a.bmp"), 120);
        const QByteArray before = StyleFile();
        f_->Spin("UDInnerRed")->SetValue(3);
        QCoreApplication::processEvents();
        open(QStringLiteral("b.bmp"), 140);
        f_->Child<QAction>("MIUndo")->trigger();
        QCOMPARE(StyleFile(), before);
        QCOMPARE(f_->window->SourcePicture().width(), 140);
        QCOMPARE(f_->window->ViewPicture().width(), 140);
        QVERIFY(!f_->Child<QAction>("MIUndo")->isEnabled());
    }

    // The window's menu keeps its entries and their order; undo and redo
    // come after them and say whether there is a step.
    void menuEntriesComeAfterTheWindowsOwn() {
        QStringList names;
        for (const QAction* item : f_->Child<QMenu>("PMRenderProperties")->actions())
            names << item->objectName();
        QCOMPARE(names, (QStringList{"MIRenderQuality", "MIRenderSmooth", "N2", "Clearpaintbox1",
                                     "N3", "MIUndo", "MIRedo"}));
        QVERIFY(!f_->Child<QAction>("MIUndo")->isEnabled());
        QVERIFY(!f_->Child<QAction>("MIRedo")->isEnabled());
        f_->Child<QCheckBox>("CheckBox2")->setChecked(true);
        QCoreApplication::processEvents();
        QVERIFY(f_->Child<QAction>("MIUndo")->isEnabled());
        f_->Child<QAction>("MIUndo")->trigger();
        QVERIFY(!f_->Child<QCheckBox>("CheckBox2")->isChecked());
        QVERIFY(f_->Child<QAction>("MIRedo")->isEnabled());
    }

    // "Fit to Window" is the view's, not the style's.
    void fitToWindowMakesNoStep() {
        f_->Child<QCheckBox>("CheckBox1")->setChecked(true);
        QCoreApplication::processEvents();
        QVERIFY(!f_->Child<QAction>("MIUndo")->isEnabled());
    }
};

QTEST_MAIN(StyleUndoTest)
#include "test_style_undo.moc"
