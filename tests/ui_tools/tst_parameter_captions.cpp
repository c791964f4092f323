/*
 * Checks that the captions the tool windows take from the shape parameter table match the
 * written-out list the translation tools read, and that parameterCaption translates each of them.
 * shownCaptions gathers, for each shown row, its caption, its tool tip and its word captions. The
 * tests compare that with toolWindowParameterCaptions in both directions, then pass every listed
 * caption through parameterCaption in English and in Chinese. cleanup restores Chinese after each
 * test.
 */
#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include "render/shape_parameters.h"
#include "ui/language.h"
#include "ui/tool_window_parts.h"

using namespace quorix;

namespace {

QString fromView(std::string_view text) {
    // A string_view need not end in a null, so its data and size are passed together.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The captions the tool windows show for the table's rows: each row's own, its tool tip and its
// words'.
QStringList shownCaptions() {
    QStringList captions;
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        // Rows not shown in a tool window are skipped, and empty captions and tips are left out.
        if (!shownInToolWindow(row))
            continue;
        if (!row.caption.empty())
            captions << fromView(row.caption);
        if (!row.toolTip.empty())
            captions << fromView(row.toolTip);
        for (const ParameterWord& word : row.words)
            captions << fromView(word.caption);
    }
    return captions;
}

}  // namespace

class ParameterCaptionsTest : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { useLanguage(UiLanguage::Chinese); }

    void everyShownCaptionIsListedForTranslation();
    void everyListedCaptionHasItsEnglish();
    void chineseCaptionsStayAsWritten();
};

// The translation tools find the captions only in the written-out list, so a caption of the
// table missing from it would stay Chinese in English windows.
void ParameterCaptionsTest::everyShownCaptionIsListedForTranslation() {
    QStringList listed;
    for (const char* caption : toolWindowParameterCaptions())
        listed << QString::fromUtf8(caption);
    const QStringList shown = shownCaptions();
    QVERIFY(!shown.isEmpty());
    for (const QString& caption : shown)
        QVERIFY2(listed.contains(caption), qPrintable(caption));
    // The reverse check keeps the list free of captions that no window shows.
    for (const QString& caption : listed)
        QVERIFY2(shown.contains(caption), qPrintable(caption + " is listed but not shown"));
}

void ParameterCaptionsTest::everyListedCaptionHasItsEnglish() {
    useLanguage(UiLanguage::English);
    for (const char* caption : toolWindowParameterCaptions()) {
        const QString english = parameterCaption(caption);
        // The English text must be non-empty and must differ from the Chinese source.
        QVERIFY2(!english.isEmpty() && english != QString::fromUtf8(caption), caption);
        // Every character must lie below U+2E80, where the CJK blocks begin, so no Chinese
        // character is left in the English text.
        for (const QChar c : english)
            QVERIFY2(c.unicode() < 0x2E80, qPrintable(english));
    }
    QCOMPARE(parameterCaption("角半径"), QStringLiteral("Radius"));
}

void ParameterCaptionsTest::chineseCaptionsStayAsWritten() {
    useLanguage(UiLanguage::Chinese);
    // In Chinese each caption must come back exactly as written.
    for (const char* caption : toolWindowParameterCaptions())
        QCOMPARE(parameterCaption(caption), QString::fromUtf8(caption));
}

QTEST_MAIN(ParameterCaptionsTest)
#include "tst_parameter_captions.moc"
