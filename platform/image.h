#pragma once

#include "platform/color.h"
#include "platform/url.h"

#include <optional>
#include <string>

namespace tallowmere {

// Content types by which an icon is asked for: the desktop's MIME types.
namespace ContentType {
inline constexpr const char* folder = "inode/directory";
inline constexpr const char* data = "application/octet-stream";
} // namespace ContentType

// Names an icon rather than holding pixels, so that a card can say what it shows without
// reaching the desktop; the canvas looks it up when it draws and draws nothing when the
// desktop has no such icon.
class Image {
public:
  enum class Kind { contentType, file, symbol };

  // The desktop's icon for a content type (a MIME type such as ContentType::folder).
  static Image forContentType(std::string type) {
    return Image(Kind::contentType, std::move(type), false, std::nullopt);
  }
  // The icon for this file by the type its name tells, a folder's for a directory URL; the
  // file itself is not read.
  static Image forFile(const Url& file) {
    return Image(Kind::file, file.path(), file.hasDirectoryPath(), std::nullopt);
  }
  // A symbol by its system name ("chevron.right"), drawn in one colour when tinted.
  static Image symbol(std::string name, std::optional<Color> tint = std::nullopt) {
    return Image(Kind::symbol, std::move(name), false, tint);
  }

  Kind kind() const { return kind_; }
  // The content type, the file's path or the symbol's name.
  const std::string& name() const { return name_; }
  bool directory() const { return directory_; }
  const std::optional<Color>& tint() const { return tint_; }

  bool operator==(const Image&) const = default;

private:
  Image(Kind kind, std::string name, bool directory, std::optional<Color> tint)
      : kind_(kind), name_(std::move(name)), directory_(directory), tint_(tint) {}

  Kind kind_;
  std::string name_;
  bool directory_;
  std::optional<Color> tint_;
};

} // namespace tallowmere
