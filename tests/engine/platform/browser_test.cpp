// Only web addresses reach the opener; everything else is refused and logged.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/browser.h"

using namespace engine;

namespace {

// Keeps each address it is handed, in order, and answers with `result`. A test can so tell a
// refused address, which leaves `opened` empty, from one that was passed on but failed to open.
struct StubOpener : UrlOpener {
  std::vector<std::string> opened;
  bool result = true;
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return result;
  }
};

class BrowserTest : public ::testing::Test {
 protected:
  // The opener is shared by the whole process, so each test puts in its own stub and TearDown
  // takes it out again.
  void SetUp() override { Browser::SetOpener(stub); }
  void TearDown() override { Browser::SetOpener(nullptr); }
  std::shared_ptr<StubOpener> stub = std::make_shared<StubOpener>();
  LogCapture log;
};

}  // namespace

TEST_F(BrowserTest, WebAddressesAreOpened) {
  // The last address has its scheme in capitals: schemes ignore case, so it must pass like the
  // others.
  for (const char* url : {"https://example.com/privacy", "http://example.com", "HTTPS://Example.com/a?b=c#d"}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(Browser::OpenURL(url));
  }
  EXPECT_EQ(stub->opened.size(), 3u);
  EXPECT_EQ(stub->opened[0], "https://example.com/privacy");
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(BrowserTest, AnythingElseIsRefusedWithALogLine) {
  const char* refused[] = {
      "",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "mailto:someone@example.com",
      "ftp://example.com",
      "--help",
      "example.com",
      "https://",
      "https:///path",
      "https://exa mple.com",
      "https://example.com/\n--new-window",
      "httpx://example.com",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(Browser::OpenURL(url));
  }
  // A false result alone could also come from a failing opener; the empty list shows that the
  // check comes first.
  EXPECT_TRUE(stub->opened.empty());
  EXPECT_EQ(log.Count(LogLevel::Warning, "only http and https"), static_cast<int>(std::size(refused)));
  // Control characters never reach the log as they are.
  for (const auto& m : log.Messages(LogLevel::Warning)) EXPECT_EQ(m.find('\n'), std::string::npos);
}

TEST_F(BrowserTest, AFailingOpenerIsReportedAsAFailure) {
  stub->result = false;
  // The address is a good one, so only the stub's answer can make this false.
  EXPECT_FALSE(Browser::OpenURL("https://example.com"));
  EXPECT_EQ(log.Count(LogLevel::Error, "Could not open"), 1);
}

// The system opener with a stand-in xdg-open found on PATH: the address
// arrives as one argument, untouched by any shell.
class SystemOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/opener-XXXXXX";
    // mkdtemp writes the final name over the six X, so it needs a writable array, not a literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const char* old = std::getenv("PATH");
    // Copied before setenv, which may make the pointer from getenv invalid.
    oldPath = old ? old : "";
    // PATH holds nothing but the new folder, so the scripts below must call /bin/mv and /bin/ls by
    // full path.
    setenv("PATH", dir.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  // The script writes "count|first argument" to args.tmp and then renames it, so ReadArgs finds
  // either no file or a finished one.
  void WriteFakeOpener() {
    const std::string script = dir + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << dir << "/args.tmp\"\n/bin/mv \"" << dir
                          << "/args.tmp\" \"" << dir << "/args\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  // Waits at most 500 times 10 ms, about five seconds, and returns an empty string if the file
  // never appears.
  std::string ReadArgs() {
    // The opener runs detached; give it a moment to write.
    for (int i = 0; i < 500 && !std::filesystem::exists(dir + "/args"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir + "/args");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir, oldPath;
};

TEST_F(SystemOpenerTest, PassesTheAddressAsOneArgumentWithoutAShell) {
  WriteFakeOpener();
  // A shell would act on $( ), the backquotes, ; and &, and ${IFS} would give it a space without
  // one standing in the address.
  const std::string url = "https://example.com/$(touch${IFS}" + dir + "/pwned);x=`id`&y=1";
  SystemUrlOpener opener;
  EXPECT_TRUE(opener.Open(url));
  EXPECT_EQ(ReadArgs(), "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
}

TEST_F(SystemOpenerTest, TheOpenerInheritsNoDescriptorOfTheGame) {
  // An inheritable descriptor, as a library might leave open.
  const int leaked = 57;
  // dup2 does not copy the close-on-exec flag, so 57 can be inherited although /dev/null was
  // opened with O_CLOEXEC.
  ASSERT_EQ(::dup2(::open("/dev/null", O_RDONLY | O_CLOEXEC), leaked), leaked);
  const std::string script = dir + "/xdg-open";
  // $$ is the script's own process, so the list shows what the opener was given and not what ls
  // opened.
  std::ofstream(script) << "#!/bin/sh\n/bin/ls /proc/$$/fd > \"" << dir << "/args.tmp\"\n/bin/mv \"" << dir
                        << "/args.tmp\" \"" << dir << "/args\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  SystemUrlOpener opener;
  EXPECT_TRUE(opener.Open("https://example.com"));
  const std::string fds = ReadArgs();
  ::close(leaked);
  // An opener that never ran would leave an empty list and pass the search below.
  ASSERT_FALSE(fds.empty());
  // The added newline lets 57 match on the first line too, and a newline on both sides keeps 157
  // or 570 from matching.
  EXPECT_EQ(("\n" + fds).find("\n57\n"), std::string::npos) << fds;
}

// No script is written, so PATH leads to an empty folder and the failed start must still reach the
// caller.
TEST_F(SystemOpenerTest, AMissingOpenerIsAFailure) {
  SystemUrlOpener opener;
  EXPECT_FALSE(opener.Open("https://example.com"));
}
