#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "core/image/picture_decoders.h"
#include "gui/app/image_view.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/caption_panel.h"
#include "gui/batch/pictures_page.h"
#include "main_window_fixture.h"

// The picture list's preview: the selected picture, with the mark as the
// batch will write it when asked, following the selection by keys as well
// as by clicks.
class ListPreviewTest : public QObject {
    Q_OBJECT

  private:
    MainWindowFixture f_;
    std::unique_ptr<testutils::Sandbox> files_;

    marquetta::PicturesPage* Page() const {
        return f_.window->findChild<marquetta::PicturesPage*>();
    }
    QTreeWidget* List() const { return f_.Child<QTreeWidget>("ListView1"); }
    QImage Shown() const { return f_.Child<marquetta::TImage>("Image5")->Picture().copy(); }
    QString ShownName() const { return f_.Child<marquetta::TPanel>("Panel1")->toolTip(); }
    QCheckBox* ShowMark() const { return f_.Child<QCheckBox>("CheckBoxPreviewMark"); }
    QString Note() const { return f_.Child<QLabel>("LblPreviewNote")->text(); }

    // A picture of its own colours for each name.
    QString WriteSource(const QString& name, int hue) const {
        QImage picture(QSize(600, 400), QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 600, 400);
        gradient.setColorAt(0, QColor::fromHsv(hue, 160, 230));
        gradient.setColorAt(1, QColor::fromHsv((hue + 90) % 360, 200, 120));
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        const QString path = files_->path(name);
        return picture.save(path, "JPG", 92) ? path : QString();
    }

    void ClickRow(int index) {
        const QRect rect = List()->visualItemRect(List()->topLevelItem(index));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The preview a click on the row shows, as things are now.
    QImage ClickedPreview(int index) {
        ClickRow(index);
        return Shown();
    }

  private Q_SLOTS:
    void init() {
        files_ = std::make_unique<testutils::Sandbox>();
        QVERIFY(f_.Open());
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Preview (c) {file}"));
        f_.Child<QCheckBox>("ExpandVariables")->setChecked(true);
        f_.Child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        Page()->AppendListRows({WriteSource(QStringLiteral("a.jpg"), 10),
                                WriteSource(QStringLiteral("b.jpg"), 130),
                                WriteSource(QStringLiteral("c.jpg"), 250)});
    }

    void cleanup() { f_.Close(); }

    void theMarkIsOffAtFirst() {
        QVERIFY(!ShowMark()->isChecked());
        const QImage plain = ClickedPreview(0);
        ShowMark()->setChecked(true);
        QTRY_VERIFY(Shown() != plain);
    }

    // The preview with the mark is the written result, scaled as every
    // preview is.
    void theMarkedPreviewIsTheWrittenResult() {
        ShowMark()->setChecked(true);
        Page()->BatchSettings()->ComboBox1->setCurrentIndex(3);
        Page()->BatchSettings()->CheckBox2->setChecked(true);
        const QImage marked = ClickedPreview(1);
        QCOMPARE(ShownName(), QStringLiteral("b.jpg"));

        f_.Child<QToolButton>("SpeedButton8")->click();
        QVERIFY(f_.dialogs->messages.isEmpty());
        const QString written = files_->path(QStringLiteral("b_wtm.png"));
        QVERIFY(QFileInfo::exists(written));
        Page()->ShowPreview(List()->topLevelItem(1), *marquetta::DecodeAnyPicture(written));
        QCOMPARE(Shown(), marked);
        // And not the clean picture's preview.
        ShowMark()->setChecked(false);
        QTRY_VERIFY(Shown() != marked);
    }

    // Up and down move the selection and the preview with it, with or
    // without the mark; each shows what a click on the row shows.
    void arrowKeysChangeThePreview_data() {
        QTest::addColumn<bool>("mark");
        QTest::newRow("plain") << false;
        QTest::newRow("with the mark") << true;
    }
    void arrowKeysChangeThePreview() {
        QFETCH(bool, mark);
        ShowMark()->setChecked(mark);
        QList<QImage> clicked;
        for (int row = 0; row < 3; ++row) clicked << ClickedPreview(row);
        QVERIFY(clicked[0] != clicked[1] && clicked[1] != clicked[2]);

        ClickRow(0);
        List()->setFocus();
        QTRY_VERIFY(List()->hasFocus());
        QTest::keyClick(List(), Qt::Key_Down);
        QTRY_COMPARE(ShownName(), QStringLiteral("b.jpg"));
        QCOMPARE(Shown(), clicked[1]);
        QTest::keyClick(List(), Qt::Key_End);
        QTRY_COMPARE(ShownName(), QStringLiteral("c.jpg"));
        QCOMPARE(Shown(), clicked[2]);
        QTest::keyClick(List(), Qt::Key_Up);
        QTRY_COMPARE(ShownName(), QStringLiteral("b.jpg"));
        QCOMPARE(Shown(), clicked[1]);
        // Extending the selection keeps its first row in the preview.
        QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QCOMPARE(ShownName(), QStringLiteral("b.jpg"));
    }

    // A random placement is drawn for each file of the run: the preview
    // shows the style's own place and says so.
    void aRandomPlacementIsNamed() {
        ShowMark()->setChecked(true);
        const QImage atStylesPlace = ClickedPreview(0);
        QVERIFY(Note().isEmpty());
        Page()->BatchSettings()->CheckBox1->setChecked(true);
        QCOMPARE(ClickedPreview(0), atStylesPlace);
        QVERIFY(Note().contains(QStringLiteral("random")));
        // Mouse placement takes no random place.
        f_.Child<QCheckBox>("CheckBox2")->setChecked(true);
        ClickRow(0);
        QVERIFY(Note().isEmpty());
    }

    // A change of the style draws the shown preview again.
    void theMarkedPreviewFollowsTheStyle() {
        ShowMark()->setChecked(true);
        const QImage before = ClickedPreview(2);
        f_.Child<QLineEdit>("EdtString")->setText(QStringLiteral("Another text"));
        QTRY_VERIFY(Shown() != before);
        QCOMPARE(ShownName(), QStringLiteral("c.jpg"));
        const QImage after = Shown();
        QCOMPARE(ClickedPreview(2), after);
    }
};

QTEST_MAIN(ListPreviewTest)
#include "test_list_preview.moc"
