/*
 * Qt Test cases for TSurfaceForm, rebuilt before each test by init on top of a fake user
 * interface, an Editor and a shared TTexDialog, and torn down by cleanup. Most tests drive the
 * window through its colour and texture buttons, colorize box and track bars. They swap in lambda
 * choosers so no modal dialog opens, except where a test wants the real colour or texture dialog.
 * Results are read from the editor's settings and texture store, and from pixels grabbed off the
 * preview widget and checked with firstDifference. The helpers use dir_ and form_, so they only
 * work between init and cleanup.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <functional>
#include <memory>

#include "tool_test_support.h"
#include "ui/button_images.h"
#include "ui/language.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"

using namespace quorix;
using testing::firstDifference;
using testing::whenModalOpens;

namespace {

// Builds an opaque QRgb from the colour's red, green and blue parts, so a ColorWord can be
// compared directly with pixels grabbed from the preview.
QRgb rgbOf(ColorWord c) {
    return qRgb(redOf(c), greenOf(c), blueOf(c));
}

}  // namespace

// Registers UiLanguage as a metatype so that QTest::addColumn<UiLanguage> and QFETCH can carry it
// in the data rows of layoutFitsEachLanguage.
Q_DECLARE_METATYPE(quorix::UiLanguage)

class SurfaceFormTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before every test function and gives each one a freshly shown window.
    void init();
    // Runs after every test function, even a failed one, so state from one test does not reach the
    // next.
    void cleanup();

    void windowAndControls();
    void layoutFitsEachLanguage_data();
    void layoutFitsEachLanguage();
    void longCaptionsWidenTheWindow();
    void showParametersRoundTrip();
    void trackBarsComeFromTheTable();
    void trackBars_data();
    void trackBars();
    void trackBarsShowTheirValues();
    void previewFrame();
    void previewTiling_data();
    void previewTiling();
    void cancelledColourChangesNothing();
    void colourWithoutTexture();
    void colorizeStates();
    void loadingWhileColorizingTakesTheNewMeanColour();
    void unreadableTextureChangesNothingButTheFolder();
    void colourDialogIsPresetWithTheSurfaceColour();
    void textureComesFromTheTextureDialog();
    void visibilityFollowsShowHideAndTheCloseBox();

  private:
    // Saves the image as BMP in the temporary folder and returns its full path. A failed save
    // stops the whole run with qFatal instead of failing only the current case.
    QString writeTexture(const QString& name, const QImage& image) {
        const QString path = dir_->filePath(name);
        if (!image.save(path, "BMP"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Installs a chooser that always returns the given path, then clicks the texture button, so
    // the form loads that file without opening the texture dialog. The chooser stays installed
    // after the call.
    void chooseTexture(const QString& path) {
        form_->setTextureChooser([path] { return std::optional<QString>(path); });
        QTest::mouseClick(button("chooseTextureButton"), Qt::LeftButton);
    }
    // Likewise for colour: the installed chooser ignores the colour the form presets it with and
    // always answers with the given one.
    void chooseColour(const QColor& colour) {
        form_->setColorChooser([colour](const QColor&) { return std::optional<QColor>(colour); });
        QTest::mouseClick(button("chooseColorButton"), Qt::LeftButton);
    }
    // Looks a button up by object name and returns null if it is missing, so a renamed button
    // makes the first use of the result fail.
    QToolButton* button(const char* name) { return form_->findChild<QToolButton*>(name); }
    QCheckBox* colorize() { return form_->findChild<QCheckBox*>("colorizeTextureBox"); }
    // Grabs the preview as it is painted now, frame included; previewFrame checks this is 68 x 68.
    QImage preview() { return form_->findChild<QWidget*>("surfacePreview")->grab().toImage(); }
    // The inner 64 x 64 pixels of the preview, against a tiling of `texture` from (2, 2).
    QString previewShowsTiled(const Image& texture) {
        // firstDifference gets the expected colour of each pixel from this lambda, and an empty
        // result means every pixel matched. The 2-pixel offset skips the frame. Example with a 7 x
        // 5 texture: preview pixel (10, 3) expects texture pixel ((10-2)%7, (3-2)%5) = (1, 1).
        return firstDifference(preview(), QRect(2, 2, 64, 64), [&](int x, int y) {
            return rgbOf(texture.pixel((x - 2) % texture.width(), (y - 2) % texture.height()));
        });
    }
    // Expects the same colour on every inner pixel, as when the surface has no texture.
    QString previewShowsPlain(ColorWord colour) {
        return firstDifference(preview(), QRect(2, 2, 64, 64),
                               [&](int, int) { return rgbOf(colour); });
    }

    // Owned through unique_ptr so that init can rebuild each object and cleanup can destroy them
    // in a fixed order. form_ and texDialog_ have main_ as their Qt parent, and form_ holds
    // references to editor_ and texDialog_.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<testing::FakeUserInterface> ui_;
    std::unique_ptr<Editor> editor_;
    std::unique_ptr<QWidget> main_;
    std::unique_ptr<TTexDialog> texDialog_;
    std::unique_ptr<TSurfaceForm> form_;
};

void SurfaceFormTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // Every texture written by a test goes into this folder, which is deleted again by cleanup.
    QVERIFY(dir_->isValid());
    ui_ = std::make_unique<testing::FakeUserInterface>();
    editor_ = std::make_unique<Editor>(*ui_);
    main_ = std::make_unique<QWidget>();
    texDialog_ = std::make_unique<TTexDialog>(main_.get());
    // The form is a child of main_ and works on the shared editor and texture dialog, which tests
    // later inspect directly.
    form_ = std::make_unique<TSurfaceForm>(main_.get(), *editor_, *texDialog_);
    form_->show();
    // Waits until the window is exposed, so that geometry and grabbed pixels come from a window
    // that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void SurfaceFormTest::cleanup() {
    // Restores the default language in case a test switched it, so the window built by the next
    // init has the captions that windowAndControls expects.
    useLanguage(UiLanguage::Chinese);
    // The form goes first: it is a child of main_ and refers to editor_ and texDialog_. If main_
    // went first, it would delete the form itself and leave form_ dangling.
    form_.reset();
    texDialog_.reset();
    main_.reset();
    editor_.reset();
    ui_.reset();
    dir_.reset();
}

void SurfaceFormTest::windowAndControls() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("表面"));
    QVERIFY(form_->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(form_->parentWidget(), main_.get());
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QCOMPARE(form_->pos(), QPoint(10, 119));

    QWidget* box = form_->findChild<QWidget*>("surfacePreview");
    // 68 = the 64 x 64 inner area plus a 2-pixel frame on each side, which is what the tiling
    // helpers assume.
    QCOMPARE(box->size(), QSize(68, 68));
    QCOMPARE(box->parentWidget(), form_->findChild<QWidget*>("previewPanel"));
    QCOMPARE(button("chooseColorButton")->size(), QSize(31, 30));
    // The texture button is the colour button's geometry moved right by exactly that button's
    // 31-pixel width, so the two buttons touch.
    QCOMPARE(button("chooseTextureButton")->geometry(),
             button("chooseColorButton")->geometry().translated(31, 0));
    // The box shows its caption beside it, all of it.
    QCOMPARE(colorize()->text(), QStringLiteral("纹理着色"));
    // Its width is taken from sizeHint so the whole caption shows; its height is fixed at 17.
    QCOMPARE(colorize()->size(), QSize(colorize()->sizeHint().width(), 17));
    // The colorize box in its outline, under the colour and texture buttons, which hide the
    // outline's top edge.
    const auto placed = [this](const char* name) {
        QWidget* widget = form_->findChild<QWidget*>(name);
        return QRect(widget->mapTo(form_.get(), QPoint(0, 0)), widget->size());
    };
    QVERIFY(placed("colorizeOutline").contains(placed("colorizeTextureBox")));
    // The outline starts above the bottom of the chooser bar, so the bar overlaps and hides its
    // top edge, while the box itself starts below the bar.
    QVERIFY(placed("colorizeOutline").top() < placed("chooserBar").bottom());
    QVERIFY(placed("colorizeTextureBox").top() > placed("chooserBar").bottom());
    QVERIFY(placed("chooserBar").top() > placed("surfacePreview").bottom());

    // From the top: contrast, the preview panel, opacity, gloss; each caption above its bar and
    // centred over the window.
    const char* const column[] = {"contrastLabel", "contrastTrackBar", "previewPanel",
                                  "opacityLabel",  "opacityTrackBar",  "glossLabel",
                                  "glossTrackBar"};
    // Each widget in the column must end strictly above the next one starts; a failure is reported
    // with the name of the lower widget.
    for (std::size_t i = 1; i < std::size(column); ++i)
        QVERIFY2(placed(column[i - 1]).bottom() < placed(column[i]).top(), column[i]);
    for (const char* name : {"contrastLabel", "opacityLabel", "glossLabel"}) {
        auto* label = form_->findChild<QLabel*>(name);
        QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
        // A tolerance of one pixel allows for rounding when widths are odd.
        QVERIFY(qAbs(placed(name).center().x() - form_->rect().center().x()) <= 1);
    }

    QCOMPARE(button("chooseColorButton")->toolTip(), QStringLiteral("选择颜色"));
    QCOMPARE(button("chooseTextureButton")->toolTip(), QStringLiteral("选择纹理"));
    QCOMPARE(colorize()->toolTip(), QStringLiteral("纹理着色"));
    // The box takes no focus, and it starts disabled and unchecked because no texture is loaded
    // yet.
    QCOMPARE(colorize()->focusPolicy(), Qt::NoFocus);
    QVERIFY(!colorize()->isEnabled());
    QVERIFY(!colorize()->isChecked());

    // The icon is rendered at 24 x 24 and converted to one fixed format, so it can be compared
    // pixel for pixel with entry 12 of ImageList1.
    const QImage wheel = button("chooseColorButton")
                             ->icon()
                             .pixmap(QSize(24, 24))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(wheel, ImageList1()[12]);
    const QImage sample = button("chooseTextureButton")
                              ->icon()
                              .pixmap(QSize(24, 24))
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(sample, ImageList1()[13]);

    // Object name of each caption label, paired with its text in the default language.
    const struct {
        const char* name;
        const char* text;
    } labels[] = {
        {"contrastLabel", "3D 对比度"}, {"opacityLabel", "不透明度"}, {"glossLabel", "光泽度"}};
    for (const auto& l : labels) {
        auto* label = form_->findChild<QLabel*>(l.name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), QString::fromUtf8(l.text));
    }
}

// In either language every caption fits its label, no two controls overlap and the window is
// the size of its contents.
void SurfaceFormTest::layoutFitsEachLanguage_data() {
    // Each row gives a language and the contrast caption expected in it, which proves the language
    // really took effect.
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("contrastCaption");
    QTest::newRow("Chinese") << UiLanguage::Chinese << QStringLiteral("3D 对比度");
    QTest::newRow("English") << UiLanguage::English << QStringLiteral("3-D Contrast");
}

void SurfaceFormTest::layoutFitsEachLanguage() {
    QFETCH(UiLanguage, language);
    QFETCH(QString, contrastCaption);
    // The language is set before the window is built, so the new window takes its captions from
    // it; replacing form_ destroys the window made by init.
    useLanguage(language);
    form_ = std::make_unique<TSurfaceForm>(main_.get(), *editor_, *texDialog_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QCOMPARE(form_->findChild<QLabel*>("contrastLabel")->text(), contrastCaption);
    const QString fault = testing::layoutFault(*form_, {QStringLiteral("surfacePreview")});
    // layoutFault reports an empty string when it finds nothing wrong, and otherwise a description
    // that becomes the failure message.
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// A translation longer than the window's usual width widens the window, and the track bars and
// the preview panel with it; the captions stay centred.
void SurfaceFormTest::longCaptionsWidenTheWindow() {
    // Measured on the window built by init, before the long translations are installed.
    const int usualWidth = form_->width();
    // The windows follow the installed translations, so the long ones stay while it is checked.
    testing::LongCaptions longCaptions;
    form_ = std::make_unique<TSurfaceForm>(main_.get(), *editor_, *texDialog_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    auto* label = form_->findChild<QLabel*>("contrastLabel");
    QVERIFY(label->text().endsWith(QStringLiteral("much longer translation")));
    QVERIFY(form_->width() > usualWidth);
    const QString fault = testing::layoutFault(*form_, {QStringLiteral("surfacePreview")});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(form_->findChild<QSlider*>("glossTrackBar")->width(), form_->width());
    QCOMPARE(form_->findChild<QWidget*>("previewPanel")->width(), form_->width());
    // Point 34 is the horizontal middle of the 68-pixel preview, so its x in form coordinates must
    // lie within one pixel of half the form's width.
    QVERIFY(
        qAbs(form_->findChild<QWidget*>("surfacePreview")->mapTo(form_.get(), QPoint(34, 0)).x() -
             form_->width() / 2) <= 1);
}

// The window shows the track bars' parameters it is given and gives back the same; the others
// stay as they were.
void SurfaceFormTest::showParametersRoundTrip() {
    // Sets only the three parameters shown on the form as track bars.
    const ShapeParameters shown = ShapeParameters::with({{ShapeParameter::Contrast, 30},
                                                         {ShapeParameter::Gloss, 200},
                                                         {ShapeParameter::Opacity, 7}});
    form_->showParameters(shown);
    QCOMPARE(form_->contrastPosition(), 30);
    QCOMPARE(form_->glossPosition(), 200);
    QCOMPARE(form_->opacityPosition(), 7);
    // Depth is not on the form, so shapeParametersInto must leave its 40 in place and write only
    // the three track bar values.
    ShapeParameters read = ShapeParameters::with({{ShapeParameter::Depth, 40}});
    form_->shapeParametersInto(read);
    ShapeParameters expected = shown;
    expected.set(ShapeParameter::Depth, 40);
    QVERIFY(read == expected);
}

void SurfaceFormTest::trackBars_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("ticks");
    // Per bar: maximum, starting position, a step used as both the page step and the tick
    // interval, and the tick side. The minimum is always 0.
    QTest::newRow("contrastTrackBar")
        << "contrastTrackBar" << 90 << 45 << 15 << int(QSlider::TicksAbove);
    QTest::newRow("opacityTrackBar")
        << "opacityTrackBar" << 100 << 100 << 20 << int(QSlider::TicksBelow);
    QTest::newRow("glossTrackBar") << "glossTrackBar" << 255 << 0 << 51 << int(QSlider::TicksBelow);
}

void SurfaceFormTest::trackBars() {
    QFETCH(QString, name);
    QFETCH(int, maximum);
    QFETCH(int, position);
    QFETCH(int, step);
    QFETCH(int, ticks);
    auto* bar = form_->findChild<QSlider*>(name);
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->height(), 37);
    QCOMPARE(bar->width(), form_->width());
    // Every bar spans the full window width, which must be at least 76 pixels.
    QVERIFY(bar->width() >= 76);
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), maximum);
    QCOMPARE(bar->value(), position);
    QCOMPARE(bar->pageStep(), step);
    QCOMPARE(bar->tickInterval(), step);
    QCOMPARE(int(bar->tickPosition()), ticks);
    QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    // The thumb length comes from the bar's own style, which must report 20 pixels.
    QCOMPARE(bar->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, bar), 20);

    // The accessors report the positions as they move; nothing is written to the settings.
    const RenderSettings before = editor_->settings();
    // Values past the maximum are clamped: gloss set to 255 + 40 reads 255.
    bar->setValue(maximum + 40);
    QCOMPARE(bar->value(), maximum);
    // One page step down from the maximum: gloss 255 - 51 = 204, opacity 100 - 20 = 80, contrast
    // 90 - 15 = 75. The two bars left alone keep their starting values.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int expected = maximum - step;
    QCOMPARE(form_->contrastPosition(), name == "contrastTrackBar" ? expected : 45);
    QCOMPARE(form_->opacityPosition(), name == "opacityTrackBar" ? expected : 100);
    QCOMPARE(form_->glossPosition(), name == "glossTrackBar" ? expected : 0);
    // Moving a bar changes only the form's positions, not the editor's settings.
    QCOMPARE(editor_->settings().ContrastFactor, before.ContrastFactor);
    QCOMPARE(editor_->settings().Opacity, before.Opacity);
    QCOMPARE(editor_->settings().Gloss, before.Gloss);
}

// Each track bar row of the table has its track bar and caption, set up from the row.
void SurfaceFormTest::trackBarsComeFromTheTable() {
    int trackBars = 0;
    // Only rows whose control is a track bar have widgets; each row's key plus "TrackBar" or
    // "Label" gives the object names.
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (row.control != ParameterControl::TrackBar)
            continue;
        ++trackBars;
        const QString key = QString::fromLatin1(row.key.data(), qsizetype(row.key.size()));
        auto* bar = form_->findChild<QSlider*>(key + "TrackBar");
        QVERIFY2(bar != nullptr, qPrintable(key));
        QCOMPARE(bar->minimum(), row.minimum);
        QCOMPARE(bar->maximum(), row.maximum);
        QCOMPARE(bar->value(), row.initial);
        QCOMPARE(bar->tickInterval(), row.tickInterval);
        auto* label = form_->findChild<QLabel*>(key + "Label");
        QVERIFY2(label != nullptr, qPrintable(key));
        QCOMPARE(label->text(),
                 QString::fromUtf8(row.caption.data(), qsizetype(row.caption.size())));
    }
    // The form must have no slider beyond those listed in the table.
    QCOMPARE(form_->findChildren<QSlider*>().size(), trackBars);
}

void SurfaceFormTest::trackBarsShowTheirValues() {
    // The value set on each bar and the full tooltip expected after it; opacity appends '%' to its
    // number.
    const struct {
        const char* name;
        int value;
        const char* shown;
    } bars[] = {{"contrastTrackBar", 72, "3D 对比度：72"},
                {"opacityTrackBar", 35, "不透明度：35%"},
                {"glossTrackBar", 201, "光泽度：201"}};
    for (const auto& b : bars) {
        auto* bar = form_->findChild<QSlider*>(QString::fromLatin1(b.name));
        QVERIFY(bar != nullptr);
        // Before any change, the tooltip already ends with the current value, with or without the
        // '%'.
        QVERIFY2(bar->toolTip().endsWith(QString::number(bar->value())) ||
                     bar->toolTip().endsWith(QString::number(bar->value()) + '%'),
                 qPrintable(bar->toolTip()));
        bar->setValue(b.value);
        QCOMPARE(bar->toolTip(), QString::fromUtf8(b.shown));
        // Dragged, the value is shown beside the thumb as it moves.
        bar->setSliderDown(true);
        bar->setSliderPosition(b.value / 2);
        bar->setSliderDown(false);
        // After the drag, the tooltip is on screen, shows the bar's own tooltip text, and contains
        // the dragged value.
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), bar->toolTip());
        QVERIFY(bar->toolTip().contains(QString::number(b.value / 2)));
        // Hidden again so the next bar's check starts without a visible tooltip.
        QToolTip::hideText();
    }
    // The captions above the bars stay as they were.
    QCOMPARE(form_->findChild<QLabel*>("contrastLabel")->text(), QStringLiteral("3D 对比度"));
}

void SurfaceFormTest::previewFrame() {
    QWidget* box = form_->findChild<QWidget*>("surfacePreview");
    const QImage shown = preview();
    QCOMPARE(shown.size(), QSize(68, 68));
    // Where sunkenFrameColor gives no frame colour, the pixel must be the starting surface colour
    // (128, 160, 192).
    const QString wrong = firstDifference(shown, QRect(0, 0, 68, 68), [&](int x, int y) {
        return testing::sunkenFrameColor(x, y, 68, 68, box->palette())
            .value_or(rgbOf(makeColor(128, 160, 192)));
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void SurfaceFormTest::previewTiling_data() {
    QTest::addColumn<QSize>("size");
    // The sizes cover a single pixel, an exact fit, a tile cut in one direction, many small cut
    // tiles, and a texture larger than the 64 x 64 inner area.
    QTest::newRow("1 x 1 fills the inner area") << QSize(1, 1);
    QTest::newRow("64 x 64, one tile shows") << QSize(64, 64);
    QTest::newRow("100 x 30, one column of three") << QSize(100, 30);
    QTest::newRow("7 x 5 repeats with cut tiles") << QSize(7, 5);
    QTest::newRow("66 x 70, larger than the inner area") << QSize(66, 70);
}

void SurfaceFormTest::previewTiling() {
    QFETCH(QSize, size);
    chooseTexture(writeTexture("t.bmp", testing::patternQImage(size.width(), size.height())));
    // A readable texture must load without any message to the user.
    QVERIFY(ui_->shownNothing());
    QCOMPARE(editor_->textures().TexWidth(), size.width());
    // The preview tiles the colored form of the texture, which equals the loaded texture while
    // colorize is off.
    const QString wrong = previewShowsTiled(editor_->textures().TexColored());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The tiles start at the preview's corner: its first inner pixel is the texture's first.
    QCOMPARE(testing::describe(preview().pixel(2, 2)),
             testing::describe(testing::patternQImage(1, 1).pixel(0, 0)));
    // The frame lies over the tiles that reach beyond the inner area.
    QWidget* box = form_->findChild<QWidget*>("surfacePreview");
    const QImage shown = preview();
    // Frame pixels must match sunkenFrameColor; every other pixel is compared with itself, so only
    // the frame is checked here.
    const QString frame = firstDifference(shown, QRect(0, 0, 68, 68), [&](int x, int y) {
        return testing::sunkenFrameColor(x, y, 68, 68, box->palette()).value_or(shown.pixel(x, y));
    });
    QVERIFY2(frame.isEmpty(), qPrintable(frame));
}

void SurfaceFormTest::cancelledColourChangesNothing() {
    std::vector<QColor> presets;
    // Records the colour the form presets the chooser with, then returns an empty optional, which
    // acts as a cancel.
    form_->setColorChooser([&](const QColor& current) {
        presets.push_back(current);
        return std::optional<QColor>();
    });
    const QImage before = preview();
    QTest::mouseClick(button("chooseColorButton"), Qt::LeftButton);
    // The chooser is asked exactly once, with the starting surface colour, and the cancel leaves
    // the colour and the preview unchanged.
    QCOMPARE(presets.size(), std::size_t{1});
    QCOMPARE(presets[0], QColor(128, 160, 192));
    QCOMPARE(editor_->settings().SurfaceColor, makeColor(128, 160, 192));
    QCOMPARE(preview(), before);

    // An empty path acts as a cancelled texture choice: no texture is set, no folder is remembered
    // and nothing is shown to the user.
    form_->setTextureChooser([] { return std::optional<QString>(); });
    QTest::mouseClick(button("chooseTextureButton"), Qt::LeftButton);
    QVERIFY(!editor_->settings().UseTexture);
    QVERIFY(editor_->textureFolder().empty());
    QVERIFY(ui_->shownNothing());
}

void SurfaceFormTest::colourWithoutTexture() {
    chooseColour(QColor(200, 100, 50));
    QCOMPARE(editor_->settings().SurfaceColor, makeColor(200, 100, 50));
    // With no texture loaded, choosing a colour leaves the colorize box disabled.
    QVERIFY(!colorize()->isEnabled());
    const QString wrong = previewShowsPlain(makeColor(200, 100, 50));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// The colorize box through its states: disabled and unchecked, enabled by a texture, checked
// and unchecked by the user, and back to disabled when a colour is chosen while unchecked.
void SurfaceFormTest::colorizeStates() {
    const QImage pattern = testing::patternQImage(20, 12);
    const QString path = writeTexture("pattern.bmp", pattern);
    // Held by reference, so each check below sees the editor's state as it is at that moment.
    const RenderSettings& settings = editor_->settings();
    const TextureStore& store = editor_->textures();

    chooseTexture(path);
    QVERIFY(settings.UseTexture);
    QVERIFY(colorize()->isEnabled());
    QVERIFY(!colorize()->isChecked());
    // The remembered folder ends with a '/', and the texture dialog now starts in that same
    // folder.
    QCOMPARE(QString::fromStdString(editor_->textureFolder()), dir_->path() + '/');
    QCOMPARE(texDialog_->directory().absolutePath(), QDir(dir_->path()).absolutePath());
    // A copy of the texture as it was read from disk, used by the later checks after recolouring.
    const Image asRead = store.TexBitmap();
    QString wrong = previewShowsTiled(asRead);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // Checking changes nothing visible; the surface colour becomes the texture's mean.
    const QImage beforeCheck = preview();
    colorize()->click();
    QVERIFY(settings.ColorizeTexture);
    // Checking the box sets the surface colour to the texture's mean, so the recoloured texture
    // looks the same as before.
    QCOMPARE(settings.SurfaceColor, store.TexAverageColor());
    QCOMPARE(preview(), beforeCheck);

    // A colour while checked keeps the texture and shows it recoloured.
    chooseColour(QColor(200, 100, 50));
    QVERIFY(settings.UseTexture);
    QVERIFY(colorize()->isEnabled());
    QVERIFY(colorize()->isChecked());
    // After the colour change, the colored texture differs from the one read from disk, and the
    // preview shows the colored one.
    QVERIFY(!(store.TexColored() == asRead));
    wrong = previewShowsTiled(store.TexColored());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // Unchecking brings back the texture as read; the chosen colour stays.
    colorize()->click();
    QVERIFY(!settings.ColorizeTexture);
    QVERIFY(colorize()->isEnabled());
    QCOMPARE(settings.SurfaceColor, makeColor(200, 100, 50));
    wrong = previewShowsTiled(asRead);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // A colour while unchecked drops the texture and disables the box.
    chooseColour(QColor(10, 200, 30));
    QVERIFY(!settings.UseTexture);
    QVERIFY(!colorize()->isEnabled());
    QVERIFY(!colorize()->isChecked());
    wrong = previewShowsPlain(makeColor(10, 200, 30));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // The disabled box ignores clicks.
    QTest::mouseClick(colorize(), Qt::LeftButton);
    QVERIFY(!settings.ColorizeTexture);
    QVERIFY(!colorize()->isChecked());

    // A new load enables it again.
    chooseTexture(path);
    QVERIFY(colorize()->isEnabled());
    QVERIFY(!colorize()->isChecked());
    wrong = previewShowsTiled(asRead);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Colorize stays checked across a new load, and the surface colour becomes the new texture's mean.
// A plain 220, 20, 20 texture therefore replaces the chosen 30, 60, 200 and shows as that plain
// colour.
void SurfaceFormTest::loadingWhileColorizingTakesTheNewMeanColour() {
    chooseTexture(writeTexture("first.bmp", testing::patternQImage(9, 9)));
    colorize()->click();
    chooseColour(QColor(30, 60, 200));
    QImage plainRed(4, 4, QImage::Format_RGB32);
    plainRed.fill(qRgb(220, 20, 20));
    chooseTexture(writeTexture("second.bmp", plainRed));
    QVERIFY(colorize()->isEnabled());
    QVERIFY(colorize()->isChecked());
    QCOMPARE(editor_->settings().SurfaceColor, makeColor(220, 20, 20));
    const QString wrong = previewShowsPlain(makeColor(220, 20, 20));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void SurfaceFormTest::unreadableTextureChangesNothingButTheFolder() {
    chooseTexture(writeTexture("good.bmp", testing::patternQImage(8, 8)));
    colorize()->click();
    const RenderSettings before = editor_->settings();
    const Image colored = editor_->textures().TexColored();
    const QImage shown = preview();

    // The bad file goes into a subfolder so the check on the remembered folder can tell the two
    // folders apart.
    QVERIFY(QDir(dir_->path()).mkdir("other"));
    const QString bad = dir_->filePath("other/bad.bmp");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Bytes that no image reader can decode, placed under a .bmp name.
    file.write("this is no picture");
    file.close();
    chooseTexture(bad);

    // Exactly one error message, and it is not empty.
    QCOMPARE(ui_->errors.size(), std::size_t{1});
    QVERIFY(!ui_->errors[0].empty());
    QCOMPARE(editor_->settings().SurfaceColor, before.SurfaceColor);
    QCOMPARE(editor_->settings().UseTexture, before.UseTexture);
    QCOMPARE(editor_->settings().ColorizeTexture, before.ColorizeTexture);
    QVERIFY(editor_->textures().TexColored() == colored);
    QVERIFY(colorize()->isEnabled());
    QVERIFY(colorize()->isChecked());
    QCOMPARE(preview(), shown);
    // The folder of the chosen file is kept for the next choice.
    QCOMPARE(QString::fromStdString(editor_->textureFolder()), dir_->filePath("other") + '/');
    QCOMPARE(texDialog_->directory().absolutePath(), dir_->filePath("other"));
}

// Without a scripted chooser the window asks Qt's colour dialog, preset with the surface colour.
void SurfaceFormTest::colourDialogIsPresetWithTheSurfaceColour() {
    QColor preset;
    // The callback gets the modal widget and checks that it is a QColorDialog. It reads the
    // preset, changes the colour and then rejects, so the surface colour must stay the same.
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dialog != nullptr);
        preset = dialog->currentColor();
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->reject();
    });
    QTest::mouseClick(button("chooseColorButton"), Qt::LeftButton);
    QCOMPARE(preset, QColor(128, 160, 192));
    QCOMPARE(editor_->settings().SurfaceColor, makeColor(128, 160, 192));

    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dialog != nullptr);
        dialog->setCurrentColor(QColor(40, 50, 60));
        // Accepting makes the colour set in the dialog the new surface colour.
        dialog->accept();
    });
    QTest::mouseClick(button("chooseColorButton"), Qt::LeftButton);
    QCOMPARE(editor_->settings().SurfaceColor, makeColor(40, 50, 60));
}

void SurfaceFormTest::textureComesFromTheTextureDialog() {
    writeTexture("dialog.bmp", testing::patternQImage(5, 3));
    // The dialog starts in the temporary folder, where dialog.bmp was just written, so typing the
    // bare file name is enough.
    texDialog_->setStartingFolder(dir_->path());
    whenModalOpens([&](QWidget* modal) {
        // The modal must be the shared texture dialog given to the form, not a new one.
        QCOMPARE(modal, static_cast<QWidget*>(texDialog_.get()));
        auto* edit = texDialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("dialog.bmp"));
        static_cast<QDialog*>(texDialog_.get())->accept();  // the dialog's own check runs
    });
    QTest::mouseClick(button("chooseTextureButton"), Qt::LeftButton);
    QVERIFY(editor_->settings().UseTexture);
    QCOMPARE(editor_->textures().TexWidth(), 5);
    QCOMPARE(QString::fromStdString(editor_->textureFolder()), dir_->path() + '/');
    QVERIFY(colorize()->isEnabled());
}

void SurfaceFormTest::visibilityFollowsShowHideAndTheCloseBox() {
    // Records every visibilityChanged emission together with its bool argument.
    QSignalSpy spy(form_.get(), &TSurfaceForm::visibilityChanged);
    form_->hide();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QCloseEvent closeRequest;
    // The close event goes to the native window, the same way the title bar's close box would send
    // it.
    QCoreApplication::sendEvent(form_->windowHandle(), &closeRequest);
    QVERIFY(!form_->isVisible());
    QList<bool> seen;
    for (const QList<QVariant>& call : spy)
        seen << call.at(0).toBool();
    // Hide, show and the close request each emit exactly once, in that order.
    QCOMPARE(seen, (QList<bool>{false, true, false}));
}

QTEST_MAIN(SurfaceFormTest)
#include "tst_surface_form.moc"
