#include "notices/notice_panel.h"
#include "platform/qt/card_renderer.h"
#include "platform/qt/windows_host.h"
#include "platform/qt/windows_model.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_services.h"
#include "setup/setup_content.h"
#include "setup/setup_panel.h"
#include "tests/support/temporary_folder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Qt Quick's software renderer keeps the textures of a scene's images in its render context
// until the process ends, when nothing frees them any more; whole stacks, through Qt's
// libraries, are what lets the suppression see where they come from.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:QSGRenderContext::textureForFactory\n";
}
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

namespace tallowmere::testing {
namespace {

int channel(std::uint32_t pixel, int shift) {
  return static_cast<int>((pixel >> shift) & 0xFF);
}

bool near(std::uint32_t pixel, int red, int green, int blue, int tolerance) {
  return std::abs(channel(pixel, 16) - red) <= tolerance &&
         std::abs(channel(pixel, 8) - green) <= tolerance &&
         std::abs(channel(pixel, 0) - blue) <= tolerance;
}

// Pixels of this colour in the rectangle.
int count(const Bitmap& bitmap, int x0, int y0, int x1, int y1, int red, int green, int blue) {
  int found = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x)
      found += near(bitmap.at(x, y), red, green, blue, 6) ? 1 : 0;
  }
  return found;
}

// Pixels much darker than the background: text.
int dark(const Bitmap& bitmap, int x0, int y0, int x1, int y1) {
  int found = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto p = bitmap.at(x, y);
      found += channel(p, 16) + channel(p, 8) + channel(p, 0) < 300 ? 1 : 0;
    }
  }
  return found;
}

// Pixels of the frame that stand out from the background just left of it: what an image
// drew there.
int drawnIn(const Bitmap& bitmap, const Rect& frame) {
  const int x0 = static_cast<int>(frame.minX()), y0 = static_cast<int>(frame.minY());
  const int x1 = static_cast<int>(frame.maxX()), y1 = static_cast<int>(frame.maxY());
  const std::uint32_t ground = bitmap.at(std::max(0, x0 - 2), (y0 + y1) / 2);
  int found = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto p = bitmap.at(x, y);
      const int change = std::abs(channel(p, 16) - channel(ground, 16)) +
                         std::abs(channel(p, 8) - channel(ground, 8)) +
                         std::abs(channel(p, 0) - channel(ground, 0));
      found += change > 90 ? 1 : 0;
    }
  }
  return found;
}

bool isSymbol(const ShownImage& image, const std::string& name) {
  return image.source == "image://tallowmere/symbol/" + name;
}

class WindowShots : public ::testing::Test {
protected:
  WindowShots() {
    services.setReduceMotion(true);
    services.setFullUserName("Ann Lee");
    panel->flow->granted = [this] { return trusted; };
    panel->flow->check = [](UserFolder, std::function<void(FolderAccess)>) {};
  }
  // The scene graph lets go of its textures through events, which run here as they would
  // in the program's loop.
  ~WindowShots() override {
    panel.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // What the window shows once the flow's changes have reached the view, written as PNG into
  // the folder named by TALLOWMERE_SHOTS, else into the test's temporary folder.
  Bitmap shot(const std::string& name) {
    loop.drain();
    QCoreApplication::processEvents();
    const char* kept = std::getenv("TALLOWMERE_SHOTS");
    const std::string png =
        (kept != nullptr ? std::string(kept) : folder.path()) + "/" + name + ".png";
    writePng(grabWindow(*panel->window), png);
    return readPng(png);
  }

  SimLoop loop;
  SimServices services;
  QtWindows windows;
  std::shared_ptr<SetupPanel> panel = SetupPanel::create(loop, services, windows);
  TemporaryFolder folder;
  bool trusted = false;
};

TEST_F(WindowShots, TheSetupWindowOnEachStep) {
  using Step = SetupStep;
  using Phase = SetupFlow::Phase;
  const struct {
    Step step;
    Phase phase;
    const char* name;
  } steps[] = {
      {Step::accessibility, Phase::upcoming, "setup-accessibility"},
      {Step::accessibility, Phase::waiting, "setup-accessibility-waiting"},
      {Step::desktop, Phase::upcoming, "setup-desktop"},
      {Step::documents, Phase::denied, "setup-documents-denied"},
      {Step::downloads, Phase::upcoming, "setup-downloads"},
      {Step::ready, Phase::upcoming, "setup-ready"},
  };
  panel->show(false);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    panel->flow->step = s.step;
    panel->flow->phase = s.phase;
    const Bitmap bitmap = shot(s.name);
    ASSERT_EQ(bitmap.width, 574) << s.name;
    ASSERT_EQ(bitmap.height, 506) << s.name;
    // The gradient starts in the top-left corner in sRGB (1.0, 0.99, 0.95).
    EXPECT_TRUE(near(bitmap.at(2, 2), 255, 252, 242, 3)) << s.name;
    // The default button is drawn in the accent colour, at the right of the action row.
    EXPECT_GT(count(bitmap, 300, 430, 530, 476, 0, 102, 120), 400) << s.name;
    // The title stands in the middle of the window.
    EXPECT_GT(dark(bitmap, 44, 100, 530, 240), 150) << s.name;
    // The program's name beside the icon in the header.
    EXPECT_GT(dark(bitmap, 84, 30, 200, 66), 30) << s.name;
  }
}

