/*
 * Shows a list of announcements read from a JSON feed, each row a banner button over a description
 * that unfolds on hover. enter() draws the cached feed first and then asks for a new one; a good
 * answer replaces the cache, is saved and is rendered again. Each render rebuilds the rows and
 * requests the banners the cache lacks, and a banner that arrives fills the icon of its row. The
 * option and the roadmap's visibility decide whether the panel shows, and switching the option off
 * also stops running requests. Replies are matched to the current rows by a generation counter, so
 * answers to an earlier rendering are dropped.
 */
#include "app/screens/menus/CommunityEvents.h"

#include <charconv>
#include <cmath>
#include <set>
#include <system_error>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MsgPack.h"

namespace app {

namespace {

constexpr const char* LOG = "CommunityEvents";
constexpr const char* ROW_ID = "community_event_id";

// The address lives for the whole process rather than in a widget, so it can be set before an
// instance exists and outlasts each one.
QUrl& feed_url_setting() {
  static QUrl url;
  return url;
}

int& timeout_setting() {
  static int ms = CommunityEvents::REQUEST_TIMEOUT_MS;
  return ms;
}

const engine::Variant* field(const engine::Dictionary& item, const char* key) {
  return item.find(engine::Variant(key));
}

// The text shown for a title or description: every square bracket removed, then escaped, so nothing of
// the feed is ever read as markup.
QString plain_text(const engine::Dictionary& item, const char* key) {
  const engine::Variant* value = field(item, key);
  if (!value) return {};
  QString text = QString::fromStdString(CommunityEvents::value_text(*value));
  text.remove('[').remove(']');
  return text.toHtmlEscaped();
}

// What a banner without its picture shows instead: the title (else the description), brackets removed,
// cut to the banner's width. A tool button draws its text only while it has no icon.
QString banner_caption(const engine::Dictionary& item, const QWidget& button) {
  for (const char* key : {"title", "description"}) {
    const engine::Variant* value = field(item, key);
    if (!value) continue;
    QString text = QString::fromStdString(CommunityEvents::value_text(*value)).simplified();
    text.remove('[').remove(']');
    if (text.isEmpty()) continue;
    return button.fontMetrics().elidedText(text, Qt::ElideRight, CommunityEvents::BANNER_WIDTH - 8);
  }
  return {};
}

std::string text_of(const engine::Dictionary& item, const char* key) {
  const engine::Variant* value = field(item, key);
  return value ? CommunityEvents::value_text(*value) : std::string();
}

// A URL without a port counts as port 443, so one that spells out :443 matches one that leaves it
// out, while :8443 does not. Host names compare without regard to case.
bool same_origin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(443) == b.port(443);
}

}  // namespace

// User info is refused, so credentials can't be carried in the address. An empty QUrl is not valid
// and fails here too, which is how start_feed_fetch() stays idle while no feed is set.
bool CommunityEvents::is_acceptable_feed_url(const QUrl& url) {
  return url.isValid() && url.scheme() == "https" && !url.host().isEmpty() && url.userInfo().isEmpty();
}

// An empty address is accepted and switches fetching off. A refused one returns false and leaves
// the earlier address in force.
bool CommunityEvents::set_feed_url(const QUrl& url) {
  if (!url.isEmpty() && !is_acceptable_feed_url(url)) return false;
  feed_url_setting() = url;
  return true;
}

QUrl CommunityEvents::feed_url() { return feed_url_setting(); }

// get() reads the value for each request it makes, so a change affects later requests and not
// those already running.
void CommunityEvents::set_request_timeout_ms(int ms) { timeout_setting() = ms; }

// Names a banner in the cache by a 32-bit FNV-1a hash of its id and image address, written as
// decimal text. A new image address under the same id gives a new key, so the picture is fetched
// again. The keys are stored in the cache file: if the formula changes, banners saved earlier are
// no longer found and save_cache() drops them.
std::string CommunityEvents::banner_key(const std::string& id_text, const std::string& image) {
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char c) {
    hash ^= c;
    hash *= 16777619u;
  };
  for (const char c : id_text) mix(static_cast<unsigned char>(c));
  // The separator keeps the boundary between the two texts in the hash: id "1" with image "2x"
  // mixes "1|2x", id "12" with image "x" mixes "12|x". Without it both would mix "12x".
  mix('|');
  for (const char c : image) mix(static_cast<unsigned char>(c));
  return std::to_string(hash);
}

