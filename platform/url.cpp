#include "platform/url.h"

#include "platform/file_system.h"
#include "platform/text.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <deque>

namespace tallowmere {
namespace {

std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < path.size()) {
    const auto slash = path.find('/', at);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (end > at) names.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

std::string joinPath(const std::vector<std::string>& names) {
  if (names.empty()) return "/";
  std::string path;
  for (const auto& name : names) {
    path += '/';
    path += name;
  }
  return path;
}

// Collapses repeated slashes and drops a trailing one; "." and ".." stay.
std::string tidy(std::string_view absolutePath) {
  return joinPath(splitPath(absolutePath));
}

// Applies one name to a path held as names: "." stays, ".." goes up (never above the root),
// anything else goes down. True when it went down.
bool step(std::vector<std::string>& names, std::string name) {
  if (name == ".") return false;
  if (name == "..") {
    if (!names.empty()) names.pop_back();
    return false;
  }
  names.push_back(std::move(name));
  return true;
}

std::string workingFolder() {
  std::string buffer(PATH_MAX, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const auto byte = hexByte(text, i + 1);
    if (!byte) return std::nullopt;
    out += *byte;
    i += 2;
  }
  return out;
}

bool isSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Letters, digits and the few marks of host names and bracketed IPv6 addresses; anything
// else (a decoded slash, say) could not be written back as the same URL.
bool isHostName(std::string_view host) {
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~[]:").find(c) != std::string_view::npos;
  });
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// RFC 8089: no host and "localhost" both name this machine. A host name is not taken to be
// ours even when it matches: a sender on another machine may share it, and then the same path
// would name a different file here.
bool thisMachine(std::string_view host) {
  return host.empty() || host == "localhost";
}

} // namespace

Url::Url(std::string scheme, std::string host, std::string path, bool directory)
    : scheme_(std::move(scheme)), host_(std::move(host)), path_(std::move(path)),
      directory_(directory) {}

Url Url::file(std::string path, bool directory) {
  // The system reads a path up to its first NUL, so this one would name some other file.
  // invalid_argument, not a system_error: no system call refused it, and the places that take a
  // system_error for a missing file must not mistake a caller's fault for one.
  if (path.find('\0') != std::string::npos) throw std::invalid_argument("a path cannot hold a NUL");
  if (path.empty() || path.front() != '/') path = workingFolder() + "/" + path;
  const bool trailing = path.size() > 1 && path.back() == '/';
  return Url("file", "", tidy(path), directory || trailing || path == "/");
}

std::optional<Url> Url::parse(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!isSchemeChar(text[i], i == 0)) return std::nullopt;
  }
  std::string scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  // The query and fragment never name a file.
  rest = rest.substr(0, rest.find_first_of("?#"));

  std::string host;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    const auto decoded = percentDecode(rest.substr(0, slash));
    if (!decoded || !isHostName(*decoded)) return std::nullopt;
    host = lower(*decoded);
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  auto path = percentDecode(rest);
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  if (scheme == "file") {
    if (path->empty() || path->front() != '/') return std::nullopt;
    const bool trailing = path->back() == '/';
    return Url(std::move(scheme), std::move(host), tidy(*path), trailing);
  }
  const bool trailing = !path->empty() && path->back() == '/';
  return Url(std::move(scheme), std::move(host), std::move(*path), trailing);
}

