#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "gui/batch/batch_settings_dialog.h"

using namespace marquetta;

namespace {

// The width a label's or a check box's text needs, beside its own parts.
int NeededWidth(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() +
               2 * label->frameWidth();
    return control->sizeHint().width();
}

}  // namespace

// The batch settings dialog lays itself out for its texts: in any font size
// and at any scale factor (the test also runs with QT_SCALE_FACTOR=2), every
// text fits its control and no control covers another.
class BatchSettingsDialogTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void scaleFactorIsTheOneAsked() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
        QCOMPARE(form.devicePixelRatio(), factor.isEmpty() ? 1.0 : factor.toDouble());
    }

    void textsFit_data() {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("the system font") << 0;
        QTest::newRow("13 px") << 13;
        QTest::newRow("20 px") << 20;
        QTest::newRow("32 px") << 32;
    }
    void textsFit() {
        QFETCH(int, pixelSize);
        const QFont systemFont = QApplication::font();
        if (pixelSize > 0) {
            QFont font = systemFont;
            font.setPixelSize(pixelSize);
            QApplication::setFont(font);
        }
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setFont(systemFont);

        const QList<QWidget*> texts{form.Label1,    form.Label2,    form.Label3,   form.CheckBox1,
                                    form.CheckBox2, form.CheckBox3, form.CheckBox5};
        for (const QWidget* control : texts) {
            QVERIFY2(NeededWidth(control) <= control->width(), qPrintable(control->objectName()));
            QVERIFY2(control->sizeHint().height() <= control->height(),
                     qPrintable(control->objectName()));
        }
        QVERIFY(form.Button1->sizeHint().width() <= form.Button1->width());
        // The lists show their longest item whole.
        for (const QComboBox* list : {form.ComboBox1, form.ComboBox2})
            QVERIFY2(list->sizeHint().width() <= list->width(), qPrintable(list->objectName()));

        // Nothing covers another control, and everything lies inside the dialog.
        const QList<QWidget*> controls{form.Label1,    form.ComboBox1, form.Label2,
                                       form.ComboBox2, form.Label3,    form.SpinBox1,
                                       form.CheckBox1, form.CheckBox2, form.CheckBox3,
                                       form.CheckBox5, form.Button1};
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QVERIFY(form.rect().contains(controls[i]->geometry()));
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + QLatin1String(" covers ") +
                                    controls[j]->objectName()));
        }

        // The design's order: the label left of the list on the first row,
        // the boxes under it, the button across the width at the bottom.
        QVERIFY(form.Label1->geometry().right() < form.ComboBox1->geometry().left());
        QVERIFY(form.ComboBox1->geometry().bottom() < form.ComboBox2->geometry().top());
        QVERIFY(form.Label2->geometry().right() < form.ComboBox2->geometry().left());
        QVERIFY(form.ComboBox2->geometry().bottom() < form.CheckBox1->geometry().top());
        QVERIFY(form.ComboBox2->geometry().bottom() < form.CheckBox5->geometry().top());
        QVERIFY(form.CheckBox5->geometry().bottom() < form.SpinBox1->geometry().top());
        QVERIFY(form.Label3->geometry().right() < form.SpinBox1->geometry().left());
        QVERIFY(form.SpinBox1->geometry().bottom() < form.CheckBox1->geometry().top());
        QVERIFY(form.CheckBox1->geometry().bottom() < form.CheckBox2->geometry().top());
        QVERIFY(form.CheckBox2->geometry().bottom() < form.Button1->geometry().top());
        QCOMPARE(form.Button1->geometry().left(), form.CheckBox1->geometry().left());
        QCOMPARE(form.Button1->geometry().right(), form.ComboBox1->geometry().right());

        // A fixed border, at least as large as designed.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(form.width() >= qRound(241 * form.logicalDpiX() / 120.0));
    }

    // "JPEG results" offers the three modes, re-encode first.
    void jpegResultsChoices() {
        TForm1 form;
        QCOMPARE(form.ComboBox2->count(), 3);
        QCOMPARE(form.ComboBox2->itemText(0), QStringLiteral("Re-encode at quality 100"));
        QCOMPARE(form.ComboBox2->itemText(1),
                 QStringLiteral("Exact: untouched areas kept bit for bit"));
        QCOMPARE(form.ComboBox2->itemText(2), QStringLiteral("Keep the source's quality"));
        QCOMPARE(form.JpegResultsChoice(), JpegResults::Reencode);
        form.ComboBox2->setCurrentIndex(2);
        QCOMPARE(form.JpegResultsChoice(), JpegResults::KeepQuality);
    }

    // The choice is offered only for the formats that are or embed a JPEG.
    void jpegResultsOnlyForJpegAndPdf() {
        TForm1 form;
        const QList<bool> offered = {true, true, false, false, true, false, false, false};
        QCOMPARE(form.ComboBox1->count(), offered.size());
        for (int index = 0; index < offered.size(); ++index) {
            form.ComboBox1->setCurrentIndex(index);
            QCOMPARE(form.ComboBox2->isEnabled(), offered[index]);
            QCOMPARE(form.Label2->isEnabled(), offered[index]);
        }
        form.ComboBox1->setCurrentIndex(0);
        QVERIFY(form.ComboBox2->isEnabled());
    }

    // The quality is offered only for the formats it decides: lossy WebP and
    // AVIF; it runs from 1 to 100 and starts at 90.
    void outputQualityOnlyForLossyWebpAndAvif() {
        TForm1 form;
        QVERIFY(!form.SpinBox1->isEnabled());
        QCOMPARE(form.SpinBox1->minimum(), 1);
        QCOMPARE(form.SpinBox1->maximum(), 100);
        QCOMPARE(form.OutputQuality(), 90);
        const QList<bool> offered = {false, false, false, false, false, true, false, true};
        QCOMPARE(form.ComboBox1->count(), offered.size());
        for (int index = offered.size() - 1; index >= 0; --index) {
            form.ComboBox1->setCurrentIndex(index);
            QCOMPARE(form.SpinBox1->isEnabled(), offered[index]);
            QCOMPARE(form.Label3->isEnabled(), offered[index]);
        }
        form.SpinBox1->setValue(35);
        QCOMPARE(form.OutputQuality(), 35);
    }

    // Larger type makes a larger dialog, not a cut text.
    void growsWithItsFont() {
        TForm1 small;
        const QSize before = small.size();
        QFont font = QApplication::font();
        font.setPixelSize(40);
        TForm1 large;
        large.setFont(font);
        large.show();
        QVERIFY(QTest::qWaitForWindowExposed(&large));
        QVERIFY(large.width() > before.width());
        QVERIFY(large.height() > before.height());
        QVERIFY(NeededWidth(large.CheckBox1) <= large.CheckBox1->width());
    }
};

QTEST_MAIN(BatchSettingsDialogTest)
#include "test_batch_settings_dialog.moc"