// Turns a feed value into text, for ids as well as for what is shown. An id written as 3, 3.0 or
// "3" gives "3" each time, so the three name the same row and the same banner key.
std::string CommunityEvents::value_text(const engine::Variant& value) {
  switch (value.type()) {
    case engine::Variant::Type::String:
      return value.as_string();
    case engine::Variant::Type::Int:
      return std::to_string(value.as_int());
    case engine::Variant::Type::Real: {
      const double d = value.as_real();
      // Whole numbers lose their fraction: 3.0 becomes "3", while 2.5 goes on to to_chars and
      // stays "2.5". The bound lies below 2^53, where doubles still hold whole numbers exactly,
      // and it keeps the cast within the range of int64. Infinity and NaN fail the first test and
      // never reach the cast.
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
        return std::to_string(static_cast<std::int64_t>(d));
      char buffer[64];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
      return std::string(buffer, result.ptr);
    }
    default:
      return engine::to_json_text(value);
  }
}

CommunityEvents::CommunityEvents(Global& global, QWidget* parent)
    : QWidget(parent), global_(global), open_url_(platform_url_opener()) {
  setObjectName("CommunityEvents");
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(4);
  top_label_ = new QLabel("announcements", this);
  top_label_->setObjectName("TopLabel");
  top_label_->setAlignment(Qt::AlignCenter);
  top_label_->setStyleSheet("color: #f2a541; font-weight: bold;");
  column_->addWidget(top_label_);
  // The stretch must stay the last item of the column: make_row() inserts each row just before it.
  column_->addStretch(1);
  network_ = new QNetworkAccessManager(this);
  // Runs on the next turn of the event loop, when the code building the surrounding window has had
  // the chance to add the widgets that enter() looks up by name. If this widget is destroyed
  // before that, the call is dropped.
  QTimer::singleShot(0, this, &CommunityEvents::enter);
}

CommunityEvents::~CommunityEvents() {
  // Requests still running end with the manager; their answers must not reach a half-destroyed control.
  for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) reply->disconnect(this);
  delete network_;
}

std::filesystem::path CommunityEvents::cache_path() const { return global_.data_dir() / CACHE_FILE; }

void CommunityEvents::enter() {
  top_label_->hide();
  delete_legacy_cache();
  load_cache();
  // Rendered before the fetch starts, so the rows of the last good feed are on screen while the
  // request runs and stay there if it fails.
  if (!cached_feed_.empty()) render(cached_feed_);
  start_feed_fetch();

  QWidget* screen = window();
  roadmap_ = screen->findChild<QWidget*>("RoadmapContainer");
  // The panel follows the roadmap's Show and Hide events, which eventFilter() passes to
  // apply_visibility(). This also covers a window that is not yet on screen: isVisible() is false
  // until then, and the Show event brings the panel up.
  if (roadmap_) roadmap_->installEventFilter(this);
  if (auto* option = screen->findChild<QAbstractButton*>("ShowCommunityEventsButton")) {
    // Queued: the options window stores the new value in its own handler of the same signal.
    connect(option, &QAbstractButton::toggled, this, &CommunityEvents::apply_visibility,
            Qt::QueuedConnection);
  }
  apply_visibility();
}

void CommunityEvents::apply_visibility() {
  const bool on = global_.show_community_events;
  // Without a roadmap in the window the option alone decides. A hidden roadmap hides the panel but
  // does not stop the requests; only the option does that.
  if (QWidget* panel = parentWidget()) panel->setVisible(on && (!roadmap_ || roadmap_->isVisible()));
  // The option hides the panel and keeps the game off the network too.
  if (on) {
    start_feed_fetch();
    // Banners stopped while hidden are asked for again.
    if (banners_stopped_) {
      banners_stopped_ = false;
      render(cached_feed_);
    }
  } else {
    stop_fetches();
  }
}

