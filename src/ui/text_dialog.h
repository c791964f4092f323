#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace quorix {

// What the text tool draws: a label in a font family at a size in pixels, lit as a shape with the
// current settings, placed at the next click on the canvas or centred in the last shape.
struct TextChoice {
    QString text;
    QString family;
    int size = 24;
    bool bold = false;
    bool italic = false;
    int align = 0;  // 0 left, 1 centred, 2 right: where the click lies on the first baseline
    bool centreInLastShape = false;

    friend bool operator==(const TextChoice&, const TextChoice&) = default;
};

// The text tool's dialog. OK is enabled while the label has a character that is not a space.
class TTextDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TTextDialog(QWidget* parent);

    // The controls show `choice`; centring is offered only when `lastShape` (a rectangle was
    // drawn and can be undone), and is chosen then only when `choice` asks for it.
    void setChoice(const TextChoice& choice, bool lastShape);
    TextChoice choice() const;

    // The largest size offered, in pixels.
    static constexpr int kMaxSize = 250;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslateUi();
    void updateOk();

    QLabel* TextLabel;
    QLineEdit* TextEdit;
    QLabel* FontLabel;
    QFontComboBox* FontList;
    QLabel* SizeLabel;
    QSpinBox* SizeSpin;
    QCheckBox* BoldCheck;
    QCheckBox* ItalicCheck;
    QLabel* AlignLabel;
    QComboBox* AlignList;
    QRadioButton* ClickRadio;
    QRadioButton* CentreRadio;
    QDialogButtonBox* Buttons;
};

}  // namespace quorix
