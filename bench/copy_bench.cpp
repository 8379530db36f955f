#include "bench/driver/driver_calls.h"
#include "bench/filing_cases.h"
#include "bench/fixture_trees.h"
#include "bench/measurements.h"
#include "bench/scratch_folder.h"
#include "bench/shared_fixtures.h"
#include "bench/side_by_side.h"

#include <map>

namespace tallowmere::bench {
namespace {

// One source, and an empty destination folder for each contender, in one root.
struct CopySite {
  std::string root;
  std::string source;
};

enum class Source { smallFiles, emptyFiles, largeFile };

const CopySite& copySite(Source source) {
  static std::map<Source, CopySite> made;
  if (const auto found = made.find(source); found != made.end()) return found->second;
  CopySite site;
  switch (source) {
  case Source::smallFiles:
    site.root = scratchPath("Copies of small files");
    site.source = site.root + "/Small files";
    makeTree(site.source, smallTreeFolders, smallTreeFilesPerFolder, false);
    break;
  case Source::emptyFiles:
    site.root = scratchPath("Copies of empty files");
    site.source = site.root + "/Empty files";
    makeTree(site.source, emptyTreeFolders, emptyTreeFilesPerFolder, true);
    break;
  case Source::largeFile:
    site.root = scratchPath("Copies of a large file");
    site.source = site.root + "/Large file.bin";
    writeLargeFile(site.source, largeFileBytes);
    break;
  }
  settle(site.root);
  return made.emplace(source, site).first->second;
}

std::vector<Contender> copiers(const CopySite& site, bool file) {
  const std::string primerSource = file ? tinyFile() : tinyTree();
  const auto into = [&](const char* name) {
    const std::string folder = site.root + "/" + name;
    removeAll(folder);
    makeFolder(folder);
    return folder;
  };
  const std::string forOurs = into("Ours");
  const std::string forCp = into("cp");
  const std::string forRsync = into("rsync");
  const std::string forFloor = into("Floor");
  const auto emptied = [](std::string folder) { return [folder] { emptyFolder(folder); }; };
  const auto driver = [&](const std::string& from) {
    return std::vector<std::string>{driverProgram(), "copy", from, forOurs, site.root};
  };
  const auto cp = [&](const std::string& from) {
    return std::vector<std::string>{"cp", "-a", "--reflink=auto", from, forCp + "/"};
  };
  const auto rsync = [&](const std::string& from) {
    return std::vector<std::string>{"rsync", "-a", from, forRsync + "/"};
  };
  // The create-only floor works on as many threads as the copy will.
  const auto floor = [&](const std::string& from) {
    return file ? std::vector<std::string>{floorProgram(), "copy-range", from, forFloor}
                : std::vector<std::string>{floorProgram(), "create", from, forFloor,
                                           std::to_string(driver::parallelCopyThreads())};
  };
  return {
      {oursLabel, Role::ours, driver(site.source), driver(primerSource), emptied(forOurs)},
      {cpArchive, Role::peer, cp(site.source), cp(primerSource), emptied(forCp)},
      {rsyncArchive, Role::peer, rsync(site.source), rsync(primerSource), emptied(forRsync)},
      {file ? floorCopyRange : floorCreate, Role::floor, floor(site.source), floor(primerSource),
       emptied(forFloor)},
  };
}

void registerCopy(const char* kind, const std::string& size, const std::string& title,
                  Source source, int rounds, bool coldIsLong = false) {
  for (const bool cold : {false, true}) {
    Case copy;
    copy.name = caseName(kind, size, cold);
    copy.title = title;
    copy.cold = cold;
    copy.rounds = cold ? 3 : rounds;
    copy.warmUp = false;
    copy.longOnly = cold && coldIsLong;
    copy.contenders = [source] { return copiers(copySite(source), source == Source::largeFile); };
    copy.settled = scratchFolder();
    registerCase(std::move(copy));
  }
}

} // namespace

void registerCopyCases() {
  registerCopy("copy_small_files", std::to_string(smallTreeFiles),
               "Copy of " + grouped(smallTreeFiles) + " small files in " +
                   grouped(smallTreeFolders) + " folders",
               Source::smallFiles, 5);
  registerCopy("copy_empty_files", std::to_string(emptyTreeFiles),
               "Copy of " + grouped(emptyTreeFiles) + " empty files in " +
                   grouped(emptyTreeFolders) + " folders",
               Source::emptyFiles, 3, true);
  registerCopy("copy_large_file", "1GiB", "Copy of one 1 GiB file", Source::largeFile, 3);
}

} // namespace tallowmere::bench