TEST_F(WindowShots, EveryRowSymbolTheChecksAndTheLockAreDrawn) {
  trusted = true;
  panel->show(false);
  panel->flow->step = SetupStep::documents;
  panel->flow->phase = SetupFlow::Phase::denied;
  Bitmap bitmap = shot("setup-symbols");
  std::vector<ShownImage> images = shownImages(*panel->window);
  const auto symbols = std::count_if(images.begin(), images.end(), [](const ShownImage& image) {
    return image.source.starts_with("image://tallowmere/symbol/");
  });
  // Four rows, the checks of the two steps before the current one, and the lock.
  EXPECT_EQ(symbols, 7);
  for (const char* name : {"accessibility", "desktopcomputer", "doc.on.doc", "arrow.down.circle",
                           "checkmark.circle.fill", "lock"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::any_of(images.begin(), images.end(),
                            [&](const ShownImage& image) { return isSymbol(image, name); }))
        << name << " is not shown";
  }
  for (const ShownImage& image : images) {
    SCOPED_TRACE(image.source);
    const int least = isSymbol(image, "lock") ? 12 : 25;
    EXPECT_GE(drawnIn(bitmap, image.frame), least) << image.source << " draws empty";
  }

  panel->flow->step = SetupStep::ready;
  panel->flow->phase = SetupFlow::Phase::upcoming;
  bitmap = shot("setup-ready-symbols");
  images = shownImages(*panel->window);
  ASSERT_TRUE(std::any_of(images.begin(), images.end(),
                          [](const ShownImage& image) { return isSymbol(image, "doc.on.doc"); }));
  for (const ShownImage& image : images) {
    SCOPED_TRACE(image.source);
    EXPECT_GE(drawnIn(bitmap, image.frame), 25) << image.source << " draws empty";
  }
}

