// The built window program started as from a terminal, in an environment of its own: usage
// errors and a missing display are told on standard error with their exit status, never by Qt's
// abort, and a picture named on the command line that cannot be opened is told there too.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Long enough for any start on a loaded machine; only reached when the program hangs.
constexpr int kWaitMilliseconds = 60000;

struct Run {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

}  // namespace

class TestStartUp : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void refusedPictureIsToldOnStandardError();

  private:
    // An environment with no display and no platform chosen, and its own settings folders.
    QProcessEnvironment scrubbed() const;
    Run run(const QStringList& arguments, const QProcessEnvironment& environment) const;

    QTemporaryDir home;
};

void TestStartUp::initTestCase() {
    QVERIFY(home.isValid());
    QVERIFY(QFile::exists(QStringLiteral(QUORIX_PROGRAM)));
}

QProcessEnvironment TestStartUp::scrubbed() const {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

Run TestStartUp::run(const QStringList& arguments, const QProcessEnvironment& environment) const {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORIX_PROGRAM), arguments);
    Run result;
    if (!process.waitForFinished(kWaitMilliseconds)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("<the program did not end>");
        return result;
    }
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestStartUp::answersWithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM, when not empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString none;
    const QString needsDisplay = QStringLiteral("quorix: the window needs a display");
    QTest::newRow("--help") << QStringList{"--help"} << none << 0 << "Usage: quorix" << none;
    QTest::newRow("--version") << QStringList{"--version"} << none << 0 << "quorix " << none;
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << none << 2 << none
        << "quorix: unknown option --bogus\nTry 'quorix --help' for more.\n";
    QTest::newRow("--lang without a language") << QStringList{"--lang"} << none << 2 << none
                                               << "quorix: --lang needs a language: en or zh\n";
    QTest::newRow("--lang with an unknown language")
        << QStringList{"--lang", "fr"} << none << 2 << none << "unknown language \"fr\"";
    QTest::newRow("-platform without a value")
        << QStringList{"-platform"} << none << 2 << none << "quorix: -platform needs a value\n";
    QTest::newRow("two files") << QStringList{"a.bmp", "b.bmp"} << none << 2 << none
                               << "only one file can be opened";
    QTest::newRow("no arguments") << QStringList{} << none << 1 << none << needsDisplay;
    QTest::newRow("a file") << QStringList{"a.bmp"} << none << 1 << none << needsDisplay;
    QTest::newRow("-platform xcb")
        << QStringList{"-platform", "xcb"} << none << 1 << none << needsDisplay;
    QTest::newRow("QT_QPA_PLATFORM=xcb") << QStringList{} << "xcb" << 1 << none << needsDisplay;
    QTest::newRow("QT_QPA_PLATFORM=wayland")
        << QStringList{} << "wayland" << 1 << none << needsDisplay;
}

void TestStartUp::answersWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment environment = scrubbed();
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    const Run result = run(arguments, environment);
    QVERIFY2(!result.crashed, qPrintable(result.err));
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.out.contains(out), qPrintable(result.out));
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
    QVERIFY2(!result.err.contains(QStringLiteral("Reinstalling")), qPrintable(result.err));
    if (exitCode == 1) {
        // One line, which points to the renderer that needs no display.
        QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(result.err.contains(QStringLiteral("quorix-render")), qPrintable(result.err));
    }
}

// With a platform that needs no display the window starts; the picture it cannot open is told on
// standard error (the box's text, then the cause naming the file) while the box waits.
void TestStartUp::refusedPictureIsToldOnStandardError() {
    const QString missing = home.filePath(QStringLiteral("missing.png"));
    QProcess process;
    process.setProcessEnvironment(scrubbed());
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(QUORIX_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                   QStringLiteral("--lang"), QStringLiteral("en"), missing});
    QVERIFY(process.waitForStarted(kWaitMilliseconds));
    QString err;
    const QString cause =
        QStringLiteral("quorix: Cannot open %1: No such file or directory.\n").arg(missing);
    while (!err.contains(cause) && process.state() == QProcess::Running &&
           process.waitForReadyRead(kWaitMilliseconds)) {
        err += QString::fromUtf8(process.readAllStandardError());
    }
    err += QString::fromUtf8(process.readAllStandardError());
    process.kill();
    process.waitForFinished();
    QVERIFY2(err.contains(QStringLiteral("quorix: PNG image is not valid.\n") + cause),
             qPrintable(err));
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_start_up.moc"
