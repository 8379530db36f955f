#include "platform/url.h"

#include <cstdint>
#include <cstdlib>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto url = Url::parse(text)) {
    if (url->scheme() == "file") {
      checkPath(*url);
      // What we write, we read back as the same location.
      const auto again = Url::parse(url->text());
      require(again && *again == *url);
    }
  }
  if (text.find('\0') == std::string::npos) {
    const Url file = Url::file("/" + text);
    checkPath(file);
    const auto again = Url::parse(file.text());
    require(again && *again == file);
  }
  return 0;
}
