#include "ui/shape_form.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "ui/button_images.h"
#include "ui/plain_text.h"

namespace quorix {

namespace {

// The pictures of the picture buttons, and the order of the buttons within their bar: the
// button of each word shows `chosen` while its word is the chosen one, `other` otherwise.
struct WordPictures {
    ShapeParameter parameter;
    std::string_view word;
    int chosen;  // index into ImageList1
    int other;
};
constexpr WordPictures kWordPictures[] = {
    {ShapeParameter::Area, "frame", 4, 5},      {ShapeParameter::Area, "inner", 0, 1},
    {ShapeParameter::Area, "outer", 6, 7},      {ShapeParameter::Area, "both", 8, 9},
    {ShapeParameter::Relief, "raised", 0, 1},   {ShapeParameter::Relief, "sunken", 2, 3},
    {ShapeParameter::Profile, "bevel", 10, 11}, {ShapeParameter::Profile, "arched", 0, 1},
};

// The place of a word's button in kWordPictures; words not listed come last.
std::size_t buttonRank(ShapeParameter parameter, std::string_view word) {
    const auto found = std::find_if(
        std::begin(kWordPictures), std::end(kWordPictures), [&](const WordPictures& pictures) {
            return pictures.parameter == parameter && pictures.word == word;
        });
    return static_cast<std::size_t>(found - std::begin(kWordPictures));
}

// A picture of a word of the outline's place: a button face (the picture of a chosen word on a
// blue ground) with a dark stroke inside its edge, across it or beyond it.
QImage outlinePlacePicture(int word, bool chosen) {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(chosen ? QColor(150, 190, 240) : QColor(212, 208, 200));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 160, 192));
    painter.drawRect(6, 6, 12, 12);
    QPen stroke(QColor(32, 32, 32));
    stroke.setWidth(2);
    stroke.setJoinStyle(Qt::MiterJoin);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    // The face spans 6 .. 18; a 2-pixel pen is centred on the rectangle's edges.
    const int inset = word == static_cast<int>(OutlinePlace::Inside)     ? 1
                      : word == static_cast<int>(OutlinePlace::Centered) ? 0
                                                                         : -1;
    painter.drawRect(QRectF(6 + inset, 6 + inset, 12 - 2 * inset, 12 - 2 * inset));
    return image;
}

// A spinner with its edit over the row's range, no wrap-around, outside the Tab order. Qt's spin
// box accepts only keystrokes that keep a number within the range, so its value is always the
// last valid position.
QSpinBox* makeSpinner(QWidget* parent, const ShapeParameterRow& row) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(controlName(row.key, "Spinner"));
    spin->setRange(row.minimum, row.maximum);
    spin->setWrapping(false);
    spin->setValue(row.initial);
    spin->setFocusPolicy(Qt::ClickFocus);
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setObjectName(controlName(row.key, "Edit"));
    return spin;
}

}  // namespace

TShapeForm::TShapeForm(QWidget* mainWindow, Editor& editor)
    : ToolWindow(mainWindow), editor_(editor) {
    QVBoxLayout* column = setUp(QStringLiteral("ShapeForm"), QPoint(145, 12));

    for (const QImage& image : ImageList1())
        pictures_.emplace_back(QPixmap::fromImage(image));
    // The outline's places, each chosen and not, after ImageList1's pictures.
    outlinePictures_ = static_cast<int>(pictures_.size());
    const auto places = static_cast<int>(parameterRow(ShapeParameter::OutlinePlace).words.size());
    for (int word = 0; word < places; ++word) {
        for (const bool chosen : {true, false})
            pictures_.emplace_back(QPixmap::fromImage(outlinePlacePicture(word, chosen)));
    }

    // A bar of picture buttons per word parameter on the bevelled panel, spread over its width.
    auto* panel = new BevelPanel(this, QStringLiteral("buttonPanel"));
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(2, 4, 2, 3);
    panelRow->setSpacing(12);
    // Below it a caption and a spinner (or a colour button) per integer (or colour) parameter,
    // three to a line.
    chooseColor_ = [this](const QColor& current) -> std::optional<QColor> {
        const QColor chosen =
            QColorDialog::getColor(current, this, QString(), QColorDialog::DontUseNativeDialog);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };

    column->addWidget(panel);
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (row.control == ParameterControl::PictureButtons)
            addButtonBar(*panelRow, row);
        else if (row.control == ParameterControl::Spinner)
            addSpinner(controlLine(*column), row);
        else if (row.control == ParameterControl::ColorButton)
            addColorButton(controlLine(*column), row);
    }
    finishSetUp();
    updateButtonPictures();
}

