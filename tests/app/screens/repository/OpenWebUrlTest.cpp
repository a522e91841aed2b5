// Opening the service's pages: only checked addresses reach the opener, with the portal hint added;
// the terms and privacy pages always go to the system's web browser, others to the store's overlay
// only while the store client runs.

#include <gtest/gtest.h>

#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

#include "app/screens/repository/ModIOServices.h"
#include "repository/ModIO.h"
#include "store/Steam.h"

namespace app::test {
namespace {

struct Opened {
  QString url;
  bool system_browser = false;
};

TEST(OpenWebUrlTest, OnlyTheServicesPagesOpenWithThePortalHint) {
  const struct {
    const char* address;
    const char* portal;
    std::optional<Opened> expected;
  } cases[] = {
      {"https://trovix.io/terms", "steam", Opened{"https://trovix.io/terms?portal=steam", true}},
      {"https://trovix.io/privacy", "steam", Opened{"https://trovix.io/privacy?portal=steam", true}},
      {"https://trovix.io/g/stillframe/m/7?tab=files", "steam",
       Opened{"https://trovix.io/g/stillframe/m/7?tab=files&portal=steam", false}},
      {"https://www.trovix.io/terms", "", Opened{"https://www.trovix.io/terms", true}},
      {"https://g-4127.api.trovix.io/v1/games", "", Opened{"https://g-4127.api.trovix.io/v1/games", false}},
      // The look-alike of the first-"/" host reading goes to evil.test: refused.
      {"https://evil.test?.api.trovix.io/", "steam", std::nullopt},
      {"https://evil.test/terms", "steam", std::nullopt},
      {"https://nottrovix.io/terms", "steam", std::nullopt},
      {"http://trovix.io/terms", "steam", std::nullopt},
      {"https://trovix.io:8443/terms", "steam", std::nullopt},
      {"https://user@trovix.io/terms", "steam", std::nullopt},
      {"https://trovix.io/a/../terms", "steam", std::nullopt},
      {"https://trovix.io/terms\n", "steam", std::nullopt},
      {"", "steam", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    repository::ModIOConfig config{7, "k", "", c.portal, false};
    repository::ModIO modio(config);
    std::vector<Opened> opened;
    modio.set_web_opener([&](const QUrl& url, bool system_browser) {
      opened.push_back({url.toString(QUrl::FullyEncoded), system_browser});
    });
    modio.open_web_url(QString::fromUtf8(c.address));
    if (!c.expected) {
      EXPECT_TRUE(opened.empty());
      continue;
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, c.expected->url);
    EXPECT_EQ(opened[0].system_browser, c.expected->system_browser);
  }
}

TEST(OpenWebUrlTest, WithoutAnOpenerNothingOpens) {
  repository::ModIO modio(repository::ModIOConfig{7, "k", "", "steam", false});
  modio.open_web_url("https://trovix.io/terms");  // no opener: no crash, nothing to see
  SUCCEED();
}

TEST(OpenWebUrlTest, WithoutTheStoreClientEveryPageGoesToTheSystemBrowser) {
  store::Steam steam;  // the stub: no store client runs
  ASSERT_EQ(steam.getAppID(), 0);
  std::vector<QUrl> system;
  const repository::ModIO::WebOpener open = web_opener(&steam, [&](const QUrl& url) {
    system.push_back(url);
    return true;
  });
  open(QUrl("https://trovix.io/g/stillframe"), false);
  open(QUrl("https://trovix.io/terms"), true);
  ASSERT_EQ(system.size(), 2u);
  EXPECT_EQ(system[0], QUrl("https://trovix.io/g/stillframe"));
  EXPECT_EQ(system[1], QUrl("https://trovix.io/terms"));
}

}  // namespace
}  // namespace app::test
