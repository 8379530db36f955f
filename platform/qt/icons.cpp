#include "platform/qt/icons.h"

#include "platform/qt/qt_canvas.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStringList>

#include <optional>

namespace tallowmere {
namespace {

enum class Drawn { folder, document, chevron };

struct Symbol {
  const char* name;
  QStringList themeNames;
  Drawn drawn;
};

const std::vector<Symbol>& symbols() {
  static const std::vector<Symbol> known{
      {"chevron.right",
       {QStringLiteral("go-next-symbolic"), QStringLiteral("go-next")},
       Drawn::chevron},
  };
  return known;
}

QPixmap blank(int pixels) {
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QPixmap drawn(Drawn shape, int pixels, QColor ink) {
  QPixmap pixmap = blank(pixels);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(pixels, pixels);
  switch (shape) {
  case Drawn::folder: {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(62, 128, 204));
    painter.drawRoundedRect(QRectF(0.06, 0.16, 0.42, 0.2), 0.06, 0.06);
    painter.setBrush(QColor(94, 160, 234));
    painter.drawRoundedRect(QRectF(0.06, 0.26, 0.88, 0.6), 0.07, 0.07);
    break;
  }
  case Drawn::document: {
    QPainterPath page;
    page.moveTo(0.2, 0.06);
    page.lineTo(0.6, 0.06);
    page.lineTo(0.8, 0.26);
    page.lineTo(0.8, 0.94);
    page.lineTo(0.2, 0.94);
    page.closeSubpath();
    painter.setPen(QPen(QColor(150, 150, 150), 0.05));
    painter.setBrush(QColor(242, 242, 242));
    painter.drawPath(page);
    QPainterPath fold;
    fold.moveTo(0.6, 0.06);
    fold.lineTo(0.6, 0.26);
    fold.lineTo(0.8, 0.26);
    painter.setBrush(QColor(205, 205, 205));
    painter.drawPath(fold);
    break;
  }
  case Drawn::chevron: {
    QPen pen(ink, 0.16);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(QPolygonF({{0.36, 0.14}, {0.7, 0.5}, {0.36, 0.86}}));
    break;
  }
  }
  return pixmap;
}

// The theme's icon by the first of these names it has; null when it has none.
QPixmap themed(const QStringList& names, int pixels) {
  for (const QString& name : names) {
    if (name.isEmpty() || !QIcon::hasThemeIcon(name)) continue;
    const QPixmap pixmap = QIcon::fromTheme(name).pixmap(QSize(pixels, pixels), 1.0);
    if (!pixmap.isNull()) return pixmap;
  }
  return {};
}

QPixmap tinted(QPixmap pixmap, QColor tint) {
  QPainter painter(&pixmap);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(pixmap.rect(), tint);
  return pixmap;
}

QMimeType typeOf(const Image& image) {
  const QMimeDatabase database;
  if (image.kind() == Image::Kind::file) {
    if (image.directory()) return database.mimeTypeForName(QString::fromUtf8(ContentType::folder));
    return database.mimeTypeForFile(QString::fromStdString(image.name()),
                                    QMimeDatabase::MatchExtension);
  }
  return database.mimeTypeForName(QString::fromStdString(image.name()));
}

QPixmap typeIcon(const Image& image, int pixels) {
  const QMimeType type = typeOf(image);
  const bool folder = type.isValid() && type.inherits(QString::fromUtf8(ContentType::folder));
  QStringList names;
  if (type.isValid()) names << type.iconName() << type.genericIconName();
  if (folder) names << QStringLiteral("folder");
  const QPixmap pixmap = themed(names, pixels);
  if (!pixmap.isNull()) return pixmap;
  return drawn(folder ? Drawn::folder : Drawn::document, pixels, Qt::black);
}

QPixmap symbolIcon(const Image& image, int pixels) {
  for (const auto& symbol : symbols()) {
    if (image.name() != symbol.name) continue;
    const QColor ink = image.tint() ? qtColor(*image.tint()) : QColor(Qt::black);
    QPixmap pixmap = themed(symbol.themeNames, pixels);
    if (pixmap.isNull()) return drawn(symbol.drawn, pixels, ink);
    return image.tint() ? tinted(pixmap, ink) : pixmap;
  }
  return {};
}

QString cacheKey(const Image& image, int pixels) {
  QString key = QStringLiteral("tallowmere/%1/%2/%3/%4")
                    .arg(static_cast<int>(image.kind()))
                    .arg(pixels)
                    .arg(image.directory() ? 1 : 0)
                    .arg(QString::fromStdString(image.name()));
  if (const auto tint = image.tint())
    key += QLatin1Char('/') + qtColor(*tint).name(QColor::HexArgb);
  return key;
}

} // namespace

QPixmap iconPixmap(const Image& image, int pixels) {
  const QString key = cacheKey(image, pixels);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  pixmap =
      image.kind() == Image::Kind::symbol ? symbolIcon(image, pixels) : typeIcon(image, pixels);
  if (!pixmap.isNull()) QPixmapCache::insert(key, pixmap);
  return pixmap;
}

} // namespace tallowmere
