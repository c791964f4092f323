/*
 * Tests the shape form, a tool window over an editor. It covers the form's layout in both
 * languages, its spinners built from the shape parameter table and its three bars of picture
 * buttons for area, relief and profile. It also covers how values pass in through showParameters
 * and out through shapeParametersInto. init builds an unshown main widget and an Editor over a
 * fake user interface. Each test then builds the form, using makeForm when the form must be on
 * screen. pictures reads each button's imageIndex property in kButtons order, which is the order
 * of every expected picture list below.
 */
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
#include "ui/language.h"
#include "ui/shape_form.h"

using namespace quorix;

namespace {

// The picture indexes of the eight buttons, in the order of this list.
const char* const kButtons[] = {"profileArchedButton", "profileBevelButton", "reliefRaisedButton",
                                "reliefSunkenButton",  "areaFrameButton",    "areaInnerButton",
                                "areaOuterButton",     "areaBothButton"};

// One state of the three button bars: which areas are on, the relief and the profile.
struct Choice {
    bool inner;
    bool outer;
    // Positive means raised and anything else sunken, as clickWritesSettingsAndPictures reads it.
    float relief;
    // True for the arched profile, false for the bevel.
    bool arced;
};

}  // namespace

// Both types are declared so that they can serve as QTest data columns.
Q_DECLARE_METATYPE(Choice)
Q_DECLARE_METATYPE(quorix::UiLanguage)

class ShapeFormTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void windowAndLayout();
    void layoutFitsEachLanguage_data();
    void layoutFitsEachLanguage();
    void spinnersComeFromTheTable();
    void longCaptionsWidenTheWindow();
    void showParametersRoundTrip();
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
    // Builds the form and waits until it is on screen, for tests that click it, type into it or
    // grab it.
    void makeForm() {
        form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    std::unique_ptr<QWidget> main_;
    // Declared before editor_, which is built on it, so it is destroyed after the editor.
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
    useLanguage(UiLanguage::Chinese);
    // The form goes first: it was built on the editor and as a child of the main widget.
    form_.reset();
    main_.reset();
    editor_.reset();
}

