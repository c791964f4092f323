/*
 * Builds the text tool's dialog, fills it from a TextChoice with setChoice and reads the controls
 * back into one with choice(). Every visible text is set in retranslateUi, which runs at
 * construction and on each language change, so the widgets are created without text. updateOk ties
 * OK to the label field. It runs after each edit, after setChoice and once at construction.
 */
#include "ui/text_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>


namespace quorix {

namespace {

// Marked for extraction in the context quorix::TTextDialog, which is the context tr() uses in this
// class, and translated at run time in retranslateUi; entry i is the one chosen when
// TextChoice::align is i.
constexpr const char* kAlignments[] = {QT_TRANSLATE_NOOP("quorix::TTextDialog", "左对齐"),
                                       QT_TRANSLATE_NOOP("quorix::TTextDialog", "居中"),
                                       QT_TRANSLATE_NOOP("quorix::TTextDialog", "右对齐")};

}  // namespace

TTextDialog::TTextDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TextDialog"));
    TextLabel = new QLabel(this);
    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    // A label is short; the renderer refuses more than a few thousand bytes in any case.
    TextEdit->setMaxLength(1000);
    // The buddy takes the label's [&T] mnemonic, so the shortcut moves focus to the control; each
    // label below is paired the same way.
    TextLabel->setBuddy(TextEdit);
    FontLabel = new QLabel(this);
    FontList = new QFontComboBox(this);
    FontList->setObjectName(QStringLiteral("FontList"));
    FontList->setFontFilters(QFontComboBox::ScalableFonts);
    FontLabel->setBuddy(FontList);
    SizeLabel = new QLabel(this);
    SizeSpin = new QSpinBox(this);
    SizeSpin->setObjectName(QStringLiteral("SizeSpin"));
    // With kMaxSize at 250, sizes run from 1 to 250 pixels.
    SizeSpin->setRange(1, kMaxSize);
    SizeLabel->setBuddy(SizeSpin);
    BoldCheck = new QCheckBox(this);
    BoldCheck->setObjectName(QStringLiteral("BoldCheck"));
    ItalicCheck = new QCheckBox(this);
    ItalicCheck->setObjectName(QStringLiteral("ItalicCheck"));
    AlignLabel = new QLabel(this);
    AlignList = new QComboBox(this);
    AlignList->setObjectName(QStringLiteral("AlignList"));
    // Three empty entries reserve the places whose texts retranslateUi fills from kAlignments.
    for (int i = 0; i < 3; ++i)
        AlignList->addItem(QString());
    AlignLabel->setBuddy(AlignList);
    ClickRadio = new QRadioButton(this);
    ClickRadio->setObjectName(QStringLiteral("ClickRadio"));
    CentreRadio = new QRadioButton(this);
    CentreRadio->setObjectName(QStringLiteral("CentreRadio"));
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));

    auto* grid = new QGridLayout;
    grid->addWidget(TextLabel, 0, 0);
    grid->addWidget(TextEdit, 0, 1, 1, 3);
    grid->addWidget(FontLabel, 1, 0);
    grid->addWidget(FontList, 1, 1, 1, 3);
    grid->addWidget(SizeLabel, 2, 0);
    grid->addWidget(SizeSpin, 2, 1);
    grid->addWidget(BoldCheck, 2, 2);
    grid->addWidget(ItalicCheck, 2, 3);
    grid->addWidget(AlignLabel, 3, 0);
    grid->addWidget(AlignList, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ClickRadio);
    layout->addWidget(CentreRadio);
    layout->addWidget(Buttons);
    // The dialog takes the size of its layout and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TextEdit, &QLineEdit::textChanged, this, [this] { updateOk(); });
    // Placing at a click is the default; setChoice may switch to centring.
    ClickRadio->setChecked(true);
    retranslateUi();
    updateOk();
}

void TTextDialog::setChoice(const TextChoice& choice, bool lastShape) {
    TextEdit->setText(choice.text);
    // An empty family keeps the font list's current font instead of asking for an unnamed face.
    if (!choice.family.isEmpty())
        FontList->setCurrentFont(QFont(choice.family));
    // QSpinBox clamps the value to its range, so a stored size of 0 shows as 1 and 300 shows as
    // 250.
    SizeSpin->setValue(choice.size);
    BoldCheck->setChecked(choice.bold);
    ItalicCheck->setChecked(choice.italic);
    // An index outside 0..2, such as 5 or -1, falls back to 0, the first entry.
    AlignList->setCurrentIndex(choice.align >= 0 && choice.align < 3 ? choice.align : 0);
    CentreRadio->setEnabled(lastShape);
    (lastShape && choice.centreInLastShape ? CentreRadio : ClickRadio)->setChecked(true);
    // With the whole label selected and focused, typing replaces it.
    TextEdit->selectAll();
    TextEdit->setFocus();
    updateOk();
}

TextChoice TTextDialog::choice() const {
    TextChoice c;
    c.text = TextEdit->text();
    c.family = FontList->currentFont().family();
    c.size = SizeSpin->value();
    c.bold = BoldCheck->isChecked();
    c.italic = ItalicCheck->isChecked();
    c.align = AlignList->currentIndex();
    // A disabled centre button counts as unchecked, whatever its checked state.
    c.centreInLastShape = CentreRadio->isEnabled() && CentreRadio->isChecked();
    return c;
}

void TTextDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TTextDialog::retranslateUi() {
    setWindowTitle(tr("文字"));
    TextLabel->setText(tr("文字[&T]:"));
    FontLabel->setText(tr("字体[&F]:"));
    SizeLabel->setText(tr("大小[&S]:"));
    SizeSpin->setSuffix(tr(" 像素"));
    BoldCheck->setText(tr("粗体[&B]"));
    ItalicCheck->setText(tr("斜体[&I]"));
    AlignLabel->setText(tr("对齐[&A]:"));
    for (int i = 0; i < 3; ++i)
        AlignList->setItemText(i, tr(kAlignments[i]));
    ClickRadio->setText(tr("单击画布放置[&C]"));
    CentreRadio->setText(tr("居中于上一个形状[&L]"));
}

void TTextDialog::updateOk() {
    // Trimming means a label of only spaces, such as "   ", leaves OK disabled.
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(!TextEdit->text().trimmed().isEmpty());
}

}  // namespace quorix
