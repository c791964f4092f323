#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <memory>

#include "tool_test_support.h"
#include "ui/button_images.h"
#include "ui/shape_form.h"

using namespace quorix;

namespace {

// The picture indexes of the eight buttons, in the order of this list.
const char* const kButtons[] = {"BArced", "BNArced", "BRaised", "BNRaised",
                                "BArea0", "BArea1",  "BArea2",  "BArea3"};

struct Choice {
    bool inner;
    bool outer;
    float relief;
    bool arced;
};

}  // namespace

Q_DECLARE_METATYPE(Choice)

class ShapeFormTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void windowAndLayout();
    void buttonHints_data();
    void buttonHints();
    void startsWithInnerAreaRaisedAndArchSelected();
    void clickWritesSettingsAndPictures_data();
    void clickWritesSettingsAndPictures();
    void pressingTheSelectedButtonAgainChangesNothing();
    void buttonsShowThePicturesOfTheImageList();
    void spinnersStopAtTheirEnds();
    void typedText_data();
    void typedText();
    void visibilityFollowsShowHideAndTheCloseBox();

  private:
    QToolButton* button(const char* name) {
        return form_->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    QList<int> pictures() {
        QList<int> indexes;
        for (const char* name : kButtons)
            indexes << button(name)->property("imageIndex").toInt();
        return indexes;
    }
    void makeForm() {
        form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    std::unique_ptr<QWidget> main_;
    quorix::testing::FakeUserInterface ui_;
    std::unique_ptr<Editor> editor_;
    std::unique_ptr<TShapeForm> form_;
};

void ShapeFormTest::init() {
    main_ = std::make_unique<QWidget>();
    main_->setGeometry(300, 300, 268, 320);
    editor_ = std::make_unique<Editor>(ui_);
}

void ShapeFormTest::cleanup() {
    form_.reset();
    main_.reset();
    editor_.reset();
}

void ShapeFormTest::windowAndLayout() {
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    QCOMPARE(form_->windowTitle(), QStringLiteral("外形"));
    QVERIFY(form_->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(form_->parentWidget(), main_.get());
    QCOMPARE(form_->pos(), QPoint(145, 12));
    QCOMPARE(form_->size(), QSize(281, 71));
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QVERIFY(form_->isHidden());
    QCOMPARE(form_->font().pixelSize(), 12);

    QCOMPARE(form_->findChild<QWidget*>("ButtonPanel")->geometry(), QRect(-20, 0, 325, 38));
    QCOMPARE(form_->findChild<QWidget*>("AreaBar")->geometry(), QRect(22, 4, 128, 31));
    QCOMPARE(form_->findChild<QWidget*>("ReliefBar")->geometry(), QRect(160, 4, 64, 31));
    QCOMPARE(form_->findChild<QWidget*>("ProfileBar")->geometry(), QRect(236, 4, 64, 31));
    for (const char* name : kButtons) {
        QCOMPARE(button(name)->size(), QSize(31, 30));
        QCOMPARE(button(name)->iconSize(), QSize(24, 24));
        QVERIFY(button(name)->autoRaise());
    }
    QCOMPARE(button("BArea3")->x(), 93);
    QCOMPARE(button("BNRaised")->x(), 31);

    // Each spinner covers its edit and its arrows: EDepth 56..87 and SDepth 88..103.
    auto* depth = form_->findChild<QSpinBox*>("SDepth");
    auto* rounded = form_->findChild<QSpinBox*>("SRounded");
    QCOMPARE(depth->geometry(), QRect(56, 42, 48, 24));
    QCOMPARE(rounded->geometry(), QRect(216, 42, 48, 24));
    QVERIFY(form_->findChild<QLineEdit*>("EDepth") != nullptr);
    QVERIFY(form_->findChild<QLineEdit*>("ERounded") != nullptr);
    QCOMPARE(depth->focusPolicy() & Qt::TabFocus, 0);
    QCOMPARE(rounded->focusPolicy() & Qt::TabFocus, 0);

    QStringList labels;
    for (QLabel* label : form_->findChildren<QLabel*>())
        labels << label->text();
    labels.sort();
    QCOMPARE(labels, (QStringList{QStringLiteral("深度"), QStringLiteral("角半径")}));
}

void ShapeFormTest::buttonHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::newRow("BArea0") << "BArea0" << QStringLiteral("框架");
    QTest::newRow("BArea1") << "BArea1" << QStringLiteral("内部区域");
    QTest::newRow("BArea2") << "BArea2" << QStringLiteral("外部区域");
    QTest::newRow("BArea3") << "BArea3" << QStringLiteral("内部及外部区域");
    QTest::newRow("BRaised") << "BRaised" << QStringLiteral("凸起");
    QTest::newRow("BNRaised") << "BNRaised" << QStringLiteral("凹陷");
    QTest::newRow("BNArced") << "BNArced" << QStringLiteral("斜面");
    QTest::newRow("BArced") << "BArced" << QStringLiteral("拱形");
}

void ShapeFormTest::buttonHints() {
    QFETCH(QString, name);
    QFETCH(QString, hint);
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    auto* b = form_->findChild<QToolButton*>(name);
    QVERIFY(b != nullptr);
    QCOMPARE(b->toolTip(), hint);
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
}

void ShapeFormTest::startsWithInnerAreaRaisedAndArchSelected() {
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    QCOMPARE(pictures(), (QList<int>{0, 11, 0, 3, 5, 0, 7, 9}));
    QCOMPARE(form_->depthPosition(), 6);
    QCOMPARE(form_->cornerRadiusPosition(), 0);
}

void ShapeFormTest::clickWritesSettingsAndPictures_data() {
    QTest::addColumn<Choice>("before");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<Choice>("after");
    QTest::addColumn<QList<int>>("expectedPictures");  // in the order of kButtons

    const Choice start{true, false, 1.0f, true};
    QTest::newRow("BArea0: frame") << start << "BArea0" << Choice{false, false, 1.0f, true}
                                   << QList<int>{0, 11, 0, 3, 4, 1, 7, 9};
    QTest::newRow("BArea2: outer area") << start << "BArea2" << Choice{false, true, 1.0f, true}
                                        << QList<int>{0, 11, 0, 3, 5, 1, 6, 9};
    QTest::newRow("BArea3: both areas") << start << "BArea3" << Choice{true, true, 1.0f, true}
                                        << QList<int>{0, 11, 0, 3, 5, 1, 7, 8};
    QTest::newRow("BArea1 from the frame")
        << Choice{false, false, 1.0f, true} << "BArea1" << Choice{true, false, 1.0f, true}
        << QList<int>{0, 11, 0, 3, 5, 0, 7, 9};
    QTest::newRow("BArea1 from both areas, sunken bevel")
        << Choice{true, true, -1.0f, false} << "BArea1" << Choice{true, false, -1.0f, false}
        << QList<int>{1, 10, 1, 2, 5, 0, 7, 9};
    QTest::newRow("BNRaised: sunken") << start << "BNRaised" << Choice{true, false, -1.0f, true}
                                      << QList<int>{0, 11, 1, 2, 5, 0, 7, 9};
    QTest::newRow("BRaised from sunken")
        << Choice{false, true, -1.0f, true} << "BRaised" << Choice{false, true, 1.0f, true}
        << QList<int>{0, 11, 0, 3, 5, 1, 6, 9};
    QTest::newRow("BNArced: bevel") << start << "BNArced" << Choice{true, false, 1.0f, false}
                                    << QList<int>{1, 10, 0, 3, 5, 0, 7, 9};
    QTest::newRow("BArced from bevel, frame")
        << Choice{false, false, -1.0f, false} << "BArced" << Choice{false, false, -1.0f, true}
        << QList<int>{0, 11, 1, 2, 4, 1, 7, 9};
}

void ShapeFormTest::clickWritesSettingsAndPictures() {
    QFETCH(Choice, before);
    QFETCH(QString, clicked);
    QFETCH(Choice, after);
    QFETCH(QList<int>, expectedPictures);

    editor_->setShapeArea(before.inner, before.outer);
    editor_->setRaised(before.relief == 1.0f);
    editor_->setArched(before.arced);
    makeForm();

    QTest::mouseClick(form_->findChild<QToolButton*>(clicked), Qt::LeftButton);

    QCOMPARE(editor_->settings().InnerArea, after.inner);
    QCOMPARE(editor_->settings().OuterArea, after.outer);
    QCOMPARE(editor_->settings().Relief, after.relief);
    QCOMPARE(editor_->settings().Arced, after.arced);
    QCOMPARE(pictures(), expectedPictures);
    // Nothing else of the settings is touched.
    QCOMPARE(editor_->settings().Depth, 6);
    QCOMPARE(editor_->settings().SurfaceColor, makeColor(128, 160, 192));
}

void ShapeFormTest::pressingTheSelectedButtonAgainChangesNothing() {
    makeForm();
    const QImage before = form_->grab().toImage();
    for (const char* name : {"BArea1", "BRaised", "BArced"}) {
        QTest::mouseClick(button(name), Qt::LeftButton);
    }
    QCOMPARE(pictures(), (QList<int>{0, 11, 0, 3, 5, 0, 7, 9}));
    QTest::mouseMove(form_.get(), QPoint(140, 60));  // away from the buttons' hover frames
    QCOMPARE(form_->grab().toImage(), before);
}

void ShapeFormTest::buttonsShowThePicturesOfTheImageList() {
    editor_->setShapeArea(false, true);
    editor_->setRaised(false);
    makeForm();
    for (const char* name : kButtons) {
        const int index = button(name)->property("imageIndex").toInt();
        const QImage shown = button(name)
                                 ->icon()
                                 .pixmap(QSize(24, 24))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(shown == ImageList1()[static_cast<std::size_t>(index)], name);
    }
}

void ShapeFormTest::spinnersStopAtTheirEnds() {
    makeForm();
    for (const char* name : {"SDepth", "SRounded"}) {
        auto* spin = form_->findChild<QSpinBox*>(name);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 999);
        QVERIFY(!spin->wrapping());
        spin->setValue(998);
        spin->stepUp();
        spin->stepUp();
        QCOMPARE(spin->value(), 999);
        spin->setValue(1);
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Down);
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->value(), 0);
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->value(), 1);
        spin->setValue(5000);
        QCOMPARE(spin->value(), 999);
    }
    form_->findChild<QSpinBox*>("SDepth")->setValue(0);
    form_->findChild<QSpinBox*>("SRounded")->setValue(999);
    QCOMPARE(form_->depthPosition(), 0);
    QCOMPARE(form_->cornerRadiusPosition(), 999);
}

