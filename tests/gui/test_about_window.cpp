/*
 * Tests the About window TForm34. It covers the fading separator line drawn into its background
 * picture, the fixed layout and texts of its labels, and the bold maroon highlight of the web and
 * e-mail labels as the pointer moves. It also covers opening their addresses on click and closing
 * the modal dialog. The window gets an opener callback in place of the desktop's, so tests record
 * the addresses asked for and choose whether opening succeeds. ScriptedDialogs captures the
 * warning shown when opening fails. Hover is driven by sending synthetic mouse-move events
 * straight to the widgets.
 */
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "gui/about/about.h"
#include "scripted_dialogs.h"
#include "testutils.h"

using namespace marquetta;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
// The row of the About picture that holds the separator line.
constexpr int kSeparatorY = 136;

QRgb grey(int g) {
    return qRgb(g, g, g);
}

void moveOver(QWidget* widget) {
    // A plain pointer move to the widget's centre, with no button held, given in both local and
    // global coordinates.
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the event at once, so a label's look can be checked right afterwards
    // without running the event loop.
    QApplication::sendEvent(widget, &move);
}

// The highlighted look is bold text in maroon, RGB 128, 0, 0.
bool isHighlighted(const QLabel* label) {
    return label->font().bold() &&
           label->palette().color(QPalette::WindowText) == QColor(128, 0, 0);
}

bool isPlain(const QLabel* label) {
    return !label->font().bold() &&
           label->palette().color(QPalette::WindowText) == QColor(Qt::black);
}

// Pixels of a clearly red hue, as maroon text leaves them.
qsizetype reddishPixels(QWidget* widget) {
    // Red must beat green by more than 60 while green equals blue. White, black and the greys of
    // plain text have equal channels and fail; maroon and its blends with white keep green equal
    // to blue and pass.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    qsizetype n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > qGreen(p) + 60 && qGreen(p) == qBlue(p);
        }
    }
    return n;
}

class Window {
  public:
    // Members are built in declaration order, so opened, opens and dialogs exist before form. The
    // form is given the dialogs and a callback that records each address and answers with the
    // current value of opens.
    Window()
        : form(
              nullptr,
              [this](const QUrl& url) {
                  opened << url;
                  return opens;
              },
              dialogs) {}
    QLabel* label(const char* name) { return form.findChild<QLabel*>(QLatin1String(name)); }
    QWidget* widget(const QString& name) { return form.findChild<QWidget*>(name); }

    QList<QUrl> opened;
    // Whether the desktop has a program for the addresses.
    bool opens = true;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    TForm34 form;
};

}  // namespace

