// A small window that drags one file when the left button is pressed on it and moved: the
// file manager's part in the tests on a real X server. Arguments: the file, the window's
// centre x and y in X coordinates, and a file to create once the window is on the screen.
// Creates that file with ".dragging" added once its drag is under way. Prints the drop's outcome
// ("Move", "Copy" or "Ignore") and ends when the drag does.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class Source final : public QWidget {
public:
  Source(QString file, QString ready)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
        file_(std::move(file)), ready_(std::move(ready)) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::darkGreen);
    if (!announced_) {
      announced_ = true;
      QFile marker(ready_);
      (void)marker.open(QIODevice::WriteOnly);
    }
  }
  void mousePressEvent(QMouseEvent* event) override { pressed_ = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressed_).manhattanLength() < 4) return;
    dragging_ = true;
    auto* drag = new QDrag(this);
    auto* offered = new QMimeData();
    offered->setUrls({QUrl::fromLocalFile(file_)});
    drag->setMimeData(offered);
    // Told from inside the drag's own loop, so that the test moves on only once it is under way.
    QTimer::singleShot(0, this, [this] {
      QFile marker(ready_ + QStringLiteral(".dragging"));
      (void)marker.open(QIODevice::WriteOnly);
    });
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    std::printf("%s\n", result == Qt::MoveAction   ? "Move"
                        : result == Qt::CopyAction ? "Copy"
                                                   : "Ignore");
    std::fflush(stdout);
    QApplication::quit();
  }

private:
  QString file_;
  QString ready_;
  QPoint pressed_;
  bool dragging_ = false;
  bool announced_ = false;
};

} // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 5) return 2;
  Source source(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[4]));
  constexpr int side = 40;
  source.setGeometry(QString(argv[2]).toInt() - side / 2, QString(argv[3]).toInt() - side / 2, side,
                     side);
  source.show();
  return QApplication::exec();
}