void TShapeForm::addButtonBar(QHBoxLayout& panelRow, const ShapeParameterRow& row) {
    if (panelRow.count() > 0)
        panelRow.addStretch();
    auto* bar = new PictureButtonBar(panelRow.parentWidget(), controlName(row.key, "Bar"),
                                     /*exclusive=*/true);
    std::vector<int> words(row.words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<int>(i);
    std::stable_sort(words.begin(), words.end(), [&](int a, int b) {
        return buttonRank(row.parameter, row.words[static_cast<std::size_t>(a)].key) <
               buttonRank(row.parameter, row.words[static_cast<std::size_t>(b)].key);
    });
    for (const int word : words) {
        const ParameterWord& parameterWord = row.words[static_cast<std::size_t>(word)];
        QToolButton* button = bar->addButton(controlName(row.key, parameterWord.key, "Button"),
                                             parameterCaption(parameterWord.caption), word);
        const std::size_t rank = buttonRank(row.parameter, parameterWord.key);
        const bool pictured = rank < std::size(kWordPictures);
        if (row.parameter == ShapeParameter::OutlinePlace) {
            wordButtons_.push_back({button, parameterWord.caption, outlinePictures_ + 2 * word,
                                    outlinePictures_ + 2 * word + 1});
            continue;
        }
        wordButtons_.push_back({button, parameterWord.caption,
                                pictured ? kWordPictures[rank].chosen : -1,
                                pictured ? kWordPictures[rank].other : -1});
    }
    if (QAbstractButton* initial = bar->group().button(row.initial))
        initial->setChecked(true);
    connect(&bar->group(), &QButtonGroup::idClicked, this, [this] { updateButtonPictures(); });
    wordGroups_.push_back({row.parameter, &bar->group()});
    panelRow.addWidget(bar);
}

QHBoxLayout& TShapeForm::controlLine(QVBoxLayout& column) {
    if (controlLines_.empty() || controlsOnLine_ == 3) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(12, 4, 12, 5);
        line->setSpacing(8);
        column.addLayout(line);
        controlLines_.push_back(line);
        controlsOnLine_ = 0;
    }
    ++controlsOnLine_;
    return *controlLines_.back();
}

void TShapeForm::addColorButton(QHBoxLayout& line, const ShapeParameterRow& row) {
    if (line.count() > 0) {
        line.addSpacing(10);
        line.addStretch();
    }
    QLabel* label = plainLabel(parameterCaption(row.caption), this);
    label->setObjectName(controlName(row.key, "Label"));
    auto* button = new QToolButton(this);
    button->setObjectName(controlName(row.key, "Button"));
    button->setFocusPolicy(Qt::ClickFocus);
    button->setToolTip(parameterCaption(row.toolTip));
    label->setBuddy(button);
    line.addWidget(label);
    line.addWidget(button);
    colors_.push_back({row.parameter, button, label, static_cast<ColorWord>(row.initial)});
    showColor(colors_.back());
    const std::size_t index = colors_.size() - 1;
    connect(button, &QToolButton::clicked, this, [this, index] { chooseColor(index); });
}

void TShapeForm::showColor(const ParameterColor& color) {
    QPixmap swatch(24, 14);
    swatch.fill(toQColor(color.color));
    color.button->setIcon(QIcon(swatch));
    color.button->setIconSize(swatch.size());
    color.button->setProperty("color", static_cast<uint>(color.color));
}