// A desktop whose accessibility switch is one for every application and that has no settings
// pages: the action rows lose those buttons, and the ready step names a file manager that shows
// nothing, with the line to add.
TEST_F(WindowShots, TheSetupWindowAsThisDesktopHasIt) {
  using Step = SetupStep;
  using Phase = SetupFlow::Phase;
  services.setResettable(false);
  services.setSettings(SettingsPage::accessibility, false);
  services.setSettings(SettingsPage::folderAccess, false);
  services.setUnreadableFileManagers({{"PCManFM", false, "GTK_MODULES=gail:atk-bridge"}});
  trusted = true;
  panel->show(false); // past the Accessibility step: the file managers are looked at
  panel->flow->absent = {Step::desktop};
  const struct {
    Step step;
    Phase phase;
    const char* name;
  } steps[] = {
      {Step::accessibility, Phase::waiting, "setup-here-accessibility-waiting"},
      {Step::documents, Phase::denied, "setup-here-documents-denied"},
      {Step::ready, Phase::upcoming, "setup-here-ready-file-manager"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    panel->flow->step = s.step;
    panel->flow->phase = s.phase;
    const Bitmap bitmap = shot(s.name);
    ASSERT_EQ(bitmap.width, 574) << s.name;
    // Check Again, or Finish setup, is the default button at the right of the action row.
    EXPECT_GT(count(bitmap, 300, 430, 530, 476, 0, 102, 120), 400) << s.name;
    // The body's three lines, the last one the line to add on the ready step, above the ready
    // card with its two switches.
    EXPECT_GT(
        dark(bitmap, 70, s.step == Step::ready ? 182 : 210, 504, s.step == Step::ready ? 200 : 232),
        40)
        << s.name;
  }
}

TEST_F(WindowShots, TheReconnectWindow) {
  panel->show(true);
  const Bitmap bitmap = shot("reconnect");
  ASSERT_EQ(bitmap.width, 510);
  ASSERT_EQ(bitmap.height, 288);
  EXPECT_GT(dark(bitmap, 30, 60, 480, 140), 100) << "the title and text";
  const std::vector<ShownImage> images = shownImages(*panel->window);
  ASSERT_EQ(images.size(), 1u) << "the program's icon";
  EXPECT_GE(drawnIn(bitmap, images[0].frame), 200) << "the program's icon draws empty";
}

TEST_F(WindowShots, TheNoticeWindow) {
  const std::string text = folder / "privacy.txt";
  writeFile(text, "Intro\n\n## Data\n\nWe keep nothing.");
  services.setResource("privacy.txt", text);
  auto notices = NoticePanel::create(services, windows);
  notices->show(Notice::privacy);
  ASSERT_NE(notices->window, nullptr);
  QCoreApplication::processEvents();
  const Bitmap bitmap = grabWindow(*notices->window);
  EXPECT_EQ(bitmap.width, 540);
  EXPECT_EQ(bitmap.height, 550);
  EXPECT_GT(dark(bitmap, 28, 28, 300, 70), 100) << "the title at the top left";
  notices.reset();
}

TEST_F(WindowShots, TheModelPublishesTheContentAndRunsWhatTheViewPresses) {
  trusted = true;
  panel->flow->begin(false);
  WindowsModel model(SetupContent::create(loop, panel->flow, "Ann", true));
  EXPECT_EQ(model.view(), "setup");
  auto& map = *model.properties();
  EXPECT_EQ(map.value("title").toString(), "Start with your desktop.");
  EXPECT_EQ(map.value("header").toString(), "Step 2 of 4");
  EXPECT_EQ(map.value("product").toString(), "Tallowmere");
  EXPECT_EQ(map.value("privacyNote").toString(),
            "Tallowmere never uploads your files or records keystrokes.");

  map.setProperty("press", "action:0"); // "Skip this folder", as a click writes it
  EXPECT_EQ(panel->flow->step(), SetupStep::documents);
  EXPECT_EQ(map.value("press").toString(), "");
  loop.drain();
  EXPECT_EQ(map.value("title").toString(), "Next, your documents.");
  map.setProperty("press", "action:9"); // no such control
  map.setProperty("press", "action:0");
  EXPECT_EQ(panel->flow->step(), SetupStep::downloads);
}

TEST_F(WindowShots, TheReadyCardsStartAtLoginSwitchShowsTheFlowsStandingAtOnce) {
  trusted = true;
  std::vector<bool> asked;
  bool refuse = false;
  panel->flow->setLogin = [&](bool value) {
    asked.push_back(value);
    if (!refuse) panel->flow->startAtLogin = value;
  };
  panel->flow->begin(false);
  panel->flow->step = SetupStep::ready;
  WindowsModel model(SetupContent::create(loop, panel->flow, "Ann", true));
  auto& map = *model.properties();
  EXPECT_EQ(map.value("loginTitle").toString(), "Start at Login");
  EXPECT_FALSE(map.value("startAtLogin").toBool());

  map.setProperty("press", "login:true");
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_TRUE(map.value("startAtLogin").toBool()) << "before the loop runs";
  refuse = true;
  map.setProperty("press", "login:false");
  EXPECT_EQ(asked, (std::vector<bool>{true, false}));
  EXPECT_TRUE(map.value("startAtLogin").toBool()) << "the session kept it";
}

} // namespace
} // namespace tallowmere::testing