std::optional<Url> Url::dragged(std::string_view text) {
  constexpr std::string_view scheme = "file:";
  if (text.size() < scheme.size() || lower(text.substr(0, scheme.size())) != scheme)
    return std::nullopt;
  std::string_view rest = text.substr(scheme.size());
  // A sender encodes "?" and "#" in a name; unencoded, what they cut off would be lost.
  const bool plain = std::none_of(rest.begin(), rest.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '?' || c == '#';
  });
  if (!plain) return std::nullopt;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto host = percentDecode(rest.substr(0, slash));
    if (!host || !thisMachine(lower(*host))) return std::nullopt;
    rest.remove_prefix(slash);
  }
  // "//server/share" is another machine's share where it means anything at all.
  if (!rest.starts_with('/') || rest.starts_with("//")) return std::nullopt;
  std::string path;
  std::size_t at = 1;
  while (at <= rest.size()) {
    const auto slash = std::min(rest.find('/', at), rest.size());
    const auto name = percentDecode(rest.substr(at, slash - at));
    // Dots are refused rather than applied: through a link, "b/.." is not where "b" stands.
    if (!name || *name == "." || *name == ".." ||
        name->find_first_of(std::string_view("/\0", 2)) != std::string::npos)
      return std::nullopt;
    path += '/';
    path += *name;
    at = slash + 1;
  }
  return Url::file(std::move(path), rest.size() > 1 && rest.back() == '/');
}

bool Url::isFileURL() const {
  return scheme_ == "file" && thisMachine(host_);
}

std::vector<std::string> Url::pathComponents() const {
  auto names = splitPath(path_);
  if (!path_.empty() && path_.front() == '/') names.insert(names.begin(), "/");
  return names;
}

std::string Url::lastPathComponent() const {
  if (path_ == "/") return "/";
  const auto slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

Url Url::standardizedFileURL() const {
  if (path_.empty() || path_.front() != '/') return *this;
  std::vector<std::string> names;
  for (auto& name : splitPath(path_))
    step(names, std::move(name));
  return Url(scheme_, host_, joinPath(names), directory_);
}

Url Url::resolvingSymlinksInPath(FileSystem& fs) const {
  const Url start = standardizedFileURL();
  if (start.path_.empty() || start.path_.front() != '/') return start;
  // Far more hops than any sane tree needs; a loop stops here and keeps the rest unresolved.
  constexpr int maximumHops = 40;
  int hops = 0;
  std::vector<std::string> resolved;
  std::deque<std::string> pending;
  for (auto& name : splitPath(start.path_))
    pending.push_back(std::move(name));
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    if (!step(resolved, std::move(name))) continue;
    const std::string here = joinPath(resolved);
    FileStatus status;
    try {
      status = fs.status(here);
    } catch (const std::system_error&) {
      break;
    }
    if (status.kind() != FileStatus::symlink) continue;
    if (++hops > maximumHops) break;
    std::string target;
    try {
      target = fs.linkTarget(here);
    } catch (const std::system_error&) {
      break;
    }
    resolved.pop_back();
    if (!target.empty() && target.front() == '/') resolved.clear();
    auto names = splitPath(target);
    pending.insert(pending.begin(), names.begin(), names.end());
  }
  for (auto& name : pending)
    step(resolved, std::move(name));
  return Url(scheme_, host_, joinPath(resolved), directory_);
}

Url Url::appendingName(std::string_view name, bool directory) const {
  std::string path;
  path.reserve(path_.size() + name.size() + 1);
  path += path_;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return Url(scheme_, host_, std::move(path), directory);
}

Url Url::appending(std::string_view component, bool directory) const {
  // The common case, one name: no splitting, one allocation.
  if (component.find('/') == std::string_view::npos && !component.empty())
    return appendingName(component, directory);
  std::string path = path_;
  for (const auto& name : splitPath(component)) {
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
  }
  return Url(scheme_, host_, std::move(path), directory);
}

Url Url::deletingLastPathComponent() const {
  if (path_ == "/" || path_.empty()) return Url(scheme_, host_, path_, true);
  const auto slash = path_.rfind('/');
  if (slash == std::string::npos) return Url(scheme_, host_, "", true);
  return Url(scheme_, host_, slash == 0 ? "/" : path_.substr(0, slash), true);
}

std::string Url::text() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out = scheme_ + "://" + host_;
  for (const char c : path_) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') ||
                       std::string_view("/-._~!$&'()*+,;=:@").find(c) != std::string_view::npos;
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  if (directory_ && path_ != "/") out += '/';
  return out;
}

} // namespace tallowmere