class TestAboutWindow : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void fade_data() {
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("g");
        // Fixed points of SeparatorGrey: k 0 gives black, and k 124, the last fading step, gives
        // 254, just short of white.
        const QList<std::pair<int, int>> values{{0, 0},     {1, 2},    {9, 18},   {10, 21},
                                                {30, 61},   {50, 102}, {70, 143}, {90, 185},
                                                {110, 226}, {124, 254}};
        for (const auto& [k, g] : values) QTest::addRow("g(%d)", k) << k << g;
    }
    void fade() {
        QFETCH(int, k);
        QFETCH(int, g);
        QCOMPARE(SeparatorGrey(k), g);
    }

    void fadeRisesByTwoOrThree() {
        // Going from 0 at k 0 to 254 at k 124 in 124 steps of 2 or 3 means 254 = 124×2 + 6, which
        // forces exactly six steps of 3.
        for (int k = 1; k <= 124; ++k) {
            const int step = SeparatorGrey(k) - SeparatorGrey(k - 1);
            QVERIFY2(step == 2 || step == 3, qPrintable(QStringLiteral("k = %1").arg(k)));
        }
    }

    void separatorPixels_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("grey");
        // The black run covers x 150 to 227, which is 78 pixels. The fade runs outward on both
        // sides, with pixels 150-k and 227+k taking SeparatorGrey(k). So x 26 and x 351 are the
        // palest at 254, and x 25 and x 352 are white.
        QTest::newRow("x=0 white") << 0 << 255;
        QTest::newRow("x=25 white") << 25 << 255;
        QTest::newRow("x=26 g(124)") << 26 << 254;
        QTest::newRow("x=140 g(10)") << 140 << 21;
        QTest::newRow("x=149 g(1)") << 149 << 2;
        QTest::newRow("x=150 black") << 150 << 0;
        QTest::newRow("x=227 black") << 227 << 0;
        QTest::newRow("x=228 g(1)") << 228 << 2;
        QTest::newRow("x=237 g(10)") << 237 << 21;
        QTest::newRow("x=351 g(124)") << 351 << 254;
        QTest::newRow("x=352 white") << 352 << 255;
        QTest::newRow("x=376 white") << 376 << 255;
    }
    void separatorPixels() {
        QFETCH(int, x);
        QFETCH(int, grey);
        Window window;
        QCOMPARE(window.form.Picture().pixel(x, kSeparatorY), ::grey(grey));
        // What the window shows on screen is that picture.
        window.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        const QImage shown = window.form.grab().toImage();
        QCOMPARE(shown.pixel(x, kSeparatorY), ::grey(grey));
    }

    void separatorIsOneBlackRunAndTwoFades() {
        Window window;
        const QImage& picture = window.form.Picture();
        // The picture must be at least 377 by 237, so the indexes below stay in bounds.
        QVERIFY(picture.width() >= 377 && picture.height() >= 237);
        for (int x = 150; x <= 227; ++x) QCOMPARE(picture.pixel(x, kSeparatorY), grey(0));
        for (int k = 0; k <= 124; ++k) {
            QCOMPARE(picture.pixel(150 - k, kSeparatorY), grey(SeparatorGrey(k)));
            QCOMPARE(picture.pixel(227 + k, kSeparatorY), grey(SeparatorGrey(k)));
        }
        // Nothing else is drawn: 78 black pixels and 2 × 124 fading ones.
        QCOMPARE(testutils::countPixelsNot(picture, kWhite), qsizetype(78 + 2 * 124));
    }

    void backgroundFollowsTheWidth() {
        QImage picture(600, 20, QImage::Format_RGB32);
        // With width 500 the black run ends at 500-150 = 350, just as with 377 it ends at 227. It
        // spans 150 to 350, 201 pixels, and the right fade runs from 351 to 474. Neither picture
        // is filled first, so the white counts require the function itself to paint every other
        // pixel white.
        DrawAboutBackground(picture, 500, 5);
        QCOMPARE(picture.pixel(150, 5), grey(0));
        QCOMPARE(picture.pixel(350, 5), grey(0));
        QCOMPARE(picture.pixel(351, 5), grey(2));
        QCOMPARE(picture.pixel(474, 5), grey(254));
        QCOMPARE(picture.pixel(475, 5), kWhite);
        QCOMPARE(testutils::countPixelsNot(picture, kWhite), qsizetype(201 + 2 * 124));
        // A picture too small for the line is white, not a crash.
        QImage tiny(10, 3, QImage::Format_RGB32);
        // Row 136 lies outside a picture 3 rows high, so no line is drawn at all.
        DrawAboutBackground(tiny, 377, 136);
        QCOMPARE(testutils::countPixelsNot(tiny, kWhite), qsizetype(0));
    }

    void layoutAndTexts() {
        Window window;
        TForm34& form = window.form;
        QCOMPARE(form.windowTitle(), QStringLiteral("About"));
        QCOMPARE(form.size(), QSize(377, 237));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(window.widget(QStringLiteral("Image1"))->geometry(), QRect(0, 0, 377, 237));

        QCOMPARE(window.label("Label1")->text(), QStringLiteral("Marquetta"));
        QCOMPARE(window.label("Label1")->font().pixelSize(), 20);
        QVERIFY(window.label("Label1")->font().bold());
        QCOMPARE(window.label("Label3")->text(), QStringLiteral("Version: 1.2"));
        QVERIFY(window.label("Label3")->font().bold());
        QCOMPARE(window.label("Label4")->text(), QStringLiteral("The Marquetta developers"));
        QCOMPARE(window.label("Label5")->text(),
                 QStringLiteral("Web-site: https://www.example.org/marquetta"));
        QCOMPARE(window.label("Label6")->text(), QStringLiteral("E-mail: marquetta@example.org"));
        const QList<std::pair<const char*, QPoint>> positions{
            {"Label1", {8, 16}},  {"Label3", {8, 56}},   {"Label4", {192, 56}},
            {"Label5", {16, 88}}, {"Label6", {16, 104}}, {"Label7", {8, 153}},
            {"Label8", {8, 200}}, {"Label9", {8, 216}}};
        for (const auto& [name, position] : positions) {
            QCOMPARE(window.label(name)->pos(), position);
        }
        // The Close button sits at 1, 1 inside Panel2, so its geometry is relative to the panel.
        QCOMPARE(window.widget(QStringLiteral("Panel2"))->geometry(), QRect(280, 200, 90, 29));
        auto* close = form.findChild<QPushButton*>(QStringLiteral("SpeedButton1"));
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QCOMPARE(close->geometry(), QRect(1, 1, 88, 27));
        // Every label fills its own white background instead of letting the picture show through.
        for (QLabel* label : form.findChildren<QLabel*>()) {
            QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::white));
            QVERIFY(label->autoFillBackground());
        }
        QVERIFY(isPlain(window.label("Label5")));
        QVERIFY(isPlain(window.label("Label6")));
        // Both links show a pointing hand under the pointer.
        QCOMPARE(window.label("Label5")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(window.label("Label6")->cursor().shape(), Qt::PointingHandCursor);
    }

    void descriptionBreaksAfterThroughAn() {
        Window window;
        QLabel* label = window.label("Label7");
        QCOMPARE(label->geometry(), QRect(8, 153, 361, 40));
        QVERIFY(!label->wordWrap());
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        // The description has one hard break and no word wrap, so the break after " through an" is
        // the only place it splits.
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(QLatin1String(" through an")));
        // Both lines fit, so the break is the only one and nothing is cut off.
        const QFontMetrics metrics(label->font());
        for (const QString& line : lines) {
            // Each line must fit the 361-pixel width and both lines the 40-pixel height, or the
            // centred text would be cut off.
            QVERIFY2(metrics.horizontalAdvance(line) <= label->width(), qPrintable(line));
        }
        QVERIFY(2 * metrics.lineSpacing() <= label->height());
    }

    void textsStayInTheirPlaces() {
        Window window;
        const QRect client = window.form.rect();
        const QRect panel = window.widget(QStringLiteral("Panel2"))->geometry();
        for (const char* name : {"Label1", "Label3", "Label4", "Label8", "Label9"}) {
            const QLabel* label = window.label(name);
            QVERIFY2(client.contains(label->geometry()), name);
            QVERIFY2(!label->geometry().intersects(panel), name);
            // A size hint wider than the label would mean clipped text.
            QVERIFY2(label->sizeHint().width() <= label->width(), name);
        }
        QVERIFY(!window.label("Label3")->geometry().intersects(window.label("Label4")->geometry()));
        // The links still fit when bold.
        window.form.Label5MouseMove();
        QVERIFY(client.contains(window.label("Label5")->geometry()));
        window.form.Label6MouseMove();
        QVERIFY(client.contains(window.label("Label6")->geometry()));
        QVERIFY(!window.label("Label6")->geometry().intersects(window.label("Label5")->geometry()));
    }

    void hover_data() {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("mail");
        QTest::newRow("onto the web label") << QStringList{"Label5"} << true << false;
        QTest::newRow("onto the e-mail label") << QStringList{"Label6"} << false << true;
        // Moving from one link to the other moves the highlight across, so only the last link is
        // highlighted.
        QTest::newRow("web, then e-mail") << QStringList{"Label5", "Label6"} << false << true;
        QTest::newRow("e-mail, then web") << QStringList{"Label6", "Label5"} << true << false;
        // Only the background, Image1, clears a highlight. The other labels, the Close button and
        // its panel leave it as it was.
        QTest::newRow("web, then background") << QStringList{"Label5", "Image1"} << false << false;
        QTest::newRow("e-mail, then background")
            << QStringList{"Label6", "Image1"} << false << false;
        QTest::newRow("background only") << QStringList{"Image1"} << false << false;
        QTest::newRow("web, then description keeps it")
            << QStringList{"Label5", "Label7"} << true << false;
        QTest::newRow("web, then the notice keeps it")
            << QStringList{"Label5", "Label8"} << true << false;
        QTest::newRow("e-mail, then the Close button keeps it")
            << QStringList{"Label6", "SpeedButton1"} << false << true;
        QTest::newRow("e-mail, then the Close panel keeps it")
            << QStringList{"Label6", "Panel2"} << false << true;
        // A highlight survives passing over other labels and is cleared only on reaching the
        // background.
        QTest::newRow("kept, until the background")
            << QStringList{"Label6", "Label1", "Label4", "Image1"} << false << false;
    }
    void hover() {
        QFETCH(QStringList, path);
        QFETCH(bool, web);
        QFETCH(bool, mail);
        Window window;
        window.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        for (const QString& name : path) {
            QWidget* target = window.widget(name);
            QVERIFY2(target, qPrintable(name));
            moveOver(target);
        }
        QLabel* webLabel = window.label("Label5");
        QLabel* mailLabel = window.label("Label6");
        QVERIFY(web ? isHighlighted(webLabel) : isPlain(webLabel));
        QVERIFY(mail ? isHighlighted(mailLabel) : isPlain(mailLabel));
        // And it shows: maroon text only on a highlighted label.
        QCOMPARE(reddishPixels(webLabel) > 0, web);
        QCOMPARE(reddishPixels(mailLabel) > 0, mail);
        // Moving alone must never open an address.
        QVERIFY(window.opened.isEmpty());
    }

    void highlightSurvivesHidingTheWindow() {
        Window window;
        window.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        moveOver(window.label("Label5"));
        moveOver(window.widget(QStringLiteral("SpeedButton1")));
        // Hiding and showing the window again must not reset the highlight; the next move over the
        // background clears it.
        window.form.hide();
        window.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        QVERIFY(isHighlighted(window.label("Label5")));
        moveOver(window.widget(QStringLiteral("Image1")));
        QVERIFY(isPlain(window.label("Label5")));
    }

    // An address that no program opens is told, with the address, once.
    void linkClick_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<bool>("opens");
        const QUrl web(QStringLiteral("https://www.example.org/marquetta"));
        const QUrl mail(QStringLiteral("mailto:marquetta@example.org"));
        QTest::newRow("web") << "Label5" << web << true;
        QTest::newRow("e-mail") << "Label6" << mail << true;
        QTest::newRow("web, no browser") << "Label5" << web << false;
        QTest::newRow("e-mail, no mail program") << "Label6" << mail << false;
    }
    void linkClick() {
        QFETCH(QString, label);
        QFETCH(QUrl, address);
        QFETCH(bool, opens);
        Window window;
        window.opens = opens;
        window.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        auto* link = window.form.findChild<QLabel*>(label);
        moveOver(link);
        QVERIFY(isHighlighted(link));
        // A click at 5, 5 inside the highlighted link asks the callback to open its address
        // exactly once.
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(window.opened, QList<QUrl>{address});
        if (opens) {
            QVERIFY(window.dialogs->messages.isEmpty());
        } else {
            // When the callback reports failure, a single warning naming the address is shown
            // through the dialogs.
            QCOMPARE(window.dialogs->messages.size(), 1);
            QCOMPARE(window.dialogs->messages.first().kind, MessageKind::Warning);
            QCOMPARE(window.dialogs->messages.first().text,
                     QStringLiteral("Cannot open %1: no program on this system opens it.")
                         .arg(address.toString()));
        }
        // Plain although the pointer is still over it, until it moves again.
        QVERIFY(isPlain(window.label("Label5")));
        // After a click both links are plain, even with the pointer still over one. Another move
        // over it highlights it again without opening the address a second time.
        QVERIFY(isPlain(window.label("Label6")));
        moveOver(link);
        QVERIFY(isHighlighted(link));
        QCOMPARE(window.opened.size(), 1);
    }

    void pressWithoutReleaseOverTheLinkOpensNothing() {
        Window window;
        window.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        QLabel* link = window.label("Label5");
        QTest::mousePress(link, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The release lands outside the label at x -20, and a right click is not a left one, so
        // neither opens the address.
        QTest::mouseRelease(link, Qt::LeftButton, Qt::NoModifier, QPoint(-20, 5));
        QTest::mouseClick(link, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(window.opened.isEmpty());
    }

    void closeEndsTheModalShow() {
        Window window;
        auto* close = window.form.findChild<QPushButton*>(QStringLiteral("SpeedButton1"));
        bool clicked = false;
        // The zero-delay timer runs inside exec's own event loop, so the window is already visible
        // when Close is clicked, and that click must end exec.
        QTimer::singleShot(0, &window.form, [&] {
            clicked = window.form.isVisible();
            QTest::mouseClick(close, Qt::LeftButton);
        });
        window.form.exec();
        QVERIFY(clicked);
        QVERIFY(!window.form.isVisible());
        // It can be shown again.
        QTimer::singleShot(0, &window.form, [&] { window.form.SpeedButton1Click(); });
        window.form.exec();
        QVERIFY(!window.form.isVisible());
    }
};

QTEST_MAIN(TestAboutWindow)
#include "test_about_window.moc"