// Starts a GET that aborts itself once its body is larger than max_bytes. An abort still emits
// finished, so the caller's handler sees it as an ordinary error. The caller owns the reply and
// must call deleteLater() on it.
QNetworkReply* CommunityEvents::get(const QUrl& url, qint64 max_bytes) {
  QNetworkRequest request(url);
  request.setTransferTimeout(timeout_setting());
  // Redirects could lead anywhere; the feed and its banners are fetched where they are named.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = network_->get(request);
  if (!reply) return nullptr;
  // Nothing reads from the reply before it has finished, so bytesAvailable() is the whole body
  // received so far. This check covers answers that declare no length or a wrong one; the one on
  // the header stops a too large answer before its body is loaded.
  auto check_size = [reply, max_bytes] {
    if (reply->bytesAvailable() > max_bytes) reply->abort();
  };
  connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, max_bytes] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > max_bytes) reply->abort();
  });
  // The reply itself is the context of both size checks, so reply->disconnect(this) elsewhere in
  // this class leaves them connected.
  connect(reply, &QNetworkReply::readyRead, reply, check_size);
  return reply;
}

// Fetches the feed at most once per run unless the player stops it. The flag is a property of the
// application object, so a second instance of this widget sees it too, and repeated calls from
// enter() and apply_visibility() do nothing.
void CommunityEvents::start_feed_fetch() {
  if (!global_.show_community_events) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->property(FETCH_FLAG).toBool()) return;
  const QUrl url = feed_url();
  if (!is_acceptable_feed_url(url)) return;  // no address set: nothing is contacted
  app->setProperty(FETCH_FLAG, true);
  QNetworkReply* reply = get(url, MAX_FEED_BYTES);
  if (!reply) return;
  feed_reply_ = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply] { on_feed_finished(reply); });
}

void CommunityEvents::stop_fetches() {
  if (feed_reply_) {
    // Stopped by the player, not failed: the next showing in this run may fetch it.
    if (QCoreApplication* app = QCoreApplication::instance()) app->setProperty(FETCH_FLAG, false);
    QNetworkReply* reply = feed_reply_;
    feed_reply_ = nullptr;
    // The order matters: abort() emits finished at once, and while still connected it would run
    // on_feed_finished() on a request that was only stopped. feed_finished is emitted below
    // instead, so whoever waits for the end of the fetch still hears of it.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    Q_EMIT feed_finished();
  }
  // Must be read before drop_banner_requests() empties the map. apply_visibility() uses the flag
  // to render again, which requests the missing banners anew.
  if (!banners_being_fetched_.empty()) banners_stopped_ = true;
  drop_banner_requests();
}

