/*
 * Tests the effects form against the shape parameter table: every effect row must become a
 * captioned control of the matching kind, and values must pass through the form unchanged. init
 * gives each test a fresh form, shown on its own over an unshown main widget; cleanup drops it and
 * restores Chinese. Values go in through showParameters and come out through shapeParametersInto,
 * which writes the form's values into the parameters it is given. Colour buttons ask a chooser
 * installed with setColorChooser, so tests answer in place of a dialog, with an empty optional
 * standing for a cancelled choice.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

#include "ui/effects_form.h"
#include "ui/language.h"

using namespace quorix;

namespace {

// Only the three effect control kinds count as rows of this form; rows with any other control are
// skipped.
bool effectRow(const ShapeParameterRow& row) {
    return row.control == ParameterControl::EffectSpinner ||
           row.control == ParameterControl::EffectColor ||
           row.control == ParameterControl::EffectWords;
}

// The row's caption passed through parameterCaption, so it follows the language in use.
QString captionOf(const ShapeParameterRow& row) {
    return parameterCaption(row.caption);
}

}  // namespace

class EffectsFormTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void titleAndEveryControlFromTheTable();
    void startsWithEveryLookOff();
    void showParametersRoundTrip();
    void spinnersShowTheirValueInTheirTip();
    void colourButtonsTakeTheChosenColour();
    void cancelledColourChangesNothing();
    void outlinePlaceIsAListOfItsWords();
    void groupedByLook();
    void englishCaptions();

  private:
    QSpinBox* spinner(const ShapeParameterRow& row) {
        // The spinner, button and list are each found under the name controlName builds from the
        // row's key and a suffix.
        return form_->findChild<QSpinBox*>(controlName(row.key, "Spinner"));
    }
    QToolButton* colourButton(const ShapeParameterRow& row) {
        return form_->findChild<QToolButton*>(controlName(row.key, "Button"));
    }
    QComboBox* wordList(const ShapeParameterRow& row) {
        return form_->findChild<QComboBox*>(controlName(row.key, "List"));
    }
    QWidget* controlOf(const ShapeParameterRow& row) {
        // Chooses the control by kind. Only effect rows reach this, so the default case serves the
        // colour rows.
        switch (row.control) {
            case ParameterControl::EffectSpinner:
                return spinner(row);
            case ParameterControl::EffectWords:
                return wordList(row);
            default:
                return colourButton(row);
        }
    }

    std::unique_ptr<QWidget> main_;
    std::unique_ptr<TEffectsForm> form_;
};

void EffectsFormTest::init() {
    main_ = std::make_unique<QWidget>();
    form_ = std::make_unique<TEffectsForm>(main_.get());
    form_->show();
    // The form is shown and waited on, so clicks and tool tips act on a window that is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void EffectsFormTest::cleanup() {
    form_.reset();
    main_.reset();
    // Restores the default language after the English test, because later forms take their
    // captions when they are built.
    useLanguage(UiLanguage::Chinese);
}

void EffectsFormTest::titleAndEveryControlFromTheTable() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("效果"));
    QCOMPARE(form_->objectName(), QStringLiteral("EffectsForm"));
    int controls = 0;
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (!effectRow(row))
            continue;
        ++controls;
        // The key is turned into a QString only for failure messages.
        const QString key = QString::fromLatin1(row.key.data(), qsizetype(row.key.size()));
        auto* label = form_->findChild<QLabel*>(controlName(row.key, "Label"));
        QVERIFY2(label != nullptr, qPrintable(key));
        QCOMPARE(label->text(), captionOf(row));
        QWidget* control = controlOf(row);
        QVERIFY2(control != nullptr, qPrintable(key));
        // Each label's buddy must be its own control.
        QCOMPARE(label->buddy(), control);
        // The control's tip holds its caption and, where the row has one, the row's own tip as
        // well.
        QVERIFY2(control->toolTip().contains(captionOf(row)), qPrintable(key));
        if (!row.toolTip.empty())
            QVERIFY2(control->toolTip().contains(parameterCaption(row.toolTip)), qPrintable(key));
        // Only spinners carry a range, and it must match the row's minimum and maximum.
        if (auto* spin = spinner(row)) {
            QCOMPARE(spin->minimum(), row.minimum);
            QCOMPARE(spin->maximum(), row.maximum);
        }
    }
    // The light's height, four corners, the outline's three rows and the shadow, inner shadow,
    // glow and ring rows.
    QCOMPARE(controls, 26);
}

void EffectsFormTest::startsWithEveryLookOff() {
    // The starting value 77 must be overwritten: reading a fresh form gives the default parameters
    // in full, with every look off.
    ShapeParameters read = ShapeParameters::with({{ShapeParameter::ShadowOpacity, 77}});
    form_->shapeParametersInto(read);
    QCOMPARE(read, ShapeParameters());
    QCOMPARE(read[ShapeParameter::ShadowOpacity], 0);
    QCOMPARE(read[ShapeParameter::RingWidth], 0);
    QCOMPARE(read[ShapeParameter::OutlineWidth], 0);
    QCOMPARE(read[ShapeParameter::RadiusTopLeft], -1);
}

void EffectsFormTest::showParametersRoundTrip() {
    using enum ShapeParameter;
    // Covers each kind of effect control: negative offsets, colours packed by makeColor,
    // percentages and a word index for the outline place.
    const ShapeParameters shown =
        ShapeParameters::with({{ShadowX, -7},
                               {ShadowY, 12},
                               {ShadowBlur, 30},
                               {ShadowSpread, -4},
                               {ShadowColor, static_cast<int>(makeColor(10, 20, 30))},
                               {ShadowOpacity, 65},
                               {InnerShadowY, 5},
                               {InnerShadowOpacity, 40},
                               {GlowSize, 11},
                               {GlowColor, static_cast<int>(makeColor(250, 240, 200))},
                               {GlowOpacity, 90},
                               {RingGap, 4},
                               {RingWidth, 3},
                               {RingColor, static_cast<int>(makeColor(1, 2, 3))},
                               {LightElevation, 70},
                               {RadiusTopRight, 9},
                               {RadiusBottomLeft, 0},
                               {OutlineWidth, 2},
                               {OutlineColor, static_cast<int>(makeColor(200, 100, 50))},
                               {OutlinePlace, 2}});
    form_->showParameters(shown);
    ShapeParameters read;
    form_->shapeParametersInto(read);
    // Everything shown must read back unchanged.
    QCOMPARE(read, shown);
    // The ring colour 1, 2, 3 appears in its button's tip as the hex #010203.
    QVERIFY(colourButton(parameterRow(RingColor))->toolTip().contains(QStringLiteral("#010203")));
}

void EffectsFormTest::spinnersShowTheirValueInTheirTip() {
    const ShapeParameterRow& row = parameterRow(ShapeParameter::ShadowBlur);
    spinner(row)->setValue(42);
    // The tip is the caption, a colon, the current value 42, a line break and then the row's own
    // tip.
    QCOMPARE(spinner(row)->toolTip(),
             captionOf(row) + QStringLiteral("：42\n") + parameterCaption(row.toolTip));
}

void EffectsFormTest::colourButtonsTakeTheChosenColour() {
    const ShapeParameterRow& row = parameterRow(ShapeParameter::GlowColor);
    QColor offered;
    // The chooser stands in for the colour dialog: it records the colour it is opened on and
    // answers with 12, 34, 56.
    form_->setColorChooser([&offered](const QColor& current) {
        offered = current;
        return std::optional<QColor>(QColor(12, 34, 56));
    });
    QTest::mouseClick(colourButton(row), Qt::LeftButton);
    // The dialog opens on the colour the button shows, the glow's initial pale yellow.
    QCOMPARE(offered, QColor(0xff, 0xff, 0xc0));
    ShapeParameters read;
    form_->shapeParametersInto(read);
    // The chosen colour is stored packed by makeColor and is read back from the form.
    QCOMPARE(read[ShapeParameter::GlowColor], static_cast<int>(makeColor(12, 34, 56)));
    // The tip shows the new colour as #0c2238, from 12 = 0x0c, 34 = 0x22 and 56 = 0x38.
    QVERIFY(colourButton(row)->toolTip().contains(QStringLiteral("#0c2238")));
}

void EffectsFormTest::cancelledColourChangesNothing() {
    // An empty optional is a cancelled choice.
    form_->setColorChooser([](const QColor&) { return std::optional<QColor>(); });
    QTest::mouseClick(colourButton(parameterRow(ShapeParameter::ShadowColor)), Qt::LeftButton);
    ShapeParameters read;
    form_->shapeParametersInto(read);
    // After the cancel, reading the form still gives the defaults.
    QCOMPARE(read, ShapeParameters());
}

// The outline's place: one item per word, in the table's order, its caption and value in the
// tool tip.
void EffectsFormTest::outlinePlaceIsAListOfItsWords() {
    const ShapeParameterRow& row = parameterRow(ShapeParameter::OutlinePlace);
    QComboBox* list = wordList(row);
    QVERIFY(list != nullptr);
    // One item per word, and the list starts on the first.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(2), QStringLiteral("轮廓线在外"));
    QCOMPARE(list->currentIndex(), 0);
    list->setCurrentIndex(1);
    ShapeParameters read;
    form_->shapeParametersInto(read);
    // Picking index 1 must read back as the centred outline place.
    QVERIFY(read.outlinePlace() == OutlinePlace::Centered);
    // The tip starts with the row's caption, a colon and the chosen word.
    QVERIFY(list->toolTip().startsWith(QStringLiteral("轮廓线位置：轮廓线居中")));
}

// Each look is a titled group holding its own rows.
void EffectsFormTest::groupedByLook() {
    QStringList titles;
    for (QGroupBox* box : form_->findChildren<QGroupBox*>())
        titles << box->title();
    // Both lists are sorted, so only the set of six titles counts and not their order on screen.
    titles.sort();
    QStringList expected{QStringLiteral("光源与圆角"), QStringLiteral("轮廓线"),
                         QStringLiteral("阴影"),       QStringLiteral("内阴影"),
                         QStringLiteral("外发光"),     QStringLiteral("焦点环")};
    expected.sort();
    QCOMPARE(titles, expected);
    auto* shadow = form_->findChild<QGroupBox*>(QStringLiteral("shadow_xGroup"));
    // The shadow group must hold the shadow opacity spinner and not the glow size spinner.
    QVERIFY(shadow != nullptr);
    QVERIFY(shadow->isAncestorOf(spinner(parameterRow(ShapeParameter::ShadowOpacity))));
    QVERIFY(!shadow->isAncestorOf(spinner(parameterRow(ShapeParameter::GlowSize))));
}

void EffectsFormTest::englishCaptions() {
    useLanguage(UiLanguage::English);
    // Rebuilt after the switch, so the new form takes its captions in English.
    form_ = std::make_unique<TEffectsForm>(main_.get());
    QCOMPARE(form_->windowTitle(), QStringLiteral("Effects"));
    auto* label = form_->findChild<QLabel*>(
        controlName(parameterRow(ShapeParameter::ShadowBlur).key, "Label"));
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), QStringLiteral("Shadow Blur"));
    QCOMPARE(form_->findChild<QGroupBox*>(QStringLiteral("ring_gapGroup"))->title(),
             QStringLiteral("Focus Ring"));
    QCOMPARE(form_->findChild<QComboBox*>(QStringLiteral("outline_placeList"))->itemText(0),
             QStringLiteral("Inside"));
}

QTEST_MAIN(EffectsFormTest)
#include "tst_effects_form.moc"