// Text typed over the whole edit: the position is always a valid whole number 0..999, the last
// one typed, and the edit never shows anything else after leaving it.
void ShapeFormTest::typedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("position");
    QTest::newRow("a number") << "42" << 42;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("the largest") << "999" << 999;
    QTest::newRow("too large keeps its first digits") << "1000" << 100;
    QTest::newRow("letters are refused") << "abc" << 6;
    QTest::newRow("a minus is refused") << "-5" << 5;
    QTest::newRow("letters after a number") << "12x" << 12;
    QTest::newRow("emptied") << "" << 6;
}

void ShapeFormTest::typedText() {
    QFETCH(QString, typed);
    QFETCH(int, position);
    makeForm();
    auto* edit = form_->findChild<QLineEdit*>("EDepth");
    auto* spin = form_->findChild<QSpinBox*>("SDepth");
    spin->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    QCOMPARE(form_->depthPosition(), position);
    spin->clearFocus();
    QCOMPARE(edit->text(), QString::number(position));
    QCOMPARE(form_->depthPosition(), position);
}

void ShapeFormTest::visibilityFollowsShowHideAndTheCloseBox() {
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    QSignalSpy spy(form_.get(), &TShapeForm::visibilityChanged);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->move(200, 150);
    const QPoint place = form_->pos();
    form_->hide();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

    // The close box: the window system's close request reaches the native window.
    QPointer<TShapeForm> alive(form_.get());
    QCloseEvent closeRequest;
    QCoreApplication::sendEvent(form_->windowHandle(), &closeRequest);
    QVERIFY(alive);
    QVERIFY(!form_->isVisible());

    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QCOMPARE(form_->pos(), place);

    QList<bool> seen;
    for (const QList<QVariant>& call : spy)
        seen << call.at(0).toBool();
    QCOMPARE(seen, (QList<bool>{true, false, true, false, true}));
}

QTEST_MAIN(ShapeFormTest)
#include "tst_shape_form.moc"