void CommunityEvents::drop_banner_requests() {
  for (auto& [id, reply] : banner_replies_) {
    if (!reply) continue;
    // Disconnected before the abort, because the finished signal that abort() emits would call
    // on_banner_finished(), and that erases from the map this loop is walking.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  banner_replies_.clear();
  banners_being_fetched_.clear();
}

int CommunityEvents::requests_in_flight() const {
  int count = feed_reply_ ? 1 : 0;
  for (const auto& [id, reply] : banner_replies_)
    if (reply) ++count;
  return count;
}

void CommunityEvents::on_feed_finished(QNetworkReply* reply) {
  reply->deleteLater();
  if (feed_reply_ == reply) feed_reply_ = nullptr;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Redirects are not followed, so a 3xx answer can arrive without a network error; the status
  // test is what turns it away. When no response came at all, the status reads as 0.
  if (reply->error() == QNetworkReply::NoError && status == 200) {
    const QByteArray body = reply->readAll();
    if (body.size() <= MAX_FEED_BYTES) {
      const engine::JsonResult parsed =
          engine::parse_json(std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                             static_cast<std::size_t>(MAX_FEED_BYTES));
      // An empty array is a valid feed: it clears the rows and hides the label. Text that does not
      // parse, or another JSON type, leaves both the cache and the rows as they were.
      if (parsed && parsed->is_array()) {
        // Assigned before save_cache(), which decides from cached_feed_ which banners to keep.
        cached_feed_ = parsed->as_array();
        save_cache();
        render(cached_feed_);
      } else {
        engine::log_warning(LOG, "the feed is not a JSON array; keeping the cached one");
      }
    }
  } else {
    engine::log_info(LOG, "no feed this run: " + reply->errorString().toStdString());
  }
  Q_EMIT feed_finished();
}

void CommunityEvents::render(const engine::Array& feed) {
  // Raised before anything else, so a banner answer that belongs to the rows about to go no longer
  // matches in on_banner_finished().
  ++generation_;
  for (auto& [id, row] : rows_) {
    // The button's parent is the box that also holds the label, so deleting the box removes the
    // whole row. The deletion is deferred to the event loop, and the old boxes still count as
    // items of the column until then.
    if (row.button) row.button->parentWidget()->deleteLater();
  }
  rows_.clear();
  drop_banner_requests();
  top_label_->setVisible(!feed.empty());

  for (const engine::Variant& element : feed) {
    if (!element.is_dictionary()) continue;
    const engine::Dictionary& item = element.as_dictionary();
    const engine::Variant* id = field(item, "id");
    if (!id) continue;
    const std::string id_text = value_text(*id);
    // Ids are meant to be unique; a repeat would leave a row nobody owns.
    if (rows_.count(id_text)) continue;
    make_row(item, id_text);
    if (!field(item, "image")) continue;
    const std::string image = text_of(item, "image");
    if (!cached_banners_.has(engine::Variant(banner_key(id_text, image))) &&
        !banners_being_fetched_.count(id_text))
      fetch_banner(id_text, image);
  }
  Q_EMIT rendered();
}

// Builds one row and enters it in rows_, where hover events and arriving banners find it by id. A
// banner already in the cache is shown at once; otherwise the caption stands in until
// on_banner_finished() sets the icon.
void CommunityEvents::make_row(const engine::Dictionary& item, const std::string& id_text) {
  auto* box = new QWidget(this);
  box->setObjectName("CommunityEventRow");
  box->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);

  Row row;
  row.button = new QToolButton(box);
  row.button->setObjectName("CommunityEventBanner");
  row.button->setProperty(ROW_ID, QString::fromStdString(id_text));
  row.button->setMinimumSize(BANNER_WIDTH, BANNER_HEIGHT);
  row.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row.button->setCursor(Qt::PointingHandCursor);
  row.button->setAutoRaise(true);
  row.button->setStyleSheet(
      "QToolButton { border: 1px solid #4a4a4a; background: #202020; color: #dcdcdc; padding: 0px; }");
  if (const engine::Variant* image = field(item, "image")) {
    const std::string key = banner_key(id_text, value_text(*image));
    if (const engine::Variant* bytes = cached_banners_.find(engine::Variant(key));
        bytes && bytes->is_bytes()) {
      QImage decoded;
      const engine::Bytes& data = bytes->as_bytes();
      if (decoded.loadFromData(data.data(), static_cast<int>(data.size()), "PNG")) {
        row.button->setIcon(QPixmap::fromImage(decoded));
        row.button->setIconSize(QSize(BANNER_WIDTH, BANNER_HEIGHT));
      }
    }
  }
  row.button->setText(banner_caption(item, *row.button));
  row.button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  if (field(item, "url")) {
    const QUrl link(QString::fromStdString(text_of(item, "url")), QUrl::StrictMode);
    // Only web pages over HTTPS are handed to the browser.
    if (link.isValid() && link.scheme() == "https" && !link.host().isEmpty()) {
      connect(row.button, &QToolButton::clicked, this, [this, link] {
        if (open_url_) open_url_(link);
      });
    }
  }
  row.button->installEventFilter(this);
  rows->addWidget(row.button);

  row.rich = new QLabel(box);
  row.rich->setObjectName("CommunityEventText");
  row.rich->setTextFormat(Qt::RichText);
  row.rich->setWordWrap(true);
  row.rich->setMinimumWidth(BANNER_WIDTH);
  row.rich->setMinimumHeight(0);
  // A maximum height of 0 is the folded state. animate() moves this one property, and the column
  // lays the rows out again as it changes.
  row.rich->setMaximumHeight(0);
  // Both texts go in through a single arg() call, which replaces the two places in one pass. With
  // chained calls, a title containing "%2" would have the description put inside it.
  row.rich->setText(QString("<div align=\"center\"><span style=\"color:#dcdcdc\">%1</span><br>"
                            "<span style=\"color:#b1b1b1\">%2</span></div>")
                        .arg(plain_text(item, "title"), plain_text(item, "description")));
  rows->addWidget(row.rich);

  // Below the rows before it, above the stretch.
  column_->insertWidget(column_->count() - 1, box);
  rows_[id_text] = row;
}

