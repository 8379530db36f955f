#include "platform/qt/carried_drag.h"

#include <QMimeData>
#include <QString>
#include <QUrl>

#include <string_view>

namespace tallowmere {

Carried carriedBy(const QMimeData* data) {
  Carried carried;
  if (!data) return carried;
  if (!data->hasUrls()) {
    carried.items = data->formats().isEmpty() ? 0 : 1;
    return carried;
  }
  const auto urls = data->urls();
  carried.items = static_cast<std::size_t>(urls.size());
  for (const QUrl& url : urls) {
    // The encoded form keeps the sender's bytes: the local-file form turns "localhost" into a
    // path, "%2F" into a new name, "%00" into a NUL and bytes that are no UTF-8 into others.
    const QByteArray text = url.toEncoded();
    if (auto file =
            Url::dragged(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))))
      carried.files.push_back(std::move(*file));
    else
      ++carried.foreign;
  }
  return carried;
}

Carried carriedByUriList(const QByteArray& list) {
  // Qt reads a comment line of the list as an address.
  QByteArray entries;
  for (const QByteArray& line : list.split('\n'))
    if (!line.startsWith('#')) entries += line + '\n';
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"), entries);
  return carriedBy(&data);
}

} // namespace tallowmere
