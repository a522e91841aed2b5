#pragma once
// The mod browser's window tests: the game's window at both sizes with the mod list, the repository
// stand-in serving sixty mods, a collection and a guide, and helpers to work it with a real pointer.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrlQuery>

#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/ScaledWindowFixture.h"
#include "app/kit/Theme.h"
#include "app/screens/browser/BrowserAuth.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/ModIORows.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/files/FileService.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/ModLoaderMenu.h"
#include "app/screens/repository/ModIOAccountBar.h"
#include "app/screens/repository/ModIOAuthWindow.h"
#include "app/screens/repository/RepositoryFixture.h"
#include "mods/ModLoader.h"
#include "mods/repository/InstallStore.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/RepositoryStandIn.h"
#include "repository/workshop/WorkshopAPI.h"
#include "store/ServedStoreService.h"
#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/StoreService.h"
#include "store/workshop/Workshop.h"

namespace app::test {

namespace fs = std::filesystem;

constexpr const char* MODS_PATH = "/v1/games/7/mods";
// The token the fake sign-in hands out, which the stand-in takes.
constexpr const char* BROWSER_TOKEN = "tok-browser";

class FakeAuth : public BrowserAuth {
 public:
  bool is_logged_in() const override { return signed_in; }
  std::int64_t user_id() const override { return id; }
  void refresh_user() override { ++refreshes; }
  QString access_token() const override { return signed_in ? token : QString(); }
  bool signed_in = false;
  QString token = BROWSER_TOKEN;
  std::int64_t id = 0;
  int refreshes = 0;
};

// Sixty mods: fifty stages tagged "Stage", ten palettes tagged "Palette"; a collection and a guide.
// What the stand-in serves with only these records: no tags, the rest empty.
inline QJsonObject catalogue(QJsonArray mods, QJsonArray collections = {}, QJsonArray guides = {}) {
  return QJsonObject{{"game", QJsonObject{{"name", "Stillframe"}}},
                     {"mods", mods},
                     {"tags", QJsonArray{}},
                     {"guide_tags", QJsonArray{}},
                     {"guides", guides},
                     {"collections", collections}};
}

inline QJsonObject fixtures() {
  QJsonArray mods;
  for (int i = 1; i <= 60; ++i) {
    const bool stage = i <= 50;
    mods.append(QJsonObject{{"id", 1000 + i},
                            {"name", QString(stage ? "Stage Pack %1" : "Palette %1").arg(i)},
                            {"summary", stage ? "A place to fight" : "New colours"},
                            {"tags", QJsonArray{QJsonObject{{"name", stage ? "Stage" : "Palette"}}}}});
  }
  // The first mod's comments, newest first, for its page.
  QJsonObject first = mods[0].toObject();
  first["comments"] = QJsonArray{
      QJsonObject{{"id", 2},
                  {"user", QJsonObject{{"username", "ada"}}},
                  {"date_added", 1700000000},
                  {"content", "<p>Love the <b>lights</b></p>"}},
      QJsonObject{{"id", 1}, {"user", QJsonObject{{"display_name", "Bo"}}}, {"content", "  First!  "}}};
  mods[0] = first;
  return QJsonObject{
      {"game", QJsonObject{{"name", "Stillframe"}}},
      {"mods", mods},
      {"tags", QJsonArray{QJsonObject{{"name", "Type"}, {"tags", QJsonArray{"Stage", "Palette"}}}}},
      {"guide_tags", QJsonArray{QJsonObject{{"name", "Stages"}}}},
      {"guides", QJsonArray{QJsonObject{{"id", 301},
                                        {"name", "Making a stage"},
                                        {"summary", "  From sketch to zip  "},
                                        {"user", QJsonObject{{"display_name", "<b>Ada</b>"}}}}}},
      {"collections",
       QJsonArray{QJsonObject{{"id", 201}, {"name", "Starter set"}, {"mods", QJsonArray{1001}}}}},
  };
}

class BrowserFixture : public RepositoryStandInFixture {
 protected:
  void SetUp() override {
    ScaledWindowFixture::SetUp();
    ASSERT_TRUE(Theme::apply(*main_));
    ASSERT_NO_FATAL_FAILURE(start_standin(standin_fixtures()));
    standin_.add_token(BROWSER_TOKEN);
    modio_ = make_modio(7);
    fs::create_directories(mods());
  }
  // What the stand-in serves; a suite about other records gives its own.
  virtual QJsonObject standin_fixtures() const { return fixtures(); }
  void TearDown() override {
    store_pump_.stop();
    if (menu_) delete menu_;
    loader_.reset();
    workshop_client_.reset();
    kestro_.reset();
    steam_.reset();
    store_service_.stop();
    ScaledWindowFixture::TearDown();
  }
  // Where downloads and the install store's files go.
  fs::path user() const { return global_->data_dir(); }
  fs::path mods() const { return global_->data_dir() / "mods"; }

