#include "ui/surface_form.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

#include "document/document.h"
#include "ui/application.h"
#include "ui/button_images.h"
#include "ui/image_convert.h"
#include "ui/plain_text.h"
#include "ui/tex_dialog.h"
#include "ui/tool_window_parts.h"

namespace quorix {

namespace {

constexpr int kPreviewSide = 68;  // the paint box; the surface fills (2, 2) .. (65, 65)
constexpr int kPreviewInner = 64;

QLabel* makeCentredLabel(QWidget* parent, const QString& text, int top) {
    QLabel* label = plainLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Centred over the 76-pixel column; a longer translation widens it about the same centre.
    const int width = std::max(76, label->sizeHint().width());
    label->setGeometry((76 - width) / 2, top, width, 16);
    return label;
}

QSlider* makeTrackBar(QWidget* parent, const QString& name, int top, int maximum, int value,
                      int step, QSlider::TickPosition ticks) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(0, maximum);
    slider->setValue(value);
    slider->setPageStep(step);
    slider->setTickInterval(step);
    slider->setTickPosition(ticks);
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setGeometry(0, top, 76, 37);
    return slider;
}

// Keeps the track bar's tool tip at its caption and value, and while the thumb is dragged shows
// that tip beside the thumb, so the value can be read as it changes.
void showValueOf(QSlider* slider, const std::function<QString(int)>& describe) {
    slider->setToolTip(plainToolTip(describe(slider->value())));
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider, describe](int value) {
        slider->setToolTip(plainToolTip(describe(value)));
    });
    QObject::connect(slider, &QSlider::sliderMoved, slider, [slider, describe](int value) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = value;
        option.sliderValue = value;
        const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                            QStyle::SC_SliderHandle, slider);
        QToolTip::showText(slider->mapToGlobal(thumb.bottomLeft()), plainToolTip(describe(value)),
                           slider);
    });
}

// The rectangle outline that frames the colorize box; one black pixel wide, not filled.
class OutlineShape : public QWidget {
  public:
    OutlineShape(QWidget* parent, const QRect& geometry) : QWidget(parent) {
        setObjectName(QStringLiteral("Shape1"));
        setGeometry(geometry);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = width();
        const int h = height();
        painter.fillRect(0, 0, w, 1, Qt::black);
        painter.fillRect(0, h - 1, w, 1, Qt::black);
        painter.fillRect(0, 0, 1, h, Qt::black);
        painter.fillRect(w - 1, 0, 1, h, Qt::black);
    }
};

// The application's style with the track bars' thumb 20 pixels long.
class TrackBarStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SliderLength)
            return 20;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