bool CommunityEvents::banner_allowed(const QUrl& image) const {
  // Banners come from where the feed comes from: no other address is ever contacted.
  return image.isValid() && image.scheme() == "https" && image.userInfo().isEmpty() &&
         same_origin(image, feed_url());
}

// A relative image address has no scheme and is refused by banner_allowed(). A refused banner is
// not noted as in flight, and its row keeps the caption.
void CommunityEvents::fetch_banner(const std::string& id_text, const std::string& image) {
  const QUrl url(QString::fromStdString(image), QUrl::StrictMode);
  if (!banner_allowed(url)) return;
  QNetworkReply* reply = get(url, MAX_BANNER_BYTES);
  if (!reply) return;
  // The image address is noted along with the id, so that on_banner_finished() can tell this
  // request from one for another picture of the same row.
  banners_being_fetched_[id_text] = image;
  banner_replies_[id_text] = reply;
  const std::uint64_t generation = generation_;
  connect(reply, &QNetworkReply::finished, this, [this, reply, id_text, image, generation] {
    on_banner_finished(reply, id_text, image, generation);
  });
}

void CommunityEvents::on_banner_finished(QNetworkReply* reply, const std::string& id_text,
                                         const std::string& image, std::uint64_t generation) {
  reply->deleteLater();
  // Only the answer to the request this rendering awaits counts, under the key of that request.
  const auto noted = banners_being_fetched_.find(id_text);
  const bool awaited =
      generation == generation_ && noted != banners_being_fetched_.end() && noted->second == image;
  if (!awaited) return;
  // The notes are cleared before the result is looked at, so a failed banner no longer counts as
  // in flight. It is not retried by itself; the next render() asks again because the cache still
  // lacks it.
  banners_being_fetched_.erase(noted);
  banner_replies_.erase(id_text);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError || status != 200) return;
  const QByteArray body = reply->readAll();
  if (body.size() > MAX_BANNER_BYTES) return;
  // Stored before save_cache(), so the file written next already holds this banner.
  cached_banners_.set(engine::Variant(banner_key(id_text, image)),
                      engine::Variant(engine::Bytes(body.begin(), body.end())));
  save_cache();
  QImage decoded;
  const auto row = rows_.find(id_text);
  if (row != rows_.end() && decoded.loadFromData(body, "PNG")) {
    row->second.button->setIcon(QPixmap::fromImage(decoded));
    row->second.button->setIconSize(QSize(BANNER_WIDTH, BANNER_HEIGHT));
  }
  Q_EMIT banner_arrived(QString::fromStdString(id_text));
}

QToolButton* CommunityEvents::row_button(const std::string& id_text) const {
  const auto row = rows_.find(id_text);
  return row == rows_.end() ? nullptr : row->second.button;
}

QLabel* CommunityEvents::row_label(const std::string& id_text) const {
  const auto row = rows_.find(id_text);
  return row == rows_.end() ? nullptr : row->second.rich;
}

// Only watches: each event goes on to the base class, so buttons and roadmap still handle their
// own. Rows are told apart by the id property that make_row() puts on the button.
bool CommunityEvents::eventFilter(QObject* watched, QEvent* event) {
  if (watched == roadmap_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    apply_visibility();
  } else if (auto* button = qobject_cast<QToolButton*>(watched);
             button && button->property(ROW_ID).isValid()) {
    const std::string id = button->property(ROW_ID).toString().toStdString();
    if (event->type() == QEvent::Enter) unfold(id);
    if (event->type() == QEvent::Leave) fold(id);
  }
  return QWidget::eventFilter(watched, event);
}

void CommunityEvents::unfold(const std::string& id_text) {
  const auto row = rows_.find(id_text);
  if (row == rows_.end()) return;
  Row& r = row->second;
  // A negative target means not yet measured. Measuring waits for the first hover, because the
  // wrapped height depends on the width, which the layout settles only after the row is made. The
  // result is kept for as long as the row lives; a new render() starts with new rows.
  if (r.target_h < 0) {
    const int width = std::max(r.rich->width(), BANNER_WIDTH);
    r.target_h = r.rich->heightForWidth(width);
    // The size hint stands in when the label gives no height for the width.
    if (r.target_h < 0) r.target_h = r.rich->sizeHint().height();
  }
  animate(r, r.target_h);
}

void CommunityEvents::fold(const std::string& id_text) {
  const auto row = rows_.find(id_text);
  if (row != rows_.end()) animate(row->second, 0);
}

