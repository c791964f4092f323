/*
 * Builds the shape tool window from shapeParameterTable(). Each picture-button row becomes an
 * exclusive button bar on a bevelled panel, and each spinner row becomes a captioned spin box in a
 * row below. The controls are recorded in wordButtons_, wordGroups_ and spinners_, which
 * retranslateUi(), showParameters() and shapeParametersInto() use to move values between the
 * controls and a ShapeParameters. A button's id is its word's index in the row, so the checked id
 * is the stored value. updateButtonPictures() gives each button its chosen or other picture after
 * a click or after values are shown.
 */
#include "ui/shape_form.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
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
// Only relative order within one parameter matters, because a rank is the index over the whole
// table. For Area, "frame" (0) comes before "inner" (1), "outer" (2) and "both" (3).
constexpr WordPictures kWordPictures[] = {
    {ShapeParameter::Area, "frame", 4, 5},      {ShapeParameter::Area, "inner", 0, 1},
    {ShapeParameter::Area, "outer", 6, 7},      {ShapeParameter::Area, "both", 8, 9},
    {ShapeParameter::Relief, "raised", 0, 1},   {ShapeParameter::Relief, "sunken", 2, 3},
    {ShapeParameter::Profile, "bevel", 10, 11}, {ShapeParameter::Profile, "arched", 0, 1},
};

// The place of a word's button in kWordPictures; words not listed come last.
std::size_t buttonRank(ShapeParameter parameter, std::string_view word) {
    // A word not listed yields std::size(kWordPictures), which is 8. That rank sorts it after
    // every listed word and also marks it as having no pictures.
    const auto found = std::find_if(
        std::begin(kWordPictures), std::end(kWordPictures), [&](const WordPictures& pictures) {
            return pictures.parameter == parameter && pictures.word == word;
        });
    return static_cast<std::size_t>(found - std::begin(kWordPictures));
}

// A spinner with its edit over the row's range, no wrap-around, outside the Tab order. Qt's spin
// box accepts only keystrokes that keep a number within the range, so its value is always the
// last valid position.
QSpinBox* makeSpinner(QWidget* parent, const ShapeParameterRow& row) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(controlName(row.key, "Spinner"));
    spin->setRange(row.minimum, row.maximum);
    spin->setWrapping(false);
    // The range is set first because setValue clamps to the current range. Setting the value
    // against the default range of 0 to 99 would cut an initial value above 99.
    spin->setValue(row.initial);
    spin->setFocusPolicy(Qt::ClickFocus);
    // Naming the spin box's inner line edit is skipped if no such child is found.
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setObjectName(controlName(row.key, "Edit"));
    return spin;
}

}  // namespace

TShapeForm::TShapeForm(QWidget* mainWindow, Editor& editor)
    : ToolWindow(mainWindow), editor_(editor) {
    // setUp() must come before the controls are added, and finishSetUp() after all of them.
    // updateButtonPictures() runs last so the icons match the initial checks.
    QVBoxLayout* column = setUp(QStringLiteral("ShapeForm"), QPoint(145, 12));

    // The pictures are loaded before any bar is built; the picture indices in wordButtons_ refer
    // to this list.
    for (const QImage& image : ImageList1())
        pictures_.emplace_back(QPixmap::fromImage(image));

    // A bar of picture buttons per word parameter on the bevelled panel, spread over its width.
    auto* panel = new BevelPanel(this, QStringLiteral("buttonPanel"));
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(2, 4, 2, 3);
    panelRow->setSpacing(12);
    // Below it a caption and a spinner per integer parameter.
    auto* spinnerRow = new QHBoxLayout;
    spinnerRow->setContentsMargins(12, 4, 12, 5);
    spinnerRow->setSpacing(8);

    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (row.control == ParameterControl::PictureButtons)
            addButtonBar(*panelRow, row);
        else if (row.control == ParameterControl::Spinner)
            addSpinner(*spinnerRow, row);
    }
    column->addWidget(panel);
    column->addLayout(spinnerRow);
    finishSetUp();
    updateButtonPictures();
}

