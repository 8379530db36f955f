#include "platform/url.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

using tallowmere::Url;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkPath(const Url& url) {
  const auto components = url.pathComponents();
  require(!components.empty() && components.front() == "/");
  require(url.lastPathComponent() == components.back());
  const Url standard = url.standardizedFileURL();
  require(standard.standardizedFileURL() == standard);
  for (const auto& name : standard.pathComponents())
    require(name != "." && name != "..");
  require(url.deletingLastPathComponent().pathComponents().size() ==
          (components.size() > 1 ? components.size() - 1 : 1));
}

// What we write, we read back as the same location.
void checkRoundTrip(const Url& url) {
  const auto again = Url::parse(url.text());
  require(again && *again == url);
}

// The path as given, whatever its bytes: refused exactly when it holds a NUL.
std::optional<Url> file(const std::string& path) {
  try {
    const Url url = Url::file(path);
    require(path.find('\0') == std::string::npos);
    return url;
  } catch (const std::invalid_argument&) {
    require(path.find('\0') != std::string::npos);
    return std::nullopt;
  }
}

// A dragged address names a file of this machine whose names are each one name, and it names
// the same one that the general parse finds.
void checkDragged(const std::string& text) {
  const auto url = Url::dragged(text);
  if (!url) return;
  require(url->isFileURL() && url->host().empty());
  require(url->path().find('\0') == std::string::npos);
  checkPath(*url);
  require(url->standardizedFileURL() == *url);
  checkRoundTrip(*url);
  require(Url::dragged(url->text()) == url);
  const auto parsed = Url::parse(text);
  require(parsed && parsed->isFileURL() && parsed->path() == url->path() &&
          parsed->hasDirectoryPath() == url->hasDirectoryPath());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto url = Url::parse(text)) {
    if (url->scheme() == "file") {
      checkPath(*url);
      checkRoundTrip(*url);
    }
  }
  checkDragged(text);
  for (const std::string& path : {"/" + text, text}) {
    if (const auto url = file(path)) {
      checkPath(*url);
      checkRoundTrip(*url);
    }
  }
  return 0;
}