void CommunityEvents::animate(Row& row, int target) {
  // One animation per label: a new one starts from wherever the last one left the height.
  if (auto* running = row.rich->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly)) {
    running->stop();
    // The animation was started with DeleteWhenStopped, so stop() merely schedules its deletion.
    // Deleting it here keeps findChild() from returning the stopped one on the next hover.
    delete running;
  }
  auto* animation = new QPropertyAnimation(row.rich, "maximumHeight", row.rich);
  animation->setDuration(HOVER_TIME_MS);
  animation->setEasingCurve(QEasingCurve::InOutCubic);
  // A label with a target of 60 that the pointer leaves at height 30 folds from 30 to 0, without
  // first jumping to its full height.
  animation->setStartValue(row.rich->maximumHeight());
  animation->setEndValue(target);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CommunityEvents::load_cache() {
  // Emptied first, so a missing, oversized or unreadable file leaves an empty cache and not a mix
  // with older data. A missing file is normal on a first start and is not logged.
  cached_feed_ = engine::Array();
  cached_banners_ = engine::Dictionary();
  const std::optional<std::string> bytes = engine::read_file(cache_path(), MAX_CACHE_BYTES);
  if (!bytes) return;
  engine::DecodeLimits limits;
  limits.max_bytes = MAX_CACHE_BYTES;
  const engine::DecodeResult value = engine::decode_msgpack(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
      limits);
  if (!value || !value->is_dictionary()) {
    if (!value) engine::log_warning(LOG, "ignoring the cache file: " + value.error());
    return;
  }
  const engine::Dictionary& cache = value->as_dictionary();
  // Feed and banners are checked separately, so one of the wrong type does not cost the other.
  // Banner entries that are not text mapped to bytes are skipped.
  if (const engine::Variant* feed = cache.find(engine::Variant("feed")); feed && feed->is_array())
    cached_feed_ = feed->as_array();
  if (const engine::Variant* banners = cache.find(engine::Variant("banners"));
      banners && banners->is_dictionary()) {
    for (const auto& [key, data] : banners->as_dictionary())
      if (key.is_string() && data.is_bytes()) cached_banners_.set(key, data);
  }
}

// Writes the feed with the banners it still uses. The others are dropped from memory as well, so
// the cache does not grow as the feed changes: when item 7 moves from picture a to picture b, the
// key for "7|a" is no longer wanted and its bytes go.
void CommunityEvents::save_cache() {
  std::set<std::string> wanted;
  for (const engine::Variant& element : cached_feed_) {
    if (!element.is_dictionary()) continue;
    const engine::Dictionary& item = element.as_dictionary();
    const engine::Variant* id = field(item, "id");
    const engine::Variant* image = field(item, "image");
    if (id && image) wanted.insert(banner_key(value_text(*id), value_text(*image)));
  }
  engine::Dictionary kept;
  for (const auto& [key, data] : cached_banners_)
    if (key.is_string() && wanted.count(key.as_string())) kept.set(key, data);
  cached_banners_ = kept;

  engine::Dictionary cache;
  cache.set(engine::Variant("feed"), engine::Variant(cached_feed_));
  cache.set(engine::Variant("banners"), engine::Variant(cached_banners_));
  const engine::Bytes encoded = engine::encode_msgpack(engine::Variant(cache));
  // A cache the next start could not read back is not written.
  if (encoded.size() > MAX_CACHE_BYTES) return;
  const engine::FileResult written = engine::write_file_atomic(
      cache_path(), std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
  if (!written) engine::log_warning(LOG, "cannot write the cache: " + written.error());
}

void CommunityEvents::delete_legacy_cache() {
  namespace fs = std::filesystem;
  const fs::path folder = global_.data_dir() / LEGACY_CACHE_DIR;
  std::error_code ec;
  // symlink_status() does not follow links, so a link in the folder's place is left alone along
  // with what it points to. A folder that does not exist ends here too.
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // Names starting with a dot are kept. The folder then is not empty, so the final remove fails
    // and it stays; that error is ignored on purpose.
    if (name.empty() || name[0] == '.') continue;
    std::error_code remove_ec;
    fs::remove(entry.path(), remove_ec);  // files and empty folders; anything else stays
  }
  fs::remove(folder, ec);
}

}  // namespace app