  // A client of the stand-in (game 0: not configured) whose pages open into opened_.
  std::unique_ptr<repository::ModIO> make_modio(std::int64_t game_id) {
    auto modio = std::make_unique<repository::ModIO>(
        repository::ModIOConfig{game_id, game_id ? "key" : "", "https://trovix.io/g/stillframe", "steam",
                                false},
        settings_);
    modio->set_download_folders(user(), mods());
    modio->set_web_opener([this](const QUrl& url, bool) { opened_.append(url); });
    return modio;
  }

  // The store's stand-in serving one Workshop item folder, a client of it signed in as "bob", and the
  // Workshop client the browser is given from here on.
  void start_workshop(std::int64_t item, const std::string& title, const std::string& owner = "alice") {
    const fs::path folder = root() / "items" / std::to_string(item);
    fs::create_directories(folder);
    std::ofstream(folder / store::WORKSHOP_ITEM_FILE)
        << nlohmann::json{{"title", title}, {"owner", owner}}.dump();
    std::ofstream(folder / "pack.zip") << std::string(2000, 'z');
    ASSERT_NO_FATAL_FAILURE(serve_workshop(folder.parent_path()));
  }
  // The store's stand-in serving the Workshop items in `items`, a client of it signed in as "bob", and
  // the Workshop client the browser is given from here on, installing into the mod list's folders.
  void serve_workshop(const fs::path& items, const repository::WorkshopSettings& settings = {}) {
    ASSERT_TRUE(store_service_.service().serve_workshop(items));
    engine::Expected<int> bound = store_service_.start();
    ASSERT_TRUE(bound) << bound.error();
    auto backend = store::StandInBackend::connect(bound.value(), "bob");
    ASSERT_TRUE(backend) << backend.error();
    steam_ = std::make_unique<store::Steam>(std::move(backend).value());
    kestro_ = std::make_unique<store::SteamKestro>(*steam_);
    kestro_->start();
    workshop_store_ =
        std::make_unique<mods::repository::InstallStore>(user(), mods(), &file_manager(*global_));
    workshop_client_ =
        std::make_unique<repository::WorkshopAPI>(*steam_, kestro_.get(), workshop_store_.get(), settings);
    ASSERT_TRUE(workshop_client_->is_available());
    workshop_ = workshop_client_.get();
    install_store_ = workshop_store_.get();
  }
  // The store's answers pumped from here on as the game pumps them each frame, not only in wait().
  void pump_store() {
    QObject::connect(&store_pump_, &QTimer::timeout, [this] { steam_->run_callbacks(); });
    store_pump_.start(5);
  }
  // Until done or the time is up, with the store's answers pumped and frames drawn.
  template <class Done>
  bool wait(Done done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
      if (steam_) steam_->run_callbacks();
      QTest::qWait(5);
      frames(1);
    }
    return done();
  }

  // The mod list as the main menu hook makes it, with the browser's services, shown.
  void open_mod_list(repository::ModIO* modio, repository::ModIOAuth* sign_in = nullptr) {
    mods::ModLoaderConfig config;
    config.user_dir = user();
    config.mods_dir = mods();
    loader_ = std::make_unique<mods::ModLoader>(config);
    loader_->active = true;
    ModLoaderMenu::Config menu_config;
    menu_config.global = global_.get();
    menu_config.user_dir = menu_user_dir_;
    menu_config.mods_dir = config.mods_dir;
    menu_config.browser = {modio, sign_in, sign_in ? nullptr : &auth_, global_.get()};
    menu_config.browser.workshop = workshop_;
    menu_config.browser.install_store = install_store_;
    menu_config.browser.open_store_page = [this](const QUrl& url) { store_pages_.append(url); };
    MenuLayer* menus = main_->menus();
    menu_config.hide_main_menu = [menus] { menus->hide_main_menu(); };
    menu_config.show_main_menu = [menus] { menus->show_main_menu(); };
    menu_ = new ModLoaderMenu(*loader_, file_manager(*global_), menu_config, main_);
    menu_->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
    menu_->_mainmenu_button_pressed();
    ASSERT_TRUE(QTest::qWaitFor([this] { return menu_->built(); }));
    QCoreApplication::processEvents();
  }