void TShapeForm::chooseColor(std::size_t index) {
    ParameterColor& color = colors_[index];
    const std::optional<QColor> chosen = chooseColor_(toQColor(color.color));
    if (!chosen)
        return;
    color.color = toColorWord(*chosen);
    showColor(color);
}

void TShapeForm::setColorChooser(ColorChooser chooser) {
    chooseColor_ = std::move(chooser);
}

void TShapeForm::addSpinner(QHBoxLayout& line, const ShapeParameterRow& row) {
    if (line.count() > 0) {
        line.addSpacing(10);
        line.addStretch();
    }
    QLabel* label = plainLabel(parameterCaption(row.caption), this);
    label->setObjectName(controlName(row.key, "Label"));
    QSpinBox* spinner = makeSpinner(this, row);
    if (!row.toolTip.empty()) {
        label->setToolTip(parameterCaption(row.toolTip));
        spinner->setToolTip(parameterCaption(row.toolTip));
    }
    label->setBuddy(spinner);
    line.addWidget(label);
    line.addWidget(spinner);
    spinners_.push_back({row.parameter, spinner, label, row.caption});
}

void TShapeForm::retranslateUi() {
    setWindowTitle(tr("外形"));
    for (const WordButton& word : wordButtons_)
        word.button->setToolTip(plainToolTip(parameterCaption(word.caption)));
    for (const ParameterSpinner& spinner : spinners_) {
        spinner.label->setText(parameterCaption(spinner.caption));
        const std::string_view tip = parameterRow(spinner.parameter).toolTip;
        if (!tip.empty()) {
            spinner.label->setToolTip(parameterCaption(tip));
            spinner.spinner->setToolTip(parameterCaption(tip));
        }
    }
    for (const ParameterColor& color : colors_) {
        const ShapeParameterRow& row = parameterRow(color.parameter);
        color.label->setText(parameterCaption(row.caption));
        color.button->setToolTip(parameterCaption(row.toolTip));
    }
}

int TShapeForm::spinnerPosition(ShapeParameter parameter) const {
    for (const ParameterSpinner& spinner : spinners_) {
        if (spinner.parameter == parameter)
            return spinner.spinner->value();
    }
    return parameterRow(parameter).initial;
}

int TShapeForm::depthPosition() const {
    return spinnerPosition(ShapeParameter::Depth);
}

int TShapeForm::cornerRadiusPosition() const {
    return spinnerPosition(ShapeParameter::Radius);
}

void TShapeForm::showParameters(const ShapeParameters& parameters) {
    for (const ParameterSpinner& spinner : spinners_)
        spinner.spinner->setValue(parameters[spinner.parameter]);
    for (const WordGroup& words : wordGroups_) {
        if (QAbstractButton* button = words.group->button(parameters[words.parameter]))
            button->setChecked(true);
    }
    for (ParameterColor& color : colors_) {
        color.color = static_cast<ColorWord>(parameters[color.parameter]);
        showColor(color);
    }
    updateButtonPictures();
}

void TShapeForm::shapeParametersInto(ShapeParameters& parameters) const {
    for (const ParameterSpinner& spinner : spinners_)
        parameters.set(spinner.parameter, spinner.spinner->value());
    for (const WordGroup& words : wordGroups_)
        parameters.set(words.parameter, words.group->checkedId());
    for (const ParameterColor& color : colors_)
        parameters.set(color.parameter, static_cast<int>(color.color));
}

void TShapeForm::updateButtonPictures() {
    for (const WordButton& word : wordButtons_) {
        const int picture = word.button->isChecked() ? word.chosenPicture : word.otherPicture;
        if (picture < 0 || static_cast<std::size_t>(picture) >= pictures_.size())
            continue;
        word.button->setIcon(pictures_[static_cast<std::size_t>(picture)]);
        word.button->setProperty("imageIndex", picture);
    }
}

}  // namespace quorix
