#include "ui/surface_form.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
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
#include <QVBoxLayout>
#include <algorithm>

#include "document/document.h"
#include "ui/application.h"
#include "ui/button_images.h"
#include "ui/dialog_looks.h"
#include "ui/image_convert.h"
#include "ui/plain_text.h"
#include "ui/tex_dialog.h"
#include "ui/tool_window_parts.h"

namespace quorix {

namespace {

constexpr int kPreviewSide = 68;  // the paint box; the surface fills (2, 2) .. (65, 65)
constexpr int kPreviewInner = 64;

// Where the window shows each track bar, from the top, and how: the table's order is the recipes'
// order, and a track bar row not listed here comes last, its ticks below. The preview panel
// follows the bar that has `previewBelow`. A bar's tool tip shows its value with `readout`.
struct TrackBarPlace {
    ShapeParameter parameter;
    QSlider::TickPosition ticks;
    bool previewBelow;
    const char* readout;
};
const TrackBarPlace kTrackBarPlaces[] = {
    {ShapeParameter::Contrast, QSlider::TicksAbove, true,
     QT_TRANSLATE_NOOP("quorix::TSurfaceForm", "3D 对比度：%1")},
    {ShapeParameter::Opacity, QSlider::TicksBelow, false,
     QT_TRANSLATE_NOOP("quorix::TSurfaceForm", "不透明度：%1%")},
    {ShapeParameter::Gloss, QSlider::TicksBelow, false,
     QT_TRANSLATE_NOOP("quorix::TSurfaceForm", "光泽度：%1")},
};

// The tool tip of a track bar that kTrackBarPlaces does not list: its caption and value.
const char* const kUnplacedReadout = QT_TRANSLATE_NOOP("quorix::TSurfaceForm", "%1：%2");

QString surfaceText(const char* source) {
    return QCoreApplication::translate("quorix::TSurfaceForm", source);
}

std::size_t placeRank(ShapeParameter parameter) {
    const auto found =
        std::find_if(std::begin(kTrackBarPlaces), std::end(kTrackBarPlaces),
                     [&](const TrackBarPlace& place) { return place.parameter == parameter; });
    return static_cast<std::size_t>(found - std::begin(kTrackBarPlaces));
}

// A horizontal track bar 76 x 37 pixels, wider where the window is wider.
class TrackBar : public QSlider {
  public:
    explicit TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {76, 37}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

QSlider* makeTrackBar(QWidget* parent, const ShapeParameterRow& row, QSlider::TickPosition ticks) {
    QSlider* slider = new TrackBar(parent);
    slider->setObjectName(controlName(row.key, "TrackBar"));
    slider->setRange(row.minimum, row.maximum);
    slider->setValue(row.initial);
    const int step = row.tickInterval > 0 ? row.tickInterval : 1;
    slider->setPageStep(step);
    slider->setTickInterval(step);
    slider->setTickPosition(ticks);
    slider->setFocusPolicy(Qt::NoFocus);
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
    explicit OutlineShape(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("colorizeOutline"));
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
    setObjectName(QStringLiteral("surfacePreview"));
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
    : ToolWindow(mainWindow),
      editor_(editor),
      texDialog_(texDialog),
      trackBarStyle_(new TrackBarStyle) {
    QVBoxLayout* column = setUp(QStringLiteral("SurfaceForm"), QPoint(10, 119));

    chooseColor_ = [this](const QColor& current) -> std::optional<QColor> {
        QColorDialog dialog(current, parentWidget());
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        centreOnMainWindow(dialog);
        if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
            return std::nullopt;
        return dialog.selectedColor();
    };
    chooseTexture_ = [this]() -> std::optional<QString> {
        if (!texDialog_.Execute())
            return std::nullopt;
        return texDialog_.chosenFile();
    };

    std::vector<const ShapeParameterRow*> rows;
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (row.control == ParameterControl::TrackBar)
            rows.push_back(&row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
        return placeRank(a->parameter) < placeRank(b->parameter);
    });
    int spaceAbove = 6;
    for (const ShapeParameterRow* row : rows) {
        addTrackBar(*column, *row, spaceAbove);
        spaceAbove = 3;
        const std::size_t rank = placeRank(row->parameter);
        if (rank < std::size(kTrackBarPlaces) && kTrackBarPlaces[rank].previewBelow) {
            column->addSpacing(1);
            column->addWidget(makePreviewPanel());
            spaceAbove = 8;
        }
    }
    if (surfacePreview_ == nullptr) {
        column->addSpacing(spaceAbove);
        column->addWidget(makePreviewPanel());
    }
    column->addSpacing(5);
    // Given to the window after the track bars, so that it is deleted after them.
    trackBarStyle_->setParent(this);

    connect(chooseColorButton_, &QToolButton::clicked, this, &TSurfaceForm::chooseColor);
    connect(chooseTextureButton_, &QToolButton::clicked, this, &TSurfaceForm::chooseTexture);
    connect(colorizeTextureBox_, &QCheckBox::clicked, this, &TSurfaceForm::setColorizeTexture);

    finishSetUp();
    showColorizeState();
}

void TSurfaceForm::addTrackBar(QVBoxLayout& column, const ShapeParameterRow& row, int spaceAbove) {
    const std::size_t rank = placeRank(row.parameter);
    const bool placed = rank < std::size(kTrackBarPlaces);

    QLabel* label = plainLabel(QString(), this);
    label->setObjectName(controlName(row.key, "Label"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QSlider* trackBar =
        makeTrackBar(this, row, placed ? kTrackBarPlaces[rank].ticks : QSlider::TicksBelow);
    trackBar->setStyle(trackBarStyle_);
    // Translated at each call, so that a change of language reaches the tool tip too.
    std::function<QString(int)> describe;
    if (placed) {
        describe = [readout = kTrackBarPlaces[rank].readout](int value) {
            return surfaceText(readout).arg(value);
        };
    } else {
        describe = [caption = row.caption](int value) {
            return surfaceText(kUnplacedReadout).arg(parameterCaption(caption)).arg(value);
        };
    }
    showValueOf(trackBar, describe);

    column.addSpacing(spaceAbove);
    column.addWidget(label);
    column.addWidget(trackBar);
    trackBars_.push_back({row.parameter, trackBar, label, row.caption, describe});
}

QWidget* TSurfaceForm::makePreviewPanel() {
    // The preview above the colour and texture buttons; the colorize box sits below them in its
    // outline, whose top edge lies under the buttons' bar.
    auto* panel = new BevelPanel(this, QStringLiteral("previewPanel"));
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(0, 8, 0, 7);
    inside->setSpacing(6);

    surfacePreview_ = new SurfacePreview(panel, editor_.settings(), editor_.textures());
    surfacePreview_->setFixedSize(kPreviewSide, kPreviewSide);
    inside->addWidget(surfacePreview_, 0, Qt::AlignHCenter);

    choosers_ = new QWidget(panel);
    choosers_->setObjectName(QStringLiteral("surfaceChoosers"));
    colorizeOutline_ = new OutlineShape(choosers_);
    auto* bar = new PictureButtonBar(choosers_, QStringLiteral("chooserBar"), /*exclusive=*/false);
    chooserBar_ = bar;
    chooseColorButton_ = bar->addButton(QStringLiteral("chooseColorButton"), QString(), 0);
    chooseTextureButton_ = bar->addButton(QStringLiteral("chooseTextureButton"), QString(), 1);
    chooseColorButton_->setIcon(QIcon(QPixmap::fromImage(ImageList1()[12])));
    chooseTextureButton_->setIcon(QIcon(QPixmap::fromImage(ImageList1()[13])));
    colorizeTextureBox_ = new QCheckBox(choosers_);
    colorizeTextureBox_->setObjectName(QStringLiteral("colorizeTextureBox"));
    colorizeTextureBox_->setFocusPolicy(Qt::NoFocus);
    inside->addWidget(choosers_, 0, Qt::AlignHCenter);
    return panel;
}

void TSurfaceForm::layOutChoosers() {
    // The outline's top edge lies under the buttons' bar; the box sits 4 pixels inside it.
    constexpr int kOutlineTop = 18;
    constexpr int kBoxTop = 34;
    constexpr int kBoxHeight = 17;
    constexpr int kBoxInset = 4;
    const QSize barSize = chooserBar_->sizeHint();
    const int boxWidth = colorizeTextureBox_->sizeHint().width();
    const int outlineWidth = boxWidth + 2 * kBoxInset;
    const int width = std::max(barSize.width(), outlineWidth);
    chooserBar_->setGeometry((width - barSize.width()) / 2, 0, barSize.width(), barSize.height());
    const int outlineLeft = (width - outlineWidth) / 2;
    colorizeOutline_->setGeometry(outlineLeft, kOutlineTop, outlineWidth,
                                  kBoxTop + kBoxHeight + kBoxInset - kOutlineTop);
    colorizeTextureBox_->setGeometry(outlineLeft + kBoxInset, kBoxTop, boxWidth, kBoxHeight);
    choosers_->setFixedSize(width, colorizeOutline_->geometry().bottom() + 1);
}

void TSurfaceForm::retranslateUi() {
    setWindowTitle(tr("表面"));
    for (const ParameterTrackBar& trackBar : trackBars_) {
        trackBar.label->setText(parameterCaption(trackBar.caption));
        trackBar.trackBar->setToolTip(plainToolTip(trackBar.describe(trackBar.trackBar->value())));
    }
    chooseColorButton_->setToolTip(plainToolTip(tr("选择颜色")));
    chooseTextureButton_->setToolTip(plainToolTip(tr("选择纹理")));
    colorizeTextureBox_->setText(tr("纹理着色"));
    colorizeTextureBox_->setToolTip(plainToolTip(tr("纹理着色")));
    layOutChoosers();
}

int TSurfaceForm::trackBarPosition(ShapeParameter parameter) const {
    for (const ParameterTrackBar& trackBar : trackBars_) {
        if (trackBar.parameter == parameter)
            return trackBar.trackBar->value();
    }
    return parameterRow(parameter).initial;
}

int TSurfaceForm::contrastPosition() const {
    return trackBarPosition(ShapeParameter::Contrast);
}

int TSurfaceForm::opacityPosition() const {
    return trackBarPosition(ShapeParameter::Opacity);
}

int TSurfaceForm::glossPosition() const {
    return trackBarPosition(ShapeParameter::Gloss);
}

void TSurfaceForm::shapeParametersInto(ShapeParameters& parameters) const {
    for (const ParameterTrackBar& trackBar : trackBars_)
        parameters.set(trackBar.parameter, trackBar.trackBar->value());
}

void TSurfaceForm::showParameters(const ShapeParameters& parameters) {
    for (const ParameterTrackBar& trackBar : trackBars_)
        trackBar.trackBar->setValue(parameters[trackBar.parameter]);
}

void TSurfaceForm::setColorChooser(ColorChooser chooser) {
    chooseColor_ = std::move(chooser);
}

void TSurfaceForm::setTextureChooser(TextureChooser chooser) {
    chooseTexture_ = std::move(chooser);
}

void TSurfaceForm::showColorizeState() {
    const RenderSettings& settings = editor_.settings();
    colorizeTextureBox_->setChecked(settings.ColorizeTexture);
    colorizeTextureBox_->setEnabled(settings.UseTexture);
}

void TSurfaceForm::chooseColor() {
    const std::optional<QColor> chosen = chooseColor_(toQColor(editor_.settings().SurfaceColor));
    if (!chosen)
        return;
    editor_.setSurfaceColor(toColorWord(*chosen));
    // Without colorizing the texture is dropped: the box goes unchecked and disabled. While
    // colorizing, it stays checked and the texture is shown recoloured.
    showColorizeState();
    surfacePreview_->repaint();
}

void TSurfaceForm::chooseTexture() {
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
    surfacePreview_->repaint();
}

void TSurfaceForm::setColorizeTexture(bool checked) {
    editor_.setColorizeTexture(checked);
    // Switching colorizing on keeps the picture: the surface colour becomes the texture's mean
    // and the texture is not recoloured until the next colour choice.
    if (!checked)
        surfacePreview_->repaint();
}

}  // namespace quorix