  // Opened through the mod list's button, as the player opens it.
  void open_browser(repository::ModIO* modio, repository::ModIOAuth* sign_in = nullptr) {
    ASSERT_NO_FATAL_FAILURE(open_mod_list(modio, sign_in));
    ASSERT_NO_FATAL_FAILURE(click(menu_->button("ModioButton")));
    ASSERT_NE(browser(), nullptr);
    ASSERT_TRUE(browser()->isVisible());
    browser()->layout()->activate();
    QCoreApplication::processEvents();
    // The game record and the tag lists asked for on opening have come, so the service's last
    // request is the browser's latest from here on.
    if (modio && modio->is_configured()) {
      ASSERT_TRUE(QTest::qWaitFor(
          [this] {
            return browser()->_tags_loaded && browser()->_guide_tags_loaded &&
                   !browser()->_game_data.isEmpty() && !view(0)->searching;
          },
          10000));
    }
  }
  ModIOBrowser* browser() const { return menu_ ? menu_->modio_browser.data() : nullptr; }
  ModIOTabView* view(int i) const { return browser()->views[i]; }

  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    mouse_->click_at(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
  }
  void type_search(ModIOTabView* v, const QString& text) {
    ASSERT_NO_FATAL_FAILURE(click(v->search_edit));
    v->search_edit->selectAll();
    QTest::keyClicks(v->search_edit, text);
  }
  // Picks a drop-down entry with the pointer: the box opens its list, the entry is clicked.
  void pick(QComboBox* box, int entry) {
    ASSERT_NO_FATAL_FAILURE(click(box));
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    // A box near the screen's edge may open with the entry scrolled out of its list.
    list->scrollTo(list->model()->index(entry, 0));
    QCoreApplication::processEvents();
    const QRect item = list->visualRect(list->model()->index(entry, 0));
    mouse_->click_at(list->viewport(), QPointF(item.center()));
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }));
    ASSERT_EQ(box->currentIndex(), entry);
  }
  bool wait_loaded(ModIOTabView* v) {
    return QTest::qWaitFor([v] { return !v->searching; }, 10000);
  }
  QStringList card_names(ModIOTabView* v) const {
    QStringList names;
    for (const QPointer<QWidget>& entry : v->entries()) {
      if (auto* card = qobject_cast<ModIOBrowserRow*>(entry.data())) names << card->name_label()->text();
    }
    return names;
  }
  QUrlQuery last_query() const { return QUrlQuery(standin_.last_url()); }

  void screenshot(const char* name) {
    const char* folder = std::getenv("STILLFRAME_SCREENSHOTS");
    if (!folder) return;
    frames(2);
    view_->grab().save(
        QString("%1/%2-%3x%4.png").arg(folder, name).arg(GetParam().width()).arg(GetParam().height()));
  }

  FakeAuth auth_;
  QList<QUrl> opened_;
  // Pages handed to the run's store page opener.
  QList<QUrl> store_pages_;
  std::unique_ptr<mods::ModLoader> loader_;
  ModLoaderMenu* menu_ = nullptr;
  // The Workshop client the browser is given; none: no Workshop views.
  repository::WorkshopAPI* workshop_ = nullptr;
  mods::repository::InstallStore* install_store_ = nullptr;
  // The file manager's user folder as the menu sets it; empty: the game's own.
  fs::path menu_user_dir_;

  store::testing::ServedStoreService store_service_;
  std::unique_ptr<store::Steam> steam_;
  std::unique_ptr<store::SteamKestro> kestro_;
  std::unique_ptr<mods::repository::InstallStore> workshop_store_;
  std::unique_ptr<repository::WorkshopAPI> workshop_client_;
  QTimer store_pump_;
};

}  // namespace app::test