void ShapeFormTest::windowAndLayout() {
    // Built but not shown, so it must still be hidden.
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    QCOMPARE(form_->windowTitle(), QStringLiteral("外形"));
    // A tool window whose parent is the main widget.
    QVERIFY(form_->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(form_->parentWidget(), main_.get());
    QCOMPARE(form_->pos(), QPoint(145, 12));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QVERIFY(form_->isHidden());
    QCOMPARE(form_->font().pixelSize(), 12);

    for (const char* name : kButtons) {
        QVERIFY2(button(name) != nullptr, name);
        // Each button is 31 × 30 around a 24 × 24 icon, and autoRaise draws its frame only on
        // hover.
        QCOMPARE(button(name)->size(), QSize(31, 30));
        QCOMPARE(button(name)->iconSize(), QSize(24, 24));
        QVERIFY(button(name)->autoRaise());
    }
    // The bars from left to right: area, relief, profile; within the profile bar the bevel
    // comes first. Each bar's buttons touch.
    const auto left = [this](const char* name) {
        // Each button's x in form coordinates, since the buttons sit in different bars.
        return button(name)->mapTo(form_.get(), QPoint(0, 0)).x();
    };
    const char* const order[] = {"areaFrameButton",    "areaInnerButton",    "areaOuterButton",
                                 "areaBothButton",     "reliefRaisedButton", "reliefSunkenButton",
                                 "profileBevelButton", "profileArchedButton"};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QVERIFY2(left(order[i - 1]) < left(order[i]), order[i]);
    // The four area buttons touch: the fourth starts three button widths, 3 × 31 = 93 pixels,
    // after the first.
    QCOMPARE(left("areaBothButton") - left("areaFrameButton"), 3 * 31);
    QCOMPARE(left("profileArchedButton") - left("profileBevelButton"), 31);
    // All three bars share the button panel as their parent.
    for (const char* bar : {"areaBar", "reliefBar", "profileBar"})
        QVERIFY(form_->findChild<QWidget*>(bar)->parentWidget() ==
                form_->findChild<QWidget*>("buttonPanel"));

    // The spinners below the buttons, each after its caption.
    auto* depth = form_->findChild<QSpinBox*>("depthSpinner");
    auto* rounded = form_->findChild<QSpinBox*>("radiusSpinner");
    QVERIFY(depth != nullptr && rounded != nullptr);
    QVERIFY(form_->findChild<QLineEdit*>("depthEdit") != nullptr);
    QVERIFY(form_->findChild<QLineEdit*>("radiusEdit") != nullptr);
    // Neither spinner takes focus by Tab.
    QCOMPARE(depth->focusPolicy() & Qt::TabFocus, 0);
    QCOMPARE(rounded->focusPolicy() & Qt::TabFocus, 0);
    // The depth spinner starts at or below the panel's bottom edge. Left to right come caption,
    // spinner, caption, spinner.
    QVERIFY(depth->y() >= form_->findChild<QWidget*>("buttonPanel")->geometry().bottom());
    QVERIFY(form_->findChild<QLabel*>("depthLabel")->geometry().right() < depth->x());
    QVERIFY(depth->geometry().right() < form_->findChild<QLabel*>("radiusLabel")->x());
    QVERIFY(form_->findChild<QLabel*>("radiusLabel")->geometry().right() < rounded->x());

    QStringList labels;
    for (QLabel* label : form_->findChildren<QLabel*>())
        labels << label->text();
    labels.sort();
    // The form holds exactly these three labels; sorting both sides keeps the order of
    // findChildren out of the check.
    QCOMPARE(labels, (QStringList{QStringLiteral("光源方向"), QStringLiteral("深度"),
                                  QStringLiteral("角半径")}));
}

// In either language every caption fits its label, no two controls overlap and the window is
// the size of its contents.
void ShapeFormTest::layoutFitsEachLanguage_data() {
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("depthCaption");
    QTest::newRow("Chinese") << UiLanguage::Chinese << QStringLiteral("深度");
    QTest::newRow("English") << UiLanguage::English << QStringLiteral("Depth");
}

void ShapeFormTest::layoutFitsEachLanguage() {
    QFETCH(UiLanguage, language);
    QFETCH(QString, depthCaption);
    useLanguage(language);
    // The form is made after the switch, so it takes the captions of that language.
    makeForm();
    QCOMPARE(form_->findChild<QLabel*>("depthLabel")->text(), depthCaption);
    const QString fault = testing::layoutFault(*form_);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Captions longer than the room of the usual window widen it; nothing overlaps.
void ShapeFormTest::longCaptionsWidenTheWindow() {
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    // The usual width is measured on a form made before the long captions are installed.
    const int usualWidth = form_->width();
    // The windows follow the installed translations, so the long ones stay while it is checked.
    testing::LongCaptions longCaptions;
    // makeForm replaces the form with one built while the long captions are in place.
    makeForm();
    QVERIFY(form_->findChild<QLabel*>("radiusLabel")
                ->text()
                .endsWith(QStringLiteral("much longer translation")));
    QVERIFY(form_->width() > usualWidth);
    const QString fault = testing::layoutFault(*form_);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Each spinner row of the table has its spinner, set up from the row.
void ShapeFormTest::spinnersComeFromTheTable() {
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    int spinners = 0;
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        // Only Spinner rows become spinners in this form.
        if (row.control != ParameterControl::Spinner)
            continue;
        ++spinners;
        const QString key = QString::fromLatin1(row.key.data(), qsizetype(row.key.size()));
        // Object names are the key plus Spinner and the key plus Label.
        auto* spin = form_->findChild<QSpinBox*>(key + "Spinner");
        QVERIFY2(spin != nullptr, qPrintable(key));
        QCOMPARE(spin->minimum(), row.minimum);
        QCOMPARE(spin->maximum(), row.maximum);
        QCOMPARE(spin->value(), row.initial);
        auto* label = form_->findChild<QLabel*>(key + "Label");
        QVERIFY2(label != nullptr, qPrintable(key));
        QCOMPARE(label->text(),
                 QString::fromUtf8(row.caption.data(), qsizetype(row.caption.size())));
    }
    // No spinner exists beyond those of the table.
    QCOMPARE(form_->findChildren<QSpinBox*>().size(), spinners);
}

void ShapeFormTest::buttonHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::newRow("areaFrameButton") << "areaFrameButton" << QStringLiteral("框架");
    QTest::newRow("areaInnerButton") << "areaInnerButton" << QStringLiteral("内部区域");
    QTest::newRow("areaOuterButton") << "areaOuterButton" << QStringLiteral("外部区域");
    QTest::newRow("areaBothButton") << "areaBothButton" << QStringLiteral("内部及外部区域");
    QTest::newRow("reliefRaisedButton") << "reliefRaisedButton" << QStringLiteral("凸起");
    QTest::newRow("reliefSunkenButton") << "reliefSunkenButton" << QStringLiteral("凹陷");
    QTest::newRow("profileBevelButton") << "profileBevelButton" << QStringLiteral("斜面");
    QTest::newRow("profileArchedButton") << "profileArchedButton" << QStringLiteral("拱形");
}

void ShapeFormTest::buttonHints() {
    QFETCH(QString, name);
    QFETCH(QString, hint);
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    auto* b = form_->findChild<QToolButton*>(name);
    QVERIFY(b != nullptr);
    QCOMPARE(b->toolTip(), hint);
    // The buttons never take focus.
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
}

void ShapeFormTest::startsWithInnerAreaRaisedAndArchSelected() {
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    // In the image list each even index is a picture in its selected colour and the next odd index
    // is the same picture unselected: 0/1 raised disc, 2/3 sunken disc, 4/5 ring, 6/7 square with
    // hole, 8/9 square with disc, 10/11 bevelled disc. So the arch, raised and inner buttons start
    // selected and the other five start unselected.
    QCOMPARE(pictures(), (QList<int>{0, 11, 0, 3, 5, 0, 7, 9}));
    // Depth starts at 6 and corner radius at 0.
    QCOMPARE(form_->depthPosition(), 6);
    QCOMPARE(form_->cornerRadiusPosition(), 0);
}

void ShapeFormTest::clickWritesSettingsAndPictures_data() {
    QTest::addColumn<Choice>("before");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<Choice>("after");
    QTest::addColumn<QList<int>>("expectedPictures");  // in the order of kButtons

    // The same state the form starts in.
    const Choice start{true, false, 1.0f, true};
    QTest::newRow("areaFrameButton: frame")
        << start << "areaFrameButton" << Choice{false, false, 1.0f, true}
        << QList<int>{0, 11, 0, 3, 4, 1, 7, 9};
    QTest::newRow("areaOuterButton: outer area")
        << start << "areaOuterButton" << Choice{false, true, 1.0f, true}
        << QList<int>{0, 11, 0, 3, 5, 1, 6, 9};
    QTest::newRow("areaBothButton: both areas")
        << start << "areaBothButton" << Choice{true, true, 1.0f, true}
        << QList<int>{0, 11, 0, 3, 5, 1, 7, 8};
    QTest::newRow("areaInnerButton from the frame")
        << Choice{false, false, 1.0f, true} << "areaInnerButton" << Choice{true, false, 1.0f, true}
        << QList<int>{0, 11, 0, 3, 5, 0, 7, 9};
    // Starting from a sunken bevel shows that choosing an area leaves the relief and profile
    // pictures (1, 10, 1, 2) as they were.
    QTest::newRow("areaInnerButton from both areas, sunken bevel")
        << Choice{true, true, -1.0f, false} << "areaInnerButton"
        << Choice{true, false, -1.0f, false} << QList<int>{1, 10, 1, 2, 5, 0, 7, 9};
    QTest::newRow("reliefSunkenButton: sunken")
        << start << "reliefSunkenButton" << Choice{true, false, -1.0f, true}
        << QList<int>{0, 11, 1, 2, 5, 0, 7, 9};
    QTest::newRow("reliefRaisedButton from sunken")
        << Choice{false, true, -1.0f, true} << "reliefRaisedButton"
        << Choice{false, true, 1.0f, true} << QList<int>{0, 11, 0, 3, 5, 1, 6, 9};
    QTest::newRow("profileBevelButton: bevel")
        << start << "profileBevelButton" << Choice{true, false, 1.0f, false}
        << QList<int>{1, 10, 0, 3, 5, 0, 7, 9};
    QTest::newRow("profileArchedButton from bevel, frame")
        << Choice{false, false, -1.0f, false} << "profileArchedButton"
        << Choice{false, false, -1.0f, true} << QList<int>{0, 11, 1, 2, 4, 1, 7, 9};
}

void ShapeFormTest::clickWritesSettingsAndPictures() {
    QFETCH(Choice, before);
    QFETCH(QString, clicked);
    QFETCH(Choice, after);
    QFETCH(QList<int>, expectedPictures);

    makeForm();
    ShapeParameters start;
    start.setArea(before.inner, before.outer);
    start.setRelief(before.relief > 0.0f ? Relief::Raised : Relief::Sunken);
    start.setProfile(before.arced ? Profile::Arched : Profile::Bevel);
    // The before state is put in through showParameters, so the click starts from it and not from
    // the defaults.
    form_->showParameters(start);

    QTest::mouseClick(form_->findChild<QToolButton*>(clicked), Qt::LeftButton);

    ShapeParameters chosen;
    form_->shapeParametersInto(chosen);
    QCOMPARE(chosen.innerArea(), after.inner);
    QCOMPARE(chosen.outerArea(), after.outer);
    // The relief is compared by the sign of the expected value.
    QCOMPARE(chosen.relief() == Relief::Raised, after.relief > 0.0f);
    QCOMPARE(chosen.profile() == Profile::Arched, after.arced);
    QCOMPARE(pictures(), expectedPictures);
    // Nothing else of the settings is touched.
    QCOMPARE(editor_->settings().Depth, 6);
    QCOMPARE(editor_->settings().SurfaceColor, makeColor(128, 160, 192));
}

void ShapeFormTest::pressingTheSelectedButtonAgainChangesNothing() {
    makeForm();
    const QImage before = form_->grab().toImage();
    // Each of these buttons is already selected at the start.
    for (const char* name : {"areaInnerButton", "reliefRaisedButton", "profileArchedButton"}) {
        QTest::mouseClick(button(name), Qt::LeftButton);
    }
    QCOMPARE(pictures(), (QList<int>{0, 11, 0, 3, 5, 0, 7, 9}));
    QTest::mouseMove(form_.get(), QPoint(140, 60));  // away from the buttons' hover frames
    // The picture of the whole window must be identical, so nothing was redrawn differently.
    QCOMPARE(form_->grab().toImage(), before);
}

void ShapeFormTest::buttonsShowThePicturesOfTheImageList() {
    makeForm();
    ShapeParameters outerSunken;
    outerSunken.setArea(ShapeArea::Outer);
    outerSunken.setRelief(Relief::Sunken);
    // Outer area and sunken relief, so several pictures differ from the start.
    form_->showParameters(outerSunken);
    for (const char* name : kButtons) {
        const int index = button(name)->property("imageIndex").toInt();
        // The icon is turned back into an image in the image list's premultiplied ARGB32 format,
        // so the two compare pixel for pixel.
        const QImage shown = button(name)
                                 ->icon()
                                 .pixmap(QSize(24, 24))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(shown == ImageList1()[static_cast<std::size_t>(index)], name);
    }
}

// The window shows what it is given and gives back the same: a value per control, words by
// their index; parameters it has no control for stay as they were.
void ShapeFormTest::showParametersRoundTrip() {
    makeForm();
    // Area 3 checks the both-areas button, as the checks below show.
    const ShapeParameters shown = ShapeParameters::with({{ShapeParameter::Depth, 17},
                                                         {ShapeParameter::Radius, 250},
                                                         {ShapeParameter::Area, 3},
                                                         {ShapeParameter::Relief, 1},
                                                         {ShapeParameter::Profile, 1}});
    form_->showParameters(shown);
    QCOMPARE(form_->depthPosition(), 17);
    QCOMPARE(form_->cornerRadiusPosition(), 250);
    QVERIFY(button("areaBothButton")->isChecked());
    QVERIFY(!button("areaInnerButton")->isChecked());
    // The form has no control for Contrast or Gloss, so their values 3 and 99 must pass through
    // untouched.
    ShapeParameters read =
        ShapeParameters::with({{ShapeParameter::Contrast, 3}, {ShapeParameter::Gloss, 99}});
    form_->shapeParametersInto(read);
    ShapeParameters expected = shown;
    expected.set(ShapeParameter::Contrast, 3);
    expected.set(ShapeParameter::Gloss, 99);
    QVERIFY(read == expected);
}

void ShapeFormTest::spinnersStopAtTheirEnds() {
    makeForm();
    for (const char* name : {"depthSpinner", "radiusSpinner"}) {
        auto* spin = form_->findChild<QSpinBox*>(name);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 999);
        // Without wrapping, stepping past an end stops there.
        QVERIFY(!spin->wrapping());
        spin->setValue(998);
        // From 998, two steps up stop at 999.
        spin->stepUp();
        spin->stepUp();
        QCOMPARE(spin->value(), 999);
        spin->setValue(1);
        // Key presses reach the spinner only with focus; from 1, two steps down stop at 0.
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Down);
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->value(), 0);
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->value(), 1);
        // setValue clamps 5000 to the maximum 999.
        spin->setValue(5000);
        QCOMPARE(spin->value(), 999);
    }
    form_->findChild<QSpinBox*>("depthSpinner")->setValue(0);
    form_->findChild<QSpinBox*>("radiusSpinner")->setValue(999);
    // depthPosition and cornerRadiusPosition follow the spinners' values.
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
    // A fourth digit would pass 999, so it is refused and the text stays 100.
    QTest::newRow("too large keeps its first digits") << "1000" << 100;
    // Refused letters leave the edit empty, and the position keeps its starting value 6, as in the
    // emptied row.
    QTest::newRow("letters are refused") << "abc" << 6;
    // Only the minus is refused, so 5 remains.
    QTest::newRow("a minus is refused") << "-5" << 5;
    QTest::newRow("letters after a number") << "12x" << 12;
    QTest::newRow("emptied") << "" << 6;
}

