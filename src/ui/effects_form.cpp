#include "ui/effects_form.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/plain_text.h"

namespace quorix {

namespace {

// The side of a colour button's swatch, in pixels.
constexpr int kSwatchSide = 14;

QIcon swatch(ColorWord color) {
    QPixmap picture(kSwatchSide, kSwatchSide);
    picture.fill(toQColor(color));
    return QIcon(picture);
}

}  // namespace

TEffectsForm::TEffectsForm(QWidget* mainWindow) : ToolWindow(mainWindow) {
    QVBoxLayout* column = setUp(QStringLiteral("EffectsForm"), QPoint(10, 380));

    chooseColor_ = [this](const QColor& current) -> std::optional<QColor> {
        const QColor chosen =
            QColorDialog::getColor(current, this, QString(), QColorDialog::DontUseNativeDialog);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };

    // Two controls a line, each a caption and its spinner or colour button, in the table's
    // order: the rows of one look follow one another.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    int placed = 0;
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (row.control != ParameterControl::EffectSpinner &&
            row.control != ParameterControl::EffectColor)
            continue;
        QLabel* label = plainLabel(QString(), this);
        label->setObjectName(controlName(row.key, "Label"));
        Control control{row.parameter};
        control.label = label;
        QWidget* widget = nullptr;
        if (row.control == ParameterControl::EffectSpinner) {
            auto* spin = new QSpinBox(this);
            spin->setObjectName(controlName(row.key, "Spinner"));
            spin->setRange(row.minimum, row.maximum);
            spin->setWrapping(false);
            spin->setValue(row.initial);
            spin->setFocusPolicy(Qt::ClickFocus);
            if (auto* edit = spin->findChild<QLineEdit*>())
                edit->setObjectName(controlName(row.key, "Edit"));
            const std::size_t index = controls_.size();
            connect(spin, &QSpinBox::valueChanged, this,
                    [this, index] { describe(controls_[index]); });
            control.spinner = spin;
            widget = spin;
        } else {
            auto* button = new QToolButton(this);
            button->setObjectName(controlName(row.key, "Button"));
            button->setFocusPolicy(Qt::NoFocus);
            button->setIconSize(QSize(kSwatchSide, kSwatchSide));
            control.button = button;
            widget = button;
        }
        label->setBuddy(widget);
        const int line = placed / 2;
        const int at = (placed % 2) * 2;
        grid->addWidget(label, line, at, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(widget, line, at + 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++placed;
        controls_.push_back(control);
    }
    // The buttons are connected once the list no longer moves.
    for (Control& control : controls_) {
        if (control.button == nullptr)
            continue;
        showColor(control, static_cast<ColorWord>(parameterRow(control.parameter).initial));
        connect(control.button, &QToolButton::clicked, this,
                [this, &control] { chooseColor(control); });
    }
    column->addLayout(grid);
    retranslateUi();
    finishSetUp();
}

void TEffectsForm::describe(const Control& control) {
    if (control.spinner == nullptr)
        return;
    const QString caption = parameterCaption(parameterRow(control.parameter).caption);
    control.spinner->setToolTip(
        plainToolTip(tr("%1：%2").arg(caption).arg(control.spinner->value())));
}

void TEffectsForm::retranslateUi() {
    setWindowTitle(tr("效果"));
    for (const Control& control : controls_) {
        control.label->setText(parameterCaption(parameterRow(control.parameter).caption));
        describe(control);
    }
}

void TEffectsForm::showColor(Control& control, ColorWord color) {
    control.color = color & 0xFFFFFF;
    control.button->setIcon(swatch(control.color));
    const QColor shown = toQColor(control.color);
    control.button->setToolTip(plainToolTip(tr("%1：%2").arg(
        parameterCaption(parameterRow(control.parameter).caption), shown.name(QColor::HexRgb))));
}

void TEffectsForm::chooseColor(Control& control) {
    const std::optional<QColor> chosen = chooseColor_(toQColor(control.color));
    if (!chosen)
        return;
    showColor(control, toColorWord(*chosen));
}

void TEffectsForm::shapeParametersInto(ShapeParameters& parameters) const {
    for (const Control& control : controls_) {
        parameters.set(control.parameter, control.spinner != nullptr
                                              ? control.spinner->value()
                                              : static_cast<int>(control.color));
    }
}

void TEffectsForm::showParameters(const ShapeParameters& parameters) {
    for (Control& control : controls_) {
        if (control.spinner != nullptr) {
            control.spinner->setValue(parameters[control.parameter]);
        } else {
            showColor(control, static_cast<ColorWord>(parameters[control.parameter]));
        }
    }
}

void TEffectsForm::setColorChooser(ColorChooser chooser) {
    chooseColor_ = std::move(chooser);
}

}  // namespace quorix
