#include "ui/shape_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

#include "ui/application.h"
#include "ui/button_images.h"
#include "ui/plain_text.h"
#include "ui/tool_window_parts.h"

namespace quorix {

namespace {

// The label keeps its place; a translation longer than the room given grows it to the right.
QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& geometry) {
    QLabel* label = plainLabel(text, parent);
    QRect placed = geometry;
    placed.setWidth(std::max(geometry.width(), label->sizeHint().width()));
    label->setGeometry(placed);
    return label;
}

// A spinner with its edit: 0..999, no wrap-around, outside the Tab order. Qt's spin box accepts
// only keystrokes that keep a number within the range, so its value is always the last valid
// position.
QSpinBox* makeSpinner(QWidget* parent, const QString& spinName, const QString& editName, int value,
                      const QRect& geometry) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(spinName);
    spin->setRange(0, 999);
    spin->setWrapping(false);
    spin->setValue(value);
    spin->setFocusPolicy(Qt::ClickFocus);
    spin->setGeometry(geometry);
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setObjectName(editName);
    return spin;
}

}  // namespace

TShapeForm::TShapeForm(QWidget* mainWindow, Editor& editor)
    : ToolWindow(mainWindow), editor_(editor) {
    setObjectName(QStringLiteral("ShapeForm"));
    setWindowTitle(tr("外形"));
    setFont(quorixFont());
    setFixedSize(281, 71);
    move(145, 12);
    declareToolWindowType(*this);

    for (const QImage& image : ImageList1()) {
        images_.emplace_back(QPixmap::fromImage(image));
    }

    // The panel reaches beyond both sides of the window, so only its top and bottom bevels show.
    auto* panel = new BevelPanel(this, QStringLiteral("ButtonPanel"), QRect(-20, 0, 325, 38));
    QWidget* areaBar = makeToolBar(panel, QStringLiteral("AreaBar"), QRect(22, 4, 128, 31));
    QWidget* reliefBar = makeToolBar(panel, QStringLiteral("ReliefBar"), QRect(160, 4, 64, 31));
    QWidget* profileBar = makeToolBar(panel, QStringLiteral("ProfileBar"), QRect(236, 4, 64, 31));

    BArea0 = makePictureButton(areaBar, QStringLiteral("BArea0"), tr("框架"), 0);
    BArea1 = makePictureButton(areaBar, QStringLiteral("BArea1"), tr("内部区域"), 1);
    BArea2 = makePictureButton(areaBar, QStringLiteral("BArea2"), tr("外部区域"), 2);
    BArea3 = makePictureButton(areaBar, QStringLiteral("BArea3"), tr("内部及外部区域"), 3);
    BRaised = makePictureButton(reliefBar, QStringLiteral("BRaised"), tr("凸起"), 0);
    BNRaised = makePictureButton(reliefBar, QStringLiteral("BNRaised"), tr("凹陷"), 1);
    BNArced = makePictureButton(profileBar, QStringLiteral("BNArced"), tr("斜面"), 0);
    BArced = makePictureButton(profileBar, QStringLiteral("BArced"), tr("拱形"), 1);

    connect(BArea0, &QToolButton::clicked, this, &TShapeForm::BArea0Click);
    connect(BArea1, &QToolButton::clicked, this, &TShapeForm::BArea1Click);
    connect(BArea2, &QToolButton::clicked, this, &TShapeForm::BArea2Click);
    connect(BArea3, &QToolButton::clicked, this, &TShapeForm::BArea3Click);
    connect(BRaised, &QToolButton::clicked, this, &TShapeForm::BRaisedClick);
    connect(BNRaised, &QToolButton::clicked, this, &TShapeForm::BNRaisedClick);
    connect(BNArced, &QToolButton::clicked, this, &TShapeForm::BNArcedClick);
    connect(BArced, &QToolButton::clicked, this, &TShapeForm::BArcedClick);

    // Each spinner covers its edit (32 pixels) and its arrows (16 pixels).
    makeLabel(this, tr("深度"), QRect(12, 45, 36, 16));
    SDepth = makeSpinner(this, QStringLiteral("SDepth"), QStringLiteral("EDepth"), 6,
                         QRect(56, 42, 48, 24));
    makeLabel(this, tr("角半径"), QRect(122, 45, 86, 16));
    SRounded = makeSpinner(this, QStringLiteral("SRounded"), QStringLiteral("ERounded"), 0,
                           QRect(216, 42, 48, 24));

    UpdateButtonImages();
}

int TShapeForm::depthPosition() const {
    return SDepth->value();
}

int TShapeForm::cornerRadiusPosition() const {
    return SRounded->value();
}

void TShapeForm::showParameters(const ShapeParameters& parameters) {
    SDepth->setValue(parameters.depth());
    SRounded->setValue(parameters.radius());
    buttons_.setArea(parameters.area());
    buttons_.setRelief(parameters.relief());
    buttons_.setProfile(parameters.profile());
    UpdateButtonImages();
}

void TShapeForm::shapeParametersInto(ShapeParameters& parameters) const {
    parameters.set(ShapeParameter::Depth, depthPosition());
    parameters.set(ShapeParameter::Radius, cornerRadiusPosition());
    parameters.setArea(buttons_.area());
    parameters.setRelief(buttons_.relief());
    parameters.setProfile(buttons_.profile());
}

void TShapeForm::setImage(QToolButton* button, int index) {
    button->setIcon(images_[static_cast<std::size_t>(index)]);
    button->setProperty("imageIndex", index);
}

void TShapeForm::UpdateButtonImages() {
    if (buttons_.profile() == Profile::Arched) {
        setImage(BArced, 0);
        setImage(BNArced, 11);
    } else {
        setImage(BArced, 1);
        setImage(BNArced, 10);
    }
    if (buttons_.relief() == Relief::Raised) {
        setImage(BRaised, 0);
        setImage(BNRaised, 3);
    } else {
        setImage(BRaised, 1);
        setImage(BNRaised, 2);
    }
    const bool inner = buttons_.innerArea();
    const bool outer = buttons_.outerArea();
    setImage(BArea0, !inner && !outer ? 4 : 5);
    setImage(BArea1, inner && !outer ? 0 : 1);
    setImage(BArea2, !inner && outer ? 6 : 7);
    setImage(BArea3, inner && outer ? 8 : 9);
}

void TShapeForm::BArea0Click() {
    buttons_.setArea(ShapeArea::Frame);
    UpdateButtonImages();
}

void TShapeForm::BArea1Click() {
    buttons_.setArea(ShapeArea::Inner);
    UpdateButtonImages();
}

void TShapeForm::BArea2Click() {
    buttons_.setArea(ShapeArea::Outer);
    UpdateButtonImages();
}

void TShapeForm::BArea3Click() {
    buttons_.setArea(ShapeArea::Both);
    UpdateButtonImages();
}

void TShapeForm::BRaisedClick() {
    buttons_.setRelief(Relief::Raised);
    UpdateButtonImages();
}

void TShapeForm::BNRaisedClick() {
    buttons_.setRelief(Relief::Sunken);
    UpdateButtonImages();
}

void TShapeForm::BNArcedClick() {
    buttons_.setProfile(Profile::Bevel);
    UpdateButtonImages();
}

void TShapeForm::BArcedClick() {
    buttons_.setProfile(Profile::Arched);
    UpdateButtonImages();
}

}  // namespace quorix
