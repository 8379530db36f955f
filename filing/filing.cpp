#include "filing/filing.h"

#include "filing/messages.h"
#include "platform/issue.h"
#include "platform/text.h"

namespace tallowmere::Filing {

Url canonical(FileSystem& fs, const Url& url) {
  if (!url.isFileURL()) return url;
  return url.standardizedFileURL().resolvingSymlinksInPath(fs);
}

namespace internal {

void destinationFailed(const std::system_error& error) {
  // Called from the handler that caught it, so that a plain rethrow keeps its type.
  const int code = error.code().value();
  if (code == ENOENT || code == ENOTDIR || code == ELOOP) throw Issue(message::destinationChanged);
  throw;
}

std::pair<Url, FileStatus> checkedFolder(FileSystem& fs, const Url& url, const Url& under) {
  const Url result = canonical(fs, url);
  if (!under.isFileURL() || !url.isFileURL()) throw Issue(message::destinationChanged);

  const auto inside = result.pathComponents();
  const auto root = under.standardizedFileURL().pathComponents();
  if (inside.size() < root.size()) throw Issue(message::destinationChanged);
  for (std::size_t i = 0; i < root.size(); ++i) {
    if (!canonicallyEqual(inside[i], root[i])) throw Issue(message::destinationChanged);
  }

  // Resolving changed the path: a link lies somewhere on the way to the folder.
  if (result.path() != url.standardizedFileURL().path()) throw Issue(message::destinationChanged);

  FileStatus status;
  try {
    status = fs.status(result.path());
  } catch (const std::system_error& error) {
    destinationFailed(error); // renamed or removed since it was chosen
  }
  if (status.kind() != FileStatus::directory) throw Issue(message::destinationChanged);
  return {Url::file(result.path(), true), status};
}

} // namespace internal

Url checked(FileSystem& fs, const Url& url, const Url& under) {
  return internal::checkedFolder(fs, url, under).first;
}

} // namespace tallowmere::Filing
