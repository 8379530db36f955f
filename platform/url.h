#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

class FileSystem;

// A location: a scheme, a host and a decoded path. File URLs are the currency of the whole
// program; other schemes are kept only so that they can be told apart and refused.
class Url {
public:
  // A file URL for an absolute path (a relative one is taken from the working folder).
  // Throws std::invalid_argument for a path that holds a NUL: no file has such a name.
  static Url file(std::string path, bool directory = false);
  // Parses "scheme://host/path" with percent-decoding; none when the text is not a URL.
  static std::optional<Url> parse(std::string_view text);
  // The file of this machine that a dragged or reported address names ("file:///a/b",
  // "file://localhost/a/b", "file:/a/b"); none for anything that might name another: another
  // scheme or host, a relative path, a query or fragment, a bad or raw control byte, a decoded
  // slash or NUL inside a name, a "." or ".." name, or a leading "//". Other bytes are kept as
  // they are.
  static std::optional<Url> dragged(std::string_view text);

  // A file URL of this machine: the file scheme with no host or "localhost". Our own host name
  // does not count: other machines may carry it too.
  bool isFileURL() const;
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  // The decoded path, without a trailing slash except for the root itself.
  const std::string& path() const { return path_; }
  bool hasDirectoryPath() const { return directory_; }

  // "/" first, then each name: /Users/ann/Docs gives /, Users, ann, Docs.
  std::vector<std::string> pathComponents() const;
  std::string lastPathComponent() const;

  // "." removed and ".." applied; links are not resolved.
  Url standardizedFileURL() const;
  // Every symbolic link along the path replaced by its target, read through fs. The part of
  // the path from the first missing component on is kept as it stands.
  Url resolvingSymlinksInPath(FileSystem& fs) const;

  Url appending(std::string_view component, bool directory) const;
  // One name that holds no slash, as a folder listing gives them: no search for slashes.
  Url appendingName(std::string_view name, bool directory) const;
  Url appendingFile(std::string_view component) const { return appending(component, false); }
  Url appendingFolder(std::string_view component) const { return appending(component, true); }
  Url deletingLastPathComponent() const;

  // The URL as text, path bytes percent-encoded where needed.
  std::string text() const;

  bool operator==(const Url&) const = default;

private:
  Url(std::string scheme, std::string host, std::string path, bool directory);

  std::string scheme_;
  std::string host_;
  std::string path_;
  bool directory_ = false;
};

} // namespace tallowmere
