// A drag source like a file manager's: a small window titled "drag source" that, when pressed,
// drags the file named on the command line, offering copy and move with move proposed. It prints
// the action the drop target chose ("copy", "move", "link" or "none") and ends a little later.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource : public QWidget {
  public:
    explicit DragSource(const QString& path) : path_(path) {
        setWindowTitle(QStringLiteral("drag source"));
        resize(120, 80);
    }

  protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(path_)});
        drag->setMimeData(mime);
        const Qt::DropAction chosen = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        const char* name = chosen == Qt::CopyAction   ? "copy"
                           : chosen == Qt::MoveAction ? "move"
                           : chosen == Qt::LinkAction ? "link"
                                                      : "none";
        QTextStream(stdout) << "dropped: " << name << Qt::endl;
        // The target fetches the file names after the drop: the source stays to hand them over.
        QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
    }

  private:
    QString path_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: drag_source FILE" << Qt::endl;
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.move(900, 600);
    source.show();
    return QApplication::exec();
}
