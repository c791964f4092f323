/*
 * Builds the effects tool window from the shape parameter table. Each effect row gets a caption
 * label and a spinner, list or colour button inside a titled group box, held by one of three
 * vertical columns. The Control entries in controls_ tie each widget to its parameter and keep a
 * button's colour; shapeParametersInto and showParameters copy values between them and a
 * ShapeParameters. Captions, list words, group titles and tool tips are filled by retranslateUi,
 * which the constructor calls once everything is built.
 */
#include "ui/effects_form.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "ui/plain_text.h"

namespace quorix {

namespace {

// The side of a colour button's swatch, in pixels.
constexpr int kSwatchSide = 14;

// A flat square icon filled with the colour, kSwatchSide pixels each way.
QIcon swatch(ColorWord color) {
    QPixmap picture(kSwatchSide, kSwatchSide);
    picture.fill(toQColor(color));
    return QIcon(picture);
}

// Only these rows are shown in this window; the table's other rows are skipped.
bool effectControl(const ShapeParameterRow& row) {
    return row.control == ParameterControl::EffectSpinner ||
           row.control == ParameterControl::EffectColor ||
           row.control == ParameterControl::EffectWords;
}

// The groups of the window: each starts at its first row of the table and takes the effect rows
// up to the next group's first; `column` is the column of groups it joins.
struct GroupStart {
    ShapeParameter first;
    const char* title;
    int column;
};
// Titles are only marked here and are translated by retranslateUi under the TEffectsForm context;
// a group is found by its first parameter, wherever it sits in this array.
constexpr GroupStart kGroups[] = {
    {ShapeParameter::LightElevation, QT_TRANSLATE_NOOP("quorix::TEffectsForm", "光源与圆角"), 0},
    {ShapeParameter::OutlineWidth, QT_TRANSLATE_NOOP("quorix::TEffectsForm", "轮廓线"), 0},
    {ShapeParameter::ShadowX, QT_TRANSLATE_NOOP("quorix::TEffectsForm", "阴影"), 1},
    {ShapeParameter::InnerShadowX, QT_TRANSLATE_NOOP("quorix::TEffectsForm", "内阴影"), 2},
    {ShapeParameter::GlowSize, QT_TRANSLATE_NOOP("quorix::TEffectsForm", "外发光"), 1},
    {ShapeParameter::RingGap, QT_TRANSLATE_NOOP("quorix::TEffectsForm", "焦点环"), 2},
};

}  // namespace

TEffectsForm::TEffectsForm(QWidget* mainWindow) : ToolWindow(mainWindow) {
    QVBoxLayout* column = setUp(QStringLiteral("EffectsForm"), QPoint(372, 112));

    // The default chooser uses Qt's own colour dialog rather than the platform's; an invalid
    // colour means the dialog was cancelled.
    chooseColor_ = [this](const QColor& current) -> std::optional<QColor> {
        const QColor chosen =
            QColorDialog::getColor(current, this, QString(), QColorDialog::DontUseNativeDialog);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(8, 6, 8, 8);
    columns->setSpacing(8);
    // Indexed by GroupStart::column, 0 to 2.
    QVBoxLayout* groupColumns[3] = {new QVBoxLayout, new QVBoxLayout, new QVBoxLayout};
    for (QVBoxLayout* groupColumn : groupColumns) {
        groupColumn->setSpacing(6);
        columns->addLayout(groupColumn);
    }

    // The rows in the table's order, each in the group that starts last at or before it.
    QGroupBox* box = nullptr;
    QGridLayout* grid = nullptr;
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (!effectControl(row))
            continue;
        const auto start =
            std::find_if(std::begin(kGroups), std::end(kGroups),
                         [&](const GroupStart& g) { return g.first == row.parameter; });
        // A new box opens at each group's first row; if the first effect row starts no group, it
        // still gets a box, with the first group's title and column.
        if (start != std::end(kGroups) || box == nullptr) {
            const GroupStart& group = start != std::end(kGroups) ? *start : kGroups[0];
            box = new QGroupBox(this);
            // The box is named after the key of its first row, e.g. a key "abc" gives "abcGroup".
            box->setObjectName(QString::fromLatin1(row.key.data(), qsizetype(row.key.size())) +
                               QStringLiteral("Group"));
            grid = new QGridLayout(box);
            grid->setContentsMargins(6, 4, 6, 4);
            grid->setHorizontalSpacing(6);
            grid->setVerticalSpacing(3);
            groupColumns[group.column]->addWidget(box);
            // The untranslated title is kept so that retranslateUi can translate it again at each
            // language change.
            groups_.push_back({box, group.title});
        }
        addControl(*box, *grid, row);
    }
    for (QVBoxLayout* groupColumn : groupColumns)
        groupColumn->addStretch();

    // The buttons are connected once the list no longer moves.
    for (Control& control : controls_) {
        if (control.button == nullptr)
            continue;
        // A colour row's initial value is read as a colour word; showColor also sets the icon and
        // the tool tip.
        showColor(control, static_cast<ColorWord>(parameterRow(control.parameter).initial));
        connect(control.button, &QToolButton::clicked, this,
                [this, &control] { chooseColor(control); });
    }
    column->addLayout(columns);
    // The controls were built without text; this fills every caption, list word, title and tool
    // tip.
    retranslateUi();
    finishSetUp();
}

void TEffectsForm::addControl(QWidget& parent, QGridLayout& grid, const ShapeParameterRow& row) {
    QLabel* label = plainLabel(QString(), &parent);
    label->setObjectName(controlName(row.key, "Label"));
    // The index this control will have once pushed; the change lambdas below look it up by index
    // because the vector may still move.
    Control control{row.parameter};
    control.label = label;
    QWidget* widget = nullptr;
    const std::size_t index = controls_.size();
    if (row.control == ParameterControl::EffectSpinner) {
        auto* spin = new QSpinBox(&parent);
        spin->setObjectName(controlName(row.key, "Spinner"));
        spin->setRange(row.minimum, row.maximum);
        spin->setWrapping(false);
        spin->setValue(row.initial);
        // With ClickFocus, tabbing skips the control while a click still gives it focus.
        spin->setFocusPolicy(Qt::ClickFocus);
        if (auto* edit = spin->findChild<QLineEdit*>())
            edit->setObjectName(controlName(row.key, "Edit"));
        connect(spin, &QSpinBox::valueChanged, this, [this, index] { describe(controls_[index]); });
        control.spinner = spin;
        widget = spin;
    } else if (row.control == ParameterControl::EffectWords) {
        auto* words = new QComboBox(&parent);
        words->setObjectName(controlName(row.key, "List"));
        words->setFocusPolicy(Qt::ClickFocus);
        // Empty items, one per word, whose texts retranslateUi sets; the order of row.words fixes
        // each item's index, which is the value stored.
        for (std::size_t i = 0; i < row.words.size(); ++i)
            words->addItem(QString());
        words->setCurrentIndex(row.initial);
        connect(words, &QComboBox::currentIndexChanged, this,
                [this, index] { describe(controls_[index]); });
        control.words = words;
        widget = words;
    } else {
        auto* button = new QToolButton(&parent);
        button->setObjectName(controlName(row.key, "Button"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(kSwatchSide, kSwatchSide));
        control.button = button;
        widget = button;
    }
    label->setBuddy(widget);
    // rowCount() gives the next free line, so controls stack in the order they are added.
    const int line = grid.rowCount();
    grid.addWidget(label, line, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid.addWidget(widget, line, 1, Qt::AlignLeft | Qt::AlignVCenter);
    controls_.push_back(control);
}

void TEffectsForm::describe(const Control& control) {
    const ShapeParameterRow& row = parameterRow(control.parameter);
    const QString caption = parameterCaption(row.caption);
    QString value;
    QWidget* widget = nullptr;
    if (control.spinner != nullptr) {
        value = QString::number(control.spinner->value());
        widget = control.spinner;
    } else if (control.words != nullptr) {
        value = control.words->currentText();
        widget = control.words;
    } else {
        value = toQColor(control.color).name(QColor::HexRgb);
        widget = control.button;
    }
    // Caption and value go through one translatable format; the row's own tip follows on a line of
    // its own.
    QString tip = tr("%1：%2").arg(caption, value);
    if (!row.toolTip.empty())
        tip += QLatin1Char('\n') + parameterCaption(row.toolTip);
    widget->setToolTip(plainToolTip(tip));
}

void TEffectsForm::retranslateUi() {
    setWindowTitle(tr("效果"));
    for (const Group& group : groups_)
        group.box->setTitle(tr(group.title));
    for (const Control& control : controls_) {
        const ShapeParameterRow& row = parameterRow(control.parameter);
        control.label->setText(parameterCaption(row.caption));
        if (control.words != nullptr) {
            for (std::size_t i = 0; i < row.words.size(); ++i)
                control.words->setItemText(static_cast<int>(i),
                                           parameterCaption(row.words[i].caption));
        }
        describe(control);
    }
}

void TEffectsForm::showColor(Control& control, ColorWord color) {
    // Only the low 24 bits are kept, so any higher byte of a stored word never reaches the button
    // or the parameters.
    control.color = color & 0xFFFFFF;
    control.button->setIcon(swatch(control.color));
    describe(control);
}

void TEffectsForm::chooseColor(Control& control) {
    const std::optional<QColor> chosen = chooseColor_(toQColor(control.color));
    // A cancelled choice leaves the colour as it was.
    if (!chosen)
        return;
    showColor(control, toColorWord(*chosen));
}

void TEffectsForm::shapeParametersInto(ShapeParameters& parameters) const {
    for (const Control& control : controls_) {
        if (control.spinner != nullptr)
            parameters.set(control.parameter, control.spinner->value());
        else if (control.words != nullptr)
            parameters.set(control.parameter, control.words->currentIndex());
        else
            parameters.set(control.parameter, static_cast<int>(control.color));
    }
}

void TEffectsForm::showParameters(const ShapeParameters& parameters) {
    for (Control& control : controls_) {
        // Setting a different value fires the spinner's or list's change signal, which refreshes
        // its tool tip; a colour button is refreshed by showColor.
        if (control.spinner != nullptr)
            control.spinner->setValue(parameters[control.parameter]);
        else if (control.words != nullptr)
            control.words->setCurrentIndex(parameters[control.parameter]);
        else
            showColor(control, static_cast<ColorWord>(parameters[control.parameter]));
    }
}

void TEffectsForm::setColorChooser(ColorChooser chooser) {
    // Takes effect at the next click of a colour button, since each click calls chooseColor_
    // afresh.
    chooseColor_ = std::move(chooser);
}

}  // namespace quorix
