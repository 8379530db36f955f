#include "platform/qt/windows_host.h"

#include "platform/image.h"
#include "platform/qt/icons.h"
#include "platform/qt/windows_model.h"
#include "platform/symbols.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

#include <stdexcept>

namespace tallowmere {
namespace {

// "image://tallowmere/app" is the program's icon; "image://tallowmere/symbol/{name}" a
// symbol, empty when it is not known.
class Icons final : public QQuickImageProvider {
public:
  Icons() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

  QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requested) override {
    const int pixels = std::max({requested.width(), requested.height(), 16});
    QPixmap pixmap;
    if (id == "app") {
      QIcon icon = QGuiApplication::windowIcon();
      if (icon.isNull()) icon = symbolIcon(Symbol::program);
      pixmap = icon.pixmap(pixels, pixels);
    } else if (id.startsWith("symbol/")) {
      pixmap = iconPixmap(Image::symbol(id.mid(7).toStdString()), pixels);
    }
    if (pixmap.isNull()) {
      pixmap = QPixmap(pixels, pixels);
      pixmap.fill(Qt::transparent);
    }
    if (size != nullptr) *size = pixmap.size();
    return pixmap;
  }
};

// Tells the controller of a close by the user before the window hides.
class HostView final : public QQuickView {
public:
  std::function<void()> willClose;

protected:
  void closeEvent(QCloseEvent* event) override {
    if (const auto told = willClose) told();
    QQuickView::closeEvent(event);
  }
};

class QtWindow final : public Window {
public:
  QtWindow(Size size, const WindowStyle& style) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (style.titled) flags |= Qt::WindowTitleHint;
    if (style.closable) flags |= Qt::WindowCloseButtonHint;
    view_->setFlags(flags);
    const QSize content(static_cast<int>(size.width), static_cast<int>(size.height));
    view_->resize(content);
    if (!style.resizable) {
      view_->setMinimumSize(content);
      view_->setMaximumSize(content);
    } else if (style.minimumSize) {
      view_->setMinimumSize(QSize(static_cast<int>(style.minimumSize->width),
                                  static_cast<int>(style.minimumSize->height)));
    }
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->engine()->addImageProvider("tallowmere", new Icons());
    view_->rootContext()->setContextProperty("movableByBackground", style.movableByBackground);
  }

  ~QtWindow() override {
    view_->setSource(QUrl());
    view_->rootContext()->setContextProperty("tallowmere", nullptr);
    view_->releaseResources();
    view_->engine()->clearComponentCache();
    view_.reset();
    // The scene's textures are let go by deferred deletes, which no later event may run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void setTitle(const std::string& title) override {
    view_->setTitle(QString::fromStdString(title));
  }

  void setContent(std::shared_ptr<WindowContent> content) override {
    auto model = std::make_unique<WindowsModel>(std::move(content));
    const bool sameView = model_ && model_->view() == model->view();
    view_->rootContext()->setContextProperty("tallowmere", model->properties());
    const auto old = std::move(model_);
    model_ = std::move(model);
    const QUrl source("qrc:/tallowmere/qml/" + viewFile(model_->view()));
    if (!sameView || view_->source() != source) {
      view_->setSource(QUrl());
      view_->setSource(source);
    }
  }

  void setDelegate(std::function<void()> windowWillClose) override {
    view_->willClose = std::move(windowWillClose);
  }

  void center() override {
    const QScreen* screen = view_->screen() ? view_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    view_->setPosition(area.center() - QPoint(view_->width() / 2, view_->height() / 2));
  }

  void hide() override { view_->hide(); }

  void showAndFocus() override {
    view_->show();
    view_->raise();
    view_->requestActivate();
  }

  std::vector<ShownImage> images() const {
    std::vector<ShownImage> found;
    if (QQuickItem* root = view_->rootObject()) collect(*root, found);
    return found;
  }

  Bitmap grab() {
    const QImage image = view_->grabWindow().convertToFormat(QImage::Format_ARGB32);
    Bitmap bitmap{image.width(), image.height(), {}};
    bitmap.pixels.reserve(static_cast<std::size_t>(image.width()) *
                          static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      bitmap.pixels.insert(bitmap.pixels.end(), line, line + image.width());
    }
    return bitmap;
  }

private:
  static void collect(QQuickItem& item, std::vector<ShownImage>& found) {
    if (!item.isVisible()) return;
    if (item.inherits("QQuickImage")) {
      const QRectF frame = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
      found.push_back({item.property("source").toUrl().toString().toStdString(),
                       {{frame.x(), frame.y()}, {frame.width(), frame.height()}}});
    }
    for (QQuickItem* child : item.childItems())
      collect(*child, found);
  }

  static QString viewFile(const QString& view) {
    if (view == "setup") return "SetupView.qml";
    if (view == "reconnect") return "ReconnectView.qml";
    return "NoticeView.qml";
  }

  std::unique_ptr<HostView> view_ = std::make_unique<HostView>();
  std::unique_ptr<WindowsModel> model_;
};

} // namespace

QtWindows::QtWindows() {
  // No GPU behind the offscreen platform: Qt Quick draws in software there.
  if (QGuiApplication::platformName() == "offscreen" &&
      QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

std::unique_ptr<Window> QtWindows::makeWindow(Size contentSize, const WindowStyle& style) {
  if (!QGuiApplication::instance()) throw std::logic_error("QtWindows needs a QtRuntime");
  return std::make_unique<QtWindow>(contentSize, style);
}

namespace {

QtWindow& hosted(Window& window) {
  auto* host = dynamic_cast<QtWindow*>(&window);
  if (host == nullptr) throw std::logic_error("not a window of QtWindows");
  return *host;
}

} // namespace

Bitmap grabWindow(Window& window) {
  return hosted(window).grab();
}

std::vector<ShownImage> shownImages(Window& window) {
  return hosted(window).images();
}

} // namespace tallowmere
