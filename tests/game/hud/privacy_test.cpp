// The settings panel's privacy button: the publisher's page through the
// browser when the level sets an address the browser takes, else the game's
// own text, which must name the files the game really keeps.
#include "game/scenarios/flow_fixture.h"

#include "engine/platform/browser.h"

namespace flow_test {
namespace {

struct OpenedUrls : engine::UrlOpener {
  bool Open(const std::string& url) override {
    urls.push_back(url);
    return true;
  }
  std::vector<std::string> urls;
};

constexpr const char* kPanel = "HUD/Settings/Panel";
constexpr const char* kPrivacy = "HUD/Settings/Panel/PrivacyView";

class PrivacyButton : public LevelFlow {
 protected:
  void TearDown() override {
    engine::Browser::SetOpener(nullptr);
    LevelFlow::TearDown();
  }
  // Opens the settings as a player and taps the privacy button with `url` set.
  void TapPrivacy(const std::string& url) {
    hud.settings->_url = url;
    engine::Browser::SetOpener(opened);
    RunFor(1);  // the settings button has popped in
    Tap("HUD/Settings/Button");
    ASSERT_TRUE(Named(kPanel)->activeSelf()) << events->Text();
    ASSERT_FALSE(Named(kPrivacy)->activeSelf()) << "the privacy text waits for its button";
    Tap(std::string(kPanel) + "/Window/Privacy");
  }
  std::string Shown(const char* child) {
    return Named(std::string(kPrivacy) + "/Window/" + child)->GetComponent<engine::Text>()->text;
  }
  std::shared_ptr<OpenedUrls> opened = std::make_shared<OpenedUrls>();
};

TEST_F(PrivacyButton, AnAddressTheBrowserTakesOpensThereAndAnyOtherShowsTheGamesOwnText) {
  struct Case {
    const char* url;
    bool browserGetsIt;
  };
  for (const Case c : {Case{"", false}, Case{"https://example.org/privacy", true}, Case{"http://example.org/p", true},
                       Case{"file:///etc/passwd", false}, Case{"--help", false}}) {
    SCOPED_TRACE(std::string("address \"") + c.url + "\"");
    TapPrivacy(c.url);
    EXPECT_EQ(opened->urls, c.browserGetsIt ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    EXPECT_EQ(Named(kPrivacy)->activeSelf(), !c.browserGetsIt);
    EXPECT_TRUE(Named(kPanel)->activeSelf()) << "the settings stay open behind";
    opened->urls.clear();
    if (!c.browserGetsIt) {
      // The text covers the settings: the settings' own close is out of reach.
      Tap("HUD/Settings/Panel/Window/Close");
      EXPECT_TRUE(Named(kPrivacy)->activeSelf()) << events->Text();
      Tap(std::string(kPrivacy) + "/Window/Close");
      EXPECT_FALSE(Named(kPrivacy)->activeSelf()) << events->Text();
    }
    Tap("HUD/Settings/Panel/Window/Close");
    EXPECT_FALSE(Named(kPanel)->activeSelf()) << events->Text();
  }
}

TEST_F(PrivacyButton, TheTextNamesTheDataFolderAndEveryFileTheGameKeepsThere) {
  // A level won and replayed first, so the folder holds what a player's would.
  StartFight();
  KillEnemies();
  ASSERT_TRUE(RunUntil([&] { return hud.winScreen->activeSelf(); }, 6)) << Board();
  RunFor(1);
  Tap("WinScreen/Win/CollectPanel/Replay");
  ASSERT_EQ(loads, 2) << Board();
  Attach();
  ASSERT_TRUE(engine::PlayerPrefs::Save());
  engine::PlayerPrefs::SetInt(SettingsHandler::SoundsId, 1);  // a second write keeps the first as the backup
  ASSERT_TRUE(engine::PlayerPrefs::Save());
  TapPrivacy("");
  ASSERT_TRUE(Named(kPrivacy)->activeSelf()) << events->Text();
  std::string folder = Shown("Folder");
  EXPECT_NE(folder.find('\n'), std::string::npos) << "the test's long folder is broken into lines: " << folder;
  std::erase(folder, '\n');
  EXPECT_EQ(folder, SettingsHandler::ShownFolder(dir.string(), std::getenv("HOME")));
  const std::string text = Shown("Body");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path().filename().string());
  ASSERT_FALSE(files.empty());
  for (const std::string& f : files) EXPECT_NE(text.find(f), std::string::npos) << f << " is kept but not named:\n" << text;
  EXPECT_NE(text.find(Template::Scripts::Analytics::AnalyticsLog::File().filename().string()), std::string::npos);
  EXPECT_NE(text.find(engine::PlayerPrefs::kFileName), std::string::npos);

  Tap(std::string(kPrivacy) + "/Window/Close");
  EXPECT_FALSE(Named(kPrivacy)->activeSelf());
  EXPECT_TRUE(Named(kPanel)->activeSelf()) << "back to the settings";
  EXPECT_TRUE(opened->urls.empty());
}

TEST(PrivacyFolder, TheHomeFolderReadsAsATilde) {
  struct Case {
    const char* folder;
    const char* home;
    const char* shown;
  };
  for (const Case c : {Case{"/home/ann/.local/share/breachline", "/home/ann", "~/.local/share/breachline"},
                       Case{"/home/ann/.local/share/breachline", "/home/ann/", "~/.local/share/breachline"},
                       Case{"/home/anna/data", "/home/ann", "/home/anna/data"},
                       Case{"/home/ann", "/home/ann", "~"},
                       Case{"/srv/data", "/", "/srv/data"},
                       Case{"/srv/data", "relative", "/srv/data"},
                       Case{"/srv/data", nullptr, "/srv/data"}}) {
    EXPECT_EQ(SettingsHandler::ShownFolder(c.folder, c.home), c.shown) << c.folder << " with home " << (c.home ? c.home : "none");
  }
}

}  // namespace
}  // namespace flow_test