void ShapeFormTest::typedText() {
    QFETCH(QString, typed);
    QFETCH(int, position);
    makeForm();
    auto* edit = form_->findChild<QLineEdit*>("depthEdit");
    auto* spin = form_->findChild<QSpinBox*>("depthSpinner");
    spin->setFocus();
    edit->selectAll();
    // The whole edit is selected and erased, so the typed text replaces it.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    // The position follows the text while the spinner still has focus.
    QCOMPARE(form_->depthPosition(), position);
    // After focus leaves, the edit must show the position as a plain number; an empty edit becomes
    // 6.
    spin->clearFocus();
    QCOMPARE(edit->text(), QString::number(position));
    QCOMPARE(form_->depthPosition(), position);
}

void ShapeFormTest::visibilityFollowsShowHideAndTheCloseBox() {
    form_ = std::make_unique<TShapeForm>(main_.get(), *editor_);
    // The spy records the argument of each visibilityChanged signal.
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
    // The form comes back at the place it was moved to.
    QCOMPARE(form_->pos(), place);

    QList<bool> seen;
    for (const QList<QVariant>& call : spy)
        seen << call.at(0).toBool();
    // Show, hide, show, close and show give five signals that alternate.
    QCOMPARE(seen, (QList<bool>{true, false, true, false, true}));
}

QTEST_MAIN(ShapeFormTest)
#include "tst_shape_form.moc"
