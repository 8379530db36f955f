#pragma once

#include "platform/services.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tallowmere {

// Services that a test scripts. It starts with no user folders, nothing readable, no tools
// and no resources; every address opens. Every call is recorded. Not thread-safe: meant for
// a SimLoop, whose queue work runs on the test's thread.
class SimServices final : public Services {
public:
  struct Run {
    std::string tool;
    std::vector<std::string> arguments;
    bool operator==(const Run&) const = default;
  };

  std::optional<std::string> userFolder(UserFolder folder) override;
  bool readable(const std::string& folder) override;
  std::optional<int> run(const std::string& tool,
                         const std::vector<std::string>& arguments) override;
  bool open(const std::string& address) override;
  std::optional<std::string> resource(const std::string& name,
                                      const std::string& extension) override;

  // None: the user has no such folder.
  void setUserFolder(UserFolder folder, std::optional<std::string> path);
  void setReadable(const std::string& folder, bool readable);
  // The exit status the tool at this path ends with; none: it cannot be started.
  void setTool(const std::string& tool, std::optional<int> status);
  void setOpens(bool opens) { opens_ = opens; }
  // The path of the resource file "{name}.{extension}"; none: the program lacks it.
  void setResource(const std::string& file, std::optional<std::string> path);

  const std::vector<std::string>& reads() const { return reads_; }
  const std::vector<Run>& runs() const { return runs_; }
  const std::vector<std::string>& opened() const { return opened_; }

private:
  std::map<UserFolder, std::string> folders_;
  std::set<std::string> readable_;
  std::map<std::string, int> tools_;
  bool opens_ = true;
  std::map<std::string, std::string> resources_;
  std::vector<std::string> reads_;
  std::vector<Run> runs_;
  std::vector<std::string> opened_;
};

} // namespace tallowmere
