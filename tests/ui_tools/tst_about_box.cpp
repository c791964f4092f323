/*
 * Tests the about box: a fixed-size dialog built on a shown main window, with its lines of text,
 * its logo, its centring and the keys and close request that dismiss it. init builds a fresh main
 * window and box for every test. cleanup drops them after putting the language back to Chinese,
 * which the plain tests expect. Tests that need the box open go through runBox. runBox arms a
 * callback before the blocking showCentred call and closes the box from inside that callback, so
 * every such test returns. Data-driven tests choose a language, a main-window place or a key for
 * each row.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "base/version.h"
#include "tool_test_support.h"
#include "ui/about_box.h"
#include "ui/language.h"

using namespace quorix;

// Lets the language enum be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(quorix::UiLanguage)
using testing::whenModalOpens;

// Holds the main window and the box each test works on; init rebuilds both before every test.
class AboutBoxTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void windowAndLayout();
    void textsFitEachLanguage_data();
    void textsFitEachLanguage();
    void logo();
    void centredOnTheMainWindow_data();
    void centredOnTheMainWindow();
    void centredAnewAfterTheMainWindowMoved();
    void keys_data();
    void keys();
    void closeBox();

  private:
    // Shows the box through showCentred and runs `whileOpen` while it is open; the box is closed
    // afterwards if it is still open, so showCentred always returns.
    void runBox(const std::function<void()>& whileOpen) {
        // The callback is registered before showCentred, because that call does not return while
        // the box is open; it runs with the modal widget that opened.
        whenModalOpens([&](QWidget* modal) {
            // The modal that opened must be this box and not some other dialog.
            QCOMPARE(modal, static_cast<QWidget*>(box_.get()));
            whileOpen();
            // A key or close request in whileOpen may already have hidden the box; rejecting is
            // needed only while it is still open.
            if (box_->isVisible())
                box_->reject();
        });
        box_->showCentred();
    }

    std::unique_ptr<QWidget> main_;
    std::unique_ptr<AboutBox> box_;
};

void AboutBoxTest::init() {
    main_ = std::make_unique<QWidget>();
    main_->setGeometry(100, 120, 268, 320);
    main_->show();
    // The box is made only after the main window is exposed, so the main window's place on screen
    // is settled before any test centres the box on it.
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    box_ = std::make_unique<AboutBox>(main_.get());
}

void AboutBoxTest::cleanup() {
    // Tests that switch to English leave the language changed; resetting it here keeps the Chinese
    // captions the other tests compare against.
    useLanguage(UiLanguage::Chinese);
    // The box is released before the main window it was made on.
    box_.reset();
    main_.reset();
}

void AboutBoxTest::windowAndLayout() {
    // Checked in the default Chinese language that cleanup restores.
    QCOMPARE(box_->windowTitle(), QStringLiteral("关于 Quorix"));
    QCOMPARE(box_->size(), QSize(193, 133));
    // Equal minimum and maximum sizes mean the box cannot be resized.
    QCOMPARE(box_->minimumSize(), box_->maximumSize());
    QVERIFY(box_->isHidden());
    // A dialog with a close box alone.
    const Qt::WindowFlags flags = box_->windowFlags();
    // Masking keeps the window type bits alone, apart from the hint flags; they must be a plain
    // dialog.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    // Geometries are relative to each widget's parent: the logo and the first line sit in the logo
    // panel, and the other two lines sit directly in the box.
    QCOMPARE(box_->findChild<QWidget*>("LogoPanel")->geometry(), QRect(-8, 0, 209, 91));
    QCOMPARE(box_->findChild<QWidget*>("logo")->geometry(), QRect(42, 18, 125, 40));
    auto* first = box_->findChild<QLabel*>("SubjectLine");
    auto* second = box_->findChild<QLabel*>("HintLine");
    auto* version = box_->findChild<QLabel*>("VersionLine");
    QCOMPARE(first->parentWidget(), box_->findChild<QWidget*>("LogoPanel"));
    QCOMPARE(first->geometry(), QRect(16, 62, 177, 16));
    QCOMPARE(second->parentWidget(), static_cast<QWidget*>(box_.get()));
    QCOMPARE(second->geometry(), QRect(8, 96, 177, 16));
    QCOMPARE(version->geometry(), QRect(8, 112, 177, 16));
    // The version line is a fixed prefix followed by the build's version string.
    QCOMPARE(version->text(), QStringLiteral("版本 ") + QString::fromLatin1(kVersion));
    // All three lines have text and centre it horizontally.
    for (QLabel* label : {first, second, version}) {
        QVERIFY(!label->text().isEmpty());
        QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
    }
}

// The texts of either language fit the box: each line whole within the box's edges, centred,
// the title beside the close box.
void AboutBoxTest::textsFitEachLanguage_data() {
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("Chinese") << UiLanguage::Chinese << QStringLiteral("关于 Quorix");
    QTest::newRow("English") << UiLanguage::English << QStringLiteral("About Quorix");
}

void AboutBoxTest::textsFitEachLanguage() {
    QFETCH(UiLanguage, language);
    QFETCH(QString, title);
    useLanguage(language);
    // The box is rebuilt after the language switch, because the box from init took its captions
    // from the language in use at that time.
    box_ = std::make_unique<AboutBox>(main_.get());
    QCOMPARE(box_->windowTitle(), title);
    // layoutFault reports a layout problem as text; an empty string means it found none.
    const QString fault = testing::layoutFault(*box_);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    for (const char* name : {"SubjectLine", "HintLine", "VersionLine"}) {
        auto* line = box_->findChild<QLabel*>(name);
        // The subject line lives in the logo panel, so its rectangle is mapped into the box's
        // coordinates before its edges are compared.
        const QRect placed(line->mapTo(box_.get(), QPoint(0, 0)), line->size());
        const int textWidth = line->fontMetrics().horizontalAdvance(line->text());
        QVERIFY2(textWidth <= placed.width(), name);
        QVERIFY2(placed.left() >= 0 && placed.right() < box_->width(), name);
        // Centred within one pixel. In the default layout the box is 193 wide, so its centre x is
        // (0 + 192) / 2 = 96. The version line at x 8, width 177, has centre 8 + 176 / 2 = 96.
        QVERIFY2(qAbs(placed.center().x() - box_->rect().center().x()) <= 1, name);
    }
    // In either language the version string ends the line.
    QVERIFY(
        box_->findChild<QLabel*>("VersionLine")->text().endsWith(QString::fromLatin1(kVersion)));
}

void AboutBoxTest::logo() {
    const QImage& logo = box_->logo();
    QCOMPARE(logo.size(), QSize(125, 40));
    // An 8-bit indexed image with a full 256-entry palette.
    QCOMPARE(logo.format(), QImage::Format_Indexed8);
    QCOMPARE(logo.colorCount(), 256);
    const QRgb panel = qRgb(204, 187, 170);
    // All four corners must show the panel colour.
    for (const QPoint corner : {QPoint(0, 0), QPoint(124, 0), QPoint(0, 39), QPoint(124, 39)}) {
        QCOMPARE(testing::describe(logo.pixel(corner)), testing::describe(panel));
    }
    // Something is drawn on the background.
    int drawn = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 125; ++x)
            drawn += logo.pixel(x, y) != panel ? 1 : 0;
    }
    // More than 300 of the 125 × 40 = 5000 pixels must differ from the panel colour.
    QVERIFY(drawn > 300);
    // The paint box shows it unscaled.
    const QImage shown = box_->findChild<QWidget*>("logo")->grab().toImage();
    // The painted widget is grabbed and compared with the logo pixel by pixel over 125 × 40;
    // firstDifference gives an empty string when every pixel matches.
    const QString wrong = testing::firstDifference(shown, QRect(0, 0, 125, 40),
                                                   [&](int x, int y) { return logo.pixel(x, y); });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void AboutBoxTest::centredOnTheMainWindow_data() {
    QTest::addColumn<QRect>("mainGeometry");
    QTest::newRow("default place") << QRect(96, 112, 268, 320);
    QTest::newRow("odd differences") << QRect(301, 57, 400, 251);
    // Narrower and lower than the box: the halves of negative differences truncate toward
    // zero.
    QTest::newRow("smaller than the box") << QRect(500, 400, 100, 60);
}

void AboutBoxTest::centredOnTheMainWindow() {
    QFETCH(QRect, mainGeometry);
    main_->setGeometry(mainGeometry);
    QRect mainOuter;
    QRect boxOuter;
    // Frame geometries, window frames included, are read while the box is open, after showCentred
    // has placed it.
    runBox([&] {
        mainOuter = main_->frameGeometry();
        boxOuter = box_->frameGeometry();
    });
    // The expected left is the main frame's left plus half the width difference, using C++ integer
    // division: a difference of −93 gives −46, not −47.
    QCOMPARE(boxOuter.left(), mainOuter.left() + (mainOuter.width() - boxOuter.width()) / 2);
    QCOMPARE(boxOuter.top(), mainOuter.top() + (mainOuter.height() - boxOuter.height()) / 2);
}

void AboutBoxTest::centredAnewAfterTheMainWindowMoved() {
    QRect first;
    runBox([&] { first = box_->frameGeometry(); });
    // Moving the main window 150 right and 70 down must move the second showing by the same
    // amount. This shows the place is worked out at each showCentred and not kept from the first
    // showing.
    main_->move(main_->pos() + QPoint(150, 70));
    QRect second;
    runBox([&] { second = box_->frameGeometry(); });
    QCOMPARE(second.topLeft(), first.topLeft() + QPoint(150, 70));
}

void AboutBoxTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
    QTest::newRow("letter A") << int(Qt::Key_A) << false;
    QTest::newRow("letter Q") << int(Qt::Key_Q) << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << false;
}

void AboutBoxTest::keys() {
    QFETCH(int, key);
    QFETCH(bool, closes);
    bool open = false;
    runBox([&] {
        QTest::keyClick(box_.get(), Qt::Key(key));
        // Lets a close caused by the key finish before visibility is read.
        QCoreApplication::processEvents();
        open = box_->isVisible();
    });
    // Return, Enter, Escape and Space close the box. The other keys leave it open, and runBox then
    // rejects it.
    QCOMPARE(open, !closes);
}

void AboutBoxTest::closeBox() {
    bool open = true;
    runBox([&] {
        QCloseEvent closeRequest;
        // The close request goes to the native window handle, the way the window system sends it,
        // and not to the widget.
        QCoreApplication::sendEvent(box_->windowHandle(), &closeRequest);
        open = box_->isVisible();
    });
    QVERIFY(!open);
}

// Creates the application and runs every private slot, with init called before each one and
// cleanup after it.
QTEST_MAIN(AboutBoxTest)
#include "tst_about_box.moc"