SurfacePreview::SurfacePreview(QWidget* parent, const RenderSettings& settings,
                               const TextureStore& textures)
    : QWidget(parent), settings_(settings), textures_(textures) {
    setObjectName(QStringLiteral("PaintBox2"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfacePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int texWidth = textures_.TexWidth();
    const int texHeight = textures_.TexHeight();
    if (settings_.UseTexture && texWidth > 0 && texHeight > 0) {
        // Tiles from the preview's own corner (2, 2). Of each tile only its top-left
        // (side - 2) x (side - 2) pixels can fall inside the paint box, so only those are
        // converted.
        const QImage tile =
            toDisplayImage(textures_.TexColored(), kPreviewSide - 2, kPreviewSide - 2);
        for (int i = 0; i <= kPreviewInner / texWidth; ++i) {
            for (int j = 0; j <= kPreviewInner / texHeight; ++j) {
                painter.drawImage(2 + i * texWidth, 2 + j * texHeight, tile);
            }
        }
    } else {
        painter.fillRect(2, 2, kPreviewInner, kPreviewInner, toQColor(settings_.SurfaceColor));
    }
    drawSunkenFrame(painter, width(), height(), palette());
}

TSurfaceForm::TSurfaceForm(QWidget* mainWindow, Editor& editor, TTexDialog& texDialog)
    : ToolWindow(mainWindow), editor_(editor), texDialog_(texDialog) {
    setObjectName(QStringLiteral("SurfaceForm"));
    setWindowTitle(tr("表面"));
    setFont(quorixFont());
    setFixedSize(76, 322);
    move(10, 119);
    declareToolWindowType(*this);

    chooseColor_ = [this](const QColor& current) -> std::optional<QColor> {
        const QColor chosen =
            QColorDialog::getColor(current, this, QString(), QColorDialog::DontUseNativeDialog);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    chooseTexture_ = [this]() -> std::optional<QString> {
        if (!texDialog_.Execute())
            return std::nullopt;
        return texDialog_.chosenFile();
    };

    makeCentredLabel(this, tr("3D 对比度"), 6)->setObjectName("ContrastLabel");
    TContrast =
        makeTrackBar(this, QStringLiteral("TContrast"), 22, 90, 45, 15, QSlider::TicksAbove);

    // The panel reaches 15 pixels beyond the left and 17 beyond the right edge, so only its top
    // and bottom bevels show.
    auto* panel = new BevelPanel(this, QStringLiteral("PreviewPanel"), QRect(-15, 60, 108, 140));
    PaintBox2 = new SurfacePreview(panel, editor_.settings(), editor_.textures());
    PaintBox2->setGeometry(19, 8, kPreviewSide, kPreviewSide);
    // The outline lies partly under the tool bar, which hides its top edge.
    new OutlineShape(panel, QRect(33, 100, 41, 25));
    QWidget* bar = makeToolBar(panel, QStringLiteral("ChooserBar"), QRect(22, 82, 64, 31));
    SColor = makePictureButton(bar, QStringLiteral("SColor"), tr("选择颜色"), 0);
    STexture = makePictureButton(bar, QStringLiteral("STexture"), tr("选择纹理"), 1);
    SColor->setIcon(QIcon(QPixmap::fromImage(ImageList1()[12])));
    STexture->setIcon(QIcon(QPixmap::fromImage(ImageList1()[13])));
    CTexCol = new QCheckBox(panel);
    CTexCol->setObjectName(QStringLiteral("CTexCol"));
    CTexCol->setToolTip(plainToolTip(tr("纹理着色")));
    CTexCol->setFocusPolicy(Qt::NoFocus);
    CTexCol->setGeometry(47, 116, 13, 17);

    makeCentredLabel(this, tr("不透明度"), 208)->setObjectName("OpacityLabel");
    TOpacity =
        makeTrackBar(this, QStringLiteral("TOpacity"), 224, 100, 100, 20, QSlider::TicksBelow);
    makeCentredLabel(this, tr("光泽度"), 264)->setObjectName("GlossLabel");
    TGloss = makeTrackBar(this, QStringLiteral("TGloss"), 280, 255, 0, 51, QSlider::TicksBelow);

    // Created after the track bars, so that it is deleted after them.
    auto* trackBarStyle = new TrackBarStyle;
    trackBarStyle->setParent(this);
    for (QSlider* trackBar : {TContrast, TOpacity, TGloss})
        trackBar->setStyle(trackBarStyle);

    showValueOf(TContrast, [](int value) { return tr("3D 对比度：%1").arg(value); });
    showValueOf(TOpacity, [](int value) { return tr("不透明度：%1%").arg(value); });
    showValueOf(TGloss, [](int value) { return tr("光泽度：%1").arg(value); });

    connect(SColor, &QToolButton::clicked, this, &TSurfaceForm::SColorClick);
    connect(STexture, &QToolButton::clicked, this, &TSurfaceForm::STextureClick);
    connect(CTexCol, &QCheckBox::clicked, this, &TSurfaceForm::CTexColClick);

    showColorizeState();
}

int TSurfaceForm::contrastPosition() const {
    return TContrast->value();
}

int TSurfaceForm::opacityPosition() const {
    return TOpacity->value();
}

int TSurfaceForm::glossPosition() const {
    return TGloss->value();
}

void TSurfaceForm::setColorChooser(ColorChooser chooser) {
    chooseColor_ = std::move(chooser);
}

void TSurfaceForm::setTextureChooser(TextureChooser chooser) {
    chooseTexture_ = std::move(chooser);
}

void TSurfaceForm::showColorizeState() {
    const RenderSettings& settings = editor_.settings();
    CTexCol->setChecked(settings.ColorizeTexture);
    CTexCol->setEnabled(settings.UseTexture);
}

void TSurfaceForm::SColorClick() {
    const std::optional<QColor> chosen = chooseColor_(toQColor(editor_.settings().SurfaceColor));
    if (!chosen)
        return;
    editor_.setSurfaceColor(toColorWord(*chosen));
    // Without colorizing the texture is dropped: the box goes unchecked and disabled. While
    // colorizing, it stays checked and the texture is shown recoloured.
    showColorizeState();
    PaintBox2->repaint();
}

void TSurfaceForm::STextureClick() {
    const std::optional<QString> chosen = chooseTexture_();
    if (!chosen)
        return;
    const std::string path = localPath(*chosen);
    editor_.setTextureFolder(folderPart(path));
    texDialog_.setStartingFolder(
        QFile::decodeName(QByteArray::fromStdString(editor_.textureFolder())));
    // A file that cannot be read is reported by the editor; the folder is kept and nothing else
    // changes.
    if (!editor_.loadTexture(path).ok())
        return;
    showColorizeState();
    PaintBox2->repaint();
}

void TSurfaceForm::CTexColClick(bool checked) {
    editor_.setColorizeTexture(checked);
    // Switching colorizing on keeps the picture: the surface colour becomes the texture's mean
    // and the texture is not recoloured until the next colour choice.
    if (!checked)
        PaintBox2->repaint();
}

}  // namespace quorix
