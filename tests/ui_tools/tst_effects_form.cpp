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

bool effectRow(const ShapeParameterRow& row) {
    return row.control == ParameterControl::EffectSpinner ||
           row.control == ParameterControl::EffectColor;
}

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
    void englishCaptions();

  private:
    QSpinBox* spinner(const ShapeParameterRow& row) {
        return form_->findChild<QSpinBox*>(controlName(row.key, "Spinner"));
    }
    QToolButton* colourButton(const ShapeParameterRow& row) {
        return form_->findChild<QToolButton*>(controlName(row.key, "Button"));
    }

    std::unique_ptr<QWidget> main_;
    std::unique_ptr<TEffectsForm> form_;
};

void EffectsFormTest::init() {
    main_ = std::make_unique<QWidget>();
    form_ = std::make_unique<TEffectsForm>(main_.get());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void EffectsFormTest::cleanup() {
    form_.reset();
    main_.reset();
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
        const QString key = QString::fromLatin1(row.key.data(), qsizetype(row.key.size()));
        auto* label = form_->findChild<QLabel*>(controlName(row.key, "Label"));
        QVERIFY2(label != nullptr, qPrintable(key));
        QCOMPARE(label->text(), captionOf(row));
        QWidget* control = row.control == ParameterControl::EffectSpinner
                               ? static_cast<QWidget*>(spinner(row))
                               : static_cast<QWidget*>(colourButton(row));
        QVERIFY2(control != nullptr, qPrintable(key));
        QCOMPARE(label->buddy(), control);
        QVERIFY2(control->toolTip().contains(captionOf(row)), qPrintable(key));
        if (auto* spin = spinner(row)) {
            QCOMPARE(spin->minimum(), row.minimum);
            QCOMPARE(spin->maximum(), row.maximum);
        }
    }
    // The shadow, inner shadow, glow and ring rows.
    QCOMPARE(controls, 18);
}

void EffectsFormTest::startsWithEveryLookOff() {
    ShapeParameters read = ShapeParameters::with({{ShapeParameter::ShadowOpacity, 77}});
    form_->shapeParametersInto(read);
    QCOMPARE(read, ShapeParameters());
    QCOMPARE(read[ShapeParameter::ShadowOpacity], 0);
    QCOMPARE(read[ShapeParameter::RingWidth], 0);
}

void EffectsFormTest::showParametersRoundTrip() {
    using enum ShapeParameter;
    const ShapeParameters shown = ShapeParameters::with(
        {{ShadowX, -7}, {ShadowY, 12}, {ShadowBlur, 30}, {ShadowSpread, -4},
         {ShadowColor, static_cast<int>(makeColor(10, 20, 30))}, {ShadowOpacity, 65},
         {InnerShadowY, 5}, {InnerShadowOpacity, 40}, {GlowSize, 11},
         {GlowColor, static_cast<int>(makeColor(250, 240, 200))}, {GlowOpacity, 90},
         {RingGap, 4}, {RingWidth, 3}, {RingColor, static_cast<int>(makeColor(1, 2, 3))}});
    form_->showParameters(shown);
    ShapeParameters read;
    form_->shapeParametersInto(read);
    QCOMPARE(read, shown);
    QVERIFY(colourButton(parameterRow(RingColor))->toolTip().contains(QStringLiteral("#010203")));
}

void EffectsFormTest::spinnersShowTheirValueInTheirTip() {
    const ShapeParameterRow& row = parameterRow(ShapeParameter::ShadowBlur);
    spinner(row)->setValue(42);
    QCOMPARE(spinner(row)->toolTip(), captionOf(row) + QStringLiteral("：42"));
}

void EffectsFormTest::colourButtonsTakeTheChosenColour() {
    const ShapeParameterRow& row = parameterRow(ShapeParameter::GlowColor);
    QColor offered;
    form_->setColorChooser([&offered](const QColor& current) {
        offered = current;
        return std::optional<QColor>(QColor(12, 34, 56));
    });
    QTest::mouseClick(colourButton(row), Qt::LeftButton);
    // The dialog opens on the colour the button shows, the glow's initial pale yellow.
    QCOMPARE(offered, QColor(0xff, 0xff, 0xc0));
    ShapeParameters read;
    form_->shapeParametersInto(read);
    QCOMPARE(read[ShapeParameter::GlowColor], static_cast<int>(makeColor(12, 34, 56)));
    QVERIFY(colourButton(row)->toolTip().contains(QStringLiteral("#0c2238")));
}

void EffectsFormTest::cancelledColourChangesNothing() {
    form_->setColorChooser([](const QColor&) { return std::optional<QColor>(); });
    QTest::mouseClick(colourButton(parameterRow(ShapeParameter::ShadowColor)), Qt::LeftButton);
    ShapeParameters read;
    form_->shapeParametersInto(read);
    QCOMPARE(read, ShapeParameters());
}

void EffectsFormTest::englishCaptions() {
    useLanguage(UiLanguage::English);
    form_ = std::make_unique<TEffectsForm>(main_.get());
    QCOMPARE(form_->windowTitle(), QStringLiteral("Effects"));
    auto* label = form_->findChild<QLabel*>(
        controlName(parameterRow(ShapeParameter::ShadowBlur).key, "Label"));
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), QStringLiteral("Shadow blur"));
}

QTEST_MAIN(EffectsFormTest)
#include "tst_effects_form.moc"
