#pragma once
// The main menu's announcements: rows of a banner with a title and a description that unfolds while
// the pointer rests on the banner. The list is a JSON array fetched over HTTPS once per run from the
// one address the player set (`--feed`); it and its banners are cached in "community_events.cache", so
// the list shows at once, also without a network.
//
// The feed is outside data: its body and images are size-capped, banners come only from the feed's own
// origin over HTTPS, links open only when they are HTTPS, and titles are shown as plain text.

#include <cstdint>
#include <filesystem>
#include <map>

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "app/kit/FolderOpener.h"
#include "engine/Variant.h"

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;

namespace app {

class Global;

class CommunityEvents : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* CACHE_FILE = "community_events.cache";
  static constexpr const char* LEGACY_CACHE_DIR = "community_events";
  static constexpr int BANNER_WIDTH = 112;
  static constexpr int BANNER_HEIGHT = 30;
  static constexpr int HOVER_TIME_MS = 150;
  static constexpr int REQUEST_TIMEOUT_MS = 20000;
  // Set on the application object: lives as long as the program, across reloads of the main scene.
  static constexpr const char* FETCH_FLAG = "kestro_community_events_fetched";
  static constexpr qint64 MAX_FEED_BYTES = 256 * 1024;
  static constexpr qint64 MAX_BANNER_BYTES = 512 * 1024;
  static constexpr std::size_t MAX_CACHE_BYTES = 16u << 20;

  // The feed's address; empty (the default) means nothing is fetched. Only https:// addresses with a
  // host are taken; false otherwise, and the setting stays as it was.
  static bool set_feed_url(const QUrl& url);
  static QUrl feed_url();
  static bool is_acceptable_feed_url(const QUrl& url);
  // Tests shorten the time limit of every request.
  static void set_request_timeout_ms(int ms);

  // The 32-bit key of a cached banner: FNV-1a of "<id text>|<image address>", as decimal text.
  static std::string banner_key(const std::string& id_text, const std::string& image);
  // "3" for 3 and 3.0, "1.5", the text itself, JSON for anything else.
  static std::string value_text(const engine::Variant& value);

  // `parent` is the panel that the option hides. The control starts on the next turn of the event
  // loop, once the screen around it is built.
  CommunityEvents(Global& global, QWidget* parent);
  ~CommunityEvents() override;

  QLabel* top_label() const { return top_label_; }
  int row_count() const { return static_cast<int>(rows_.size()); }
  // The banner button and text of the row with that id text; null when there is none.
  QToolButton* row_button(const std::string& id_text) const;
  QLabel* row_label(const std::string& id_text) const;
  const engine::Array& cached_feed() const { return cached_feed_; }
  const engine::Dictionary& cached_banners() const { return cached_banners_; }
  int requests_in_flight() const;
  void set_url_opener(UrlOpener opener) { open_url_ = std::move(opener); }

  std::filesystem::path cache_path() const;

  // The row's text unfolds to its content's height / folds to nothing.
  void unfold(const std::string& id_text);
  void fold(const std::string& id_text);

 Q_SIGNALS:
  // After each rendering and each banner that arrived (tests wait on these).
  void rendered();
  void banner_arrived(QString id_text);
  void feed_finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    QToolButton* button = nullptr;
    QLabel* rich = nullptr;
    int target_h = -1;
  };

  void enter();
  void apply_visibility();
  void start_feed_fetch();
  void stop_fetches();
  void drop_banner_requests();
  void on_feed_finished(QNetworkReply* reply);
  void on_banner_finished(QNetworkReply* reply, const std::string& id_text, const std::string& image,
                          std::uint64_t generation);
  void render(const engine::Array& feed);
  void make_row(const engine::Dictionary& item, const std::string& id_text);
  void fetch_banner(const std::string& id_text, const std::string& image);
  bool banner_allowed(const QUrl& image) const;
  QNetworkReply* get(const QUrl& url, qint64 max_bytes);
  void load_cache();
  void save_cache();
  void delete_legacy_cache();
  void animate(Row& row, int target);

  Global& global_;
  QVBoxLayout* column_ = nullptr;
  QLabel* top_label_ = nullptr;
  QNetworkAccessManager* network_ = nullptr;
  QPointer<QNetworkReply> feed_reply_;
  std::map<std::string, Row> rows_;
  engine::Array cached_feed_;
  engine::Dictionary cached_banners_;
  std::map<std::string, std::string> banners_being_fetched_;
  std::map<std::string, QPointer<QNetworkReply>> banner_replies_;
  std::uint64_t generation_ = 0;
  bool banners_stopped_ = false;
  QPointer<QWidget> roadmap_;
  UrlOpener open_url_;
};

}  // namespace app