void TShapeForm::addButtonBar(QHBoxLayout& panelRow, const ShapeParameterRow& row) {
    // Stretch goes only between bars, not before the first, so the bars spread over the panel's
    // width.
    if (panelRow.count() > 0)
        panelRow.addStretch();
    auto* bar = new PictureButtonBar(panelRow.parentWidget(), controlName(row.key, "Bar"),
                                     /*exclusive=*/true);
    std::vector<int> words(row.words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<int>(i);
    // The word indices are sorted by picture rank, and stable_sort keeps unlisted words in their
    // table order. If a row lists [inner, frame], the buttons appear as frame (id 1) then inner
    // (id 0), so the displayed order never changes the stored value.
    std::stable_sort(words.begin(), words.end(), [&](int a, int b) {
        return buttonRank(row.parameter, row.words[static_cast<std::size_t>(a)].key) <
               buttonRank(row.parameter, row.words[static_cast<std::size_t>(b)].key);
    });
    for (const int word : words) {
        const ParameterWord& parameterWord = row.words[static_cast<std::size_t>(word)];
        QToolButton* button = bar->addButton(controlName(row.key, parameterWord.key, "Button"),
                                             parameterCaption(parameterWord.caption), word);
        const std::size_t rank = buttonRank(row.parameter, parameterWord.key);
        // Unranked words get -1 for both pictures, which updateButtonPictures skips, leaving those
        // buttons without an icon.
        const bool pictured = rank < std::size(kWordPictures);
        wordButtons_.push_back({button, parameterWord.caption,
                                pictured ? kWordPictures[rank].chosen : -1,
                                pictured ? kWordPictures[rank].other : -1});
    }
    // row.initial is looked up as a button id. If no button has that id, none is checked.
    if (QAbstractButton* initial = bar->group().button(row.initial))
        initial->setChecked(true);
    // idClicked fires only for clicks, so showParameters() calls updateButtonPictures() itself.
    connect(&bar->group(), &QButtonGroup::idClicked, this, [this] { updateButtonPictures(); });
    wordGroups_.push_back({row.parameter, &bar->group()});
    panelRow.addWidget(bar);
}

void TShapeForm::addSpinner(QHBoxLayout& line, const ShapeParameterRow& row) {
    // Spacing and stretch separate caption and spinner pairs, with none before the first pair.
    if (line.count() > 0) {
        line.addSpacing(10);
        line.addStretch();
    }
    QLabel* label = plainLabel(parameterCaption(row.caption), this);
    label->setObjectName(controlName(row.key, "Label"));
    QSpinBox* spinner = makeSpinner(this, row);
    label->setBuddy(spinner);
    line.addWidget(label);
    line.addWidget(spinner);
    spinners_.push_back({row.parameter, spinner, label, row.caption});
}

// Captions are kept untranslated and passed through parameterCaption() on each call, so a language
// change only needs this method rerun. Buttons show their caption as a tool tip through
// plainToolTip.
void TShapeForm::retranslateUi() {
    setWindowTitle(tr("外形"));
    for (const WordButton& word : wordButtons_)
        word.button->setToolTip(plainToolTip(parameterCaption(word.caption)));
    for (const ParameterSpinner& spinner : spinners_)
        spinner.label->setText(parameterCaption(spinner.caption));
}

int TShapeForm::spinnerPosition(ShapeParameter parameter) const {
    for (const ParameterSpinner& spinner : spinners_) {
        if (spinner.parameter == parameter)
            return spinner.spinner->value();
    }
    // A parameter without a spinner on the form reads as its table row's initial value.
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
    updateButtonPictures();
}

void TShapeForm::shapeParametersInto(ShapeParameters& parameters) const {
    for (const ParameterSpinner& spinner : spinners_)
        parameters.set(spinner.parameter, spinner.spinner->value());
    for (const WordGroup& words : wordGroups_)
        parameters.set(words.parameter, words.group->checkedId());
}

void TShapeForm::updateButtonPictures() {
    for (const WordButton& word : wordButtons_) {
        const int picture = word.button->isChecked() ? word.chosenPicture : word.otherPicture;
        // Skips the -1 pictures of unranked words and any index past the loaded pictures.
        if (picture < 0 || static_cast<std::size_t>(picture) >= pictures_.size())
            continue;
        word.button->setIcon(pictures_[static_cast<std::size_t>(picture)]);
        // The "imageIndex" property records which picture the button currently shows.
        word.button->setProperty("imageIndex", picture);
    }
}

}  // namespace quorix
