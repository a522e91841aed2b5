/*
 * Shows one mod or Workshop item as a page of texts, pictures, videos, comments and action
 * buttons. A record enters through open and newer data for it through show_mod; both store the
 * JSON and run _render, which rebuilds the page from it. The action buttons only emit signals
 * carrying the id, and results come back through setters. Pictures are not loaded here: rendering
 * collects addresses, missing_images names the uncached ones, and set_image stores an arrival and
 * fills the widgets showing it. The workshop flag selects fields and wording, so set it before
 * rendering a record.
 */
#include "app/screens/browser/detail/ModIODetail.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <span>

#include "app/screens/browser/images/ModIOImage.h"
#include "repository/JsonFields.h"
#include "repository/ModIO.h"

namespace app {

namespace {

constexpr const char* PART_SEPARATOR = "  |  ";
// The page shows its logo at most this wide.
constexpr int LOGO_WIDTH = 640;
// Floor for a picture's size, which also reserves its place on the page until the image arrives.
constexpr int PICTURE_MIN_WIDTH = 320;
constexpr int PICTURE_MIN_HEIGHT = 180;

using repository::count_of;
using repository::text_of;

// Labels that never read their text as markup and never open links.
QLabel* plain_label(const QString& name, QWidget* parent, bool wrap = true) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // Names, descriptions and comments come from other people, and a QLabel left on automatic
  // detection would render text that looks like HTML.
  label->setTextFormat(Qt::PlainText);
  label->setOpenExternalLinks(false);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  label->setWordWrap(wrap);
  return label;
}

QPushButton* make_button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // Inside a dialog, an auto-default button could be pressed by the Enter key.
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Full strength removes the effect instead of setting opacity 1.0, so an undimmed widget paints
// directly. The widget owns its effect and deletes the previous one when another, or null, is set.
void set_dimmed(QWidget* widget, double level) {
  if (level >= 1.0) {
    widget->setGraphicsEffect(nullptr);
    return;
  }
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(level);
  widget->setGraphicsEffect(effect);
}

// The ellipsis comes on top of the limit, so a shortened text is one character longer than
// `length`.
QString cut(const QString& text, int length) {
  if (text.size() <= length) return text;
  return text.left(length) + QString::fromUtf8("\u2026");
}

// A Workshop item's summary is its description on one line, cut short.
bool carries_summary(const QString& description, const QString& summary) {
  // Compares the summary without its trailing dots against the description with line breaks turned
  // into spaces. For example, the summary "A big map..." gives the stem "A big map", which a
  // description of "A big", a line break and "map with caves" starts with, so the result is true.
  // A summary of nothing but dots has no stem and counts as carried.
  QString stem = summary;
  if (stem.endsWith("...")) stem.chop(3);
  stem = stem.trimmed();
  if (stem.isEmpty()) return true;
  QString flat = description;
  flat.replace('\r', ' ').replace('\n', ' ');
  return flat.trimmed().startsWith(stem);
}

}  // namespace

DetailPicture::DetailPicture(QString url, QWidget* parent) : QWidget(parent), url_(std::move(url)) {
  setObjectName("Picture");
  setMinimumSize(PICTURE_MIN_WIDTH, PICTURE_MIN_HEIGHT);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Layouts ask for heightForWidth only when the size policy announces it; without this flag the
  // picture would not grow with the page's width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void DetailPicture::set_image(const QImage& image) {
  image_ = image;
  // The scaled copy is checked by size alone in paintEvent, so it must be dropped here, or a new
  // image of the same size would go on showing the old pixels. The geometry update is needed
  // because the preferred height follows from the image.
  scaled_ = QPixmap();
  updateGeometry();
  update();
}

int DetailPicture::heightForWidth(int width) const {
  if (image_.isNull() || image_.width() <= 0) return PICTURE_MIN_HEIGHT;
  // Never taller than the image itself at full width: small pictures are not blown up.
  const int shown = std::min(width, image_.width());
  // A 1280x720 image in a 640 wide column gets 640 * 720 / 1280 = 360. A 200x100 image keeps its
  // 200 width, which gives 100, and the minimum raises that to 180.
  return std::max(PICTURE_MIN_HEIGHT, static_cast<int>(std::lround(static_cast<double>(shown) * image_.height() /
                                                                    image_.width())));
}

void DetailPicture::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QSize fit = image_.size();
  // Only shrinks: an image that fits in both directions keeps its own size and is centred by the
  // drawPixmap offsets below.
  if (fit.width() > width() || fit.height() > height()) fit = fit.scaled(size(), Qt::KeepAspectRatio);
  // Smooth scaling is costly, so the result is kept and made again only when the wanted size
  // differs from the kept one.
  if (scaled_.size() != fit) scaled_ = QPixmap::fromImage(image_.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  QPainter painter(this);
  painter.drawPixmap((width() - fit.width()) / 2, (height() - fit.height()) / 2, scaled_);
}

ModIODetail::ModIODetail(repository::ModIO* modio, QWidget* parent) : QWidget(parent), modio_(modio) {
  setObjectName("ModDetail");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(2);
  auto* top = new QHBoxLayout();
  back_btn = make_button("Back", "Back", this);
  top->addWidget(back_btn);
  title = plain_label("Title", this, false);
  top->addWidget(title, 1);
  outer->addLayout(top);
  status = plain_label("Status", this);
  status->hide();
  outer->addWidget(status);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("DetailScroll");
  // The body follows the viewport's width, so the wrapping labels break their lines there and the
  // page scrolls only vertically.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  body->setObjectName("DetailBody");
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 4, 0);
  column->setSpacing(3);

  logo = plain_label("Logo", body, false);
  logo->setMinimumSize(160, 90);
  logo->setFrameShape(QFrame::Box);
  logo->hide();
  column->addWidget(logo, 0, Qt::AlignHCenter);
  name = plain_label("Name", body);
  column->addWidget(name);
  meta = plain_label("Meta", body);
  column->addWidget(meta);
  summary = plain_label("Summary", body);
  summary->hide();
  column->addWidget(summary);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(2);
  page_btn = make_button("Page", "Page", body);
  subscribe_btn = make_button("Subscribe", "Subscribe", body);
  collections_btn = make_button("Collections", "Collections", body);
  like_btn = make_button("Like", "Like", body);
  dislike_btn = make_button("Dislike", "Dislike", body);
  edit_btn = make_button("Edit", "Edit", body);
  delete_btn = make_button("Delete", "Delete", body);
  for (QPushButton* b :
       {page_btn, subscribe_btn, collections_btn, like_btn, dislike_btn, edit_btn, delete_btn})
    buttons->addWidget(b);
  buttons->addStretch(1);
  column->addLayout(buttons);

  tags = plain_label("Tags", body);
  tags->hide();
  column->addWidget(tags);
  description = plain_label("Description", body);
  column->addWidget(description);

  // Makes a hidden heading and a hidden list below it, and stores both in the members passed by
  // reference. The list gets its layout here, which the comment, picture and video code later
  // fills without checking that it exists.
  const auto box = [&](const char* title_name, const QString& text, const char* list_name, QLabel*& label,
                       QWidget*& list) {
    label = plain_label(title_name, body);
    label->setText(text);
    label->hide();
    column->addWidget(label);
    list = new QWidget(body);
    list->setObjectName(list_name);
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(2);
    list->hide();
    column->addWidget(list);
  };
  box("ImagesTitle", "Images", "Images", images_title, images);
  box("VideosTitle", "Videos", "Videos", videos_title, videos);
  box("CommentsTitle", "Comments", "Comments", comments_title, comments);
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  connect(back_btn, &QPushButton::clicked, this, [this] { Q_EMIT back_pressed(); });
  // The id is read at the moment of the click, so these connections are made once and serve
  // whichever record is open by then.
  connect(page_btn, &QPushButton::clicked, this, [this] { Q_EMIT page_pressed(mod_id); });
  connect(subscribe_btn, &QPushButton::clicked, this, [this] { Q_EMIT subscribe_pressed(mod_id); });
  connect(collections_btn, &QPushButton::clicked, this, [this] { Q_EMIT collections_pressed(mod_id); });
  // The rating goes out as 1 or -1 whatever the current vote is. The page does not change `vote`
  // itself; the new value has to come back through set_vote.
  connect(like_btn, &QPushButton::clicked, this, [this] { Q_EMIT rate_pressed(mod_id, 1); });
  connect(dislike_btn, &QPushButton::clicked, this, [this] { Q_EMIT rate_pressed(mod_id, -1); });
  connect(edit_btn, &QPushButton::clicked, this, [this] { Q_EMIT edit_pressed(mod_id); });
  connect(delete_btn, &QPushButton::clicked, this, [this] { Q_EMIT delete_pressed(mod_id); });
  // Must come last, since it touches the buttons created above; it also gives them their first
  // texts, icons and enabled states.
  set_workshop(false);
}

QList<QWidget*> ModIODetail::ui_elements() const {
  return {back_btn, page_btn, subscribe_btn, collections_btn, like_btn, dislike_btn, edit_btn, delete_btn};
}

// ---- Operations ----

void ModIODetail::open(const QJsonObject& record) {
  show();
  mod_data = record;
  mod_id = text_of(record.value("id"));
  // The vote and ownership belong to the item shown before and must not carry over. They are reset
  // ahead of _render, which refreshes the buttons from them.
  vote = 0;
  own_item = false;
  set_status({});
  set_comments_status("Loading comments...");
  _render();
}

void ModIODetail::show_mod(const QJsonObject& record) {
  // Data that arrives after the player has moved on to another item carries a different id and is
  // dropped. For the same item the vote, ownership and comments stay as they are.
  if (text_of(record.value("id")) != mod_id) return;
  mod_data = record;
  _render();
}

void ModIODetail::set_details(const QJsonObject& details) { show_mod(details); }

void ModIODetail::set_subscribed(bool value) {
  subscribed = value;
  _refresh_buttons();
}

void ModIODetail::set_signed_in(bool value) {
  signed_in = value;
  _refresh_buttons();
}

void ModIODetail::set_vote(int value) {
  vote = value;
  _refresh_buttons();
}

void ModIODetail::set_own_item(bool value) {
  own_item = value;
  _refresh_buttons();
}

void ModIODetail::set_workshop(bool flag) {
  workshop = flag;
  // The three buttons are visible for both kinds of record. Only tooltips and buttons are
  // refreshed here; the texts pick up a changed flag at the next render.
  for (QPushButton* b : {collections_btn, like_btn, dislike_btn}) b->setVisible(true);
  page_btn->setToolTip(workshop ? "Open this item on Steam" : "Open this mod's page on Trovix");
  _refresh_buttons();
}

void ModIODetail::set_install_state(const QJsonObject& state) {
  installed = state;
  _render_meta();
  _refresh_buttons();
}

void ModIODetail::set_status(const QString& text) {
  status->setText(text);
  status->setVisible(!text.isEmpty());
}

void ModIODetail::set_comments(const QJsonArray& list) {
  // Also removes the loading note that open put in the same box.
  _clear_children(comments);
  comments_title->show();
  comments->show();
  if (list.isEmpty()) {
    _add_note("No comments yet.");
    return;
  }
  for (const QJsonValue& entry : list) {
    // Entries that are not objects are skipped without a note.
    if (entry.isObject()) comments->layout()->addWidget(_comment_entry(entry.toObject()));
  }
}

void ModIODetail::set_comments_status(const QString& text) {
  // Notes and comments share one box, so a status replaces any comments listed. An empty text
  // leaves the heading with nothing below it.
  _clear_children(comments);
  comments_title->show();
  comments->show();
  if (!text.isEmpty()) _add_note(text);
}

// ---- Rendering ----

void ModIODetail::_render() {
  if (mod_data.isEmpty()) return;
  const QString record_name = text_of(mod_data.value("name"));
  title->setText(record_name.isEmpty() ? QString("Mod") : record_name);
  name->setText(record_name);
  // Texts only: a number or anything else in their place counts as missing.
  const QString summary_text = mod_data.value("summary").toString().trimmed();
  // Takes the first of these that has text: the plain description, the description with its tags
  // stripped (repository mods only), the summary. In the last case the text equals the summary, so
  // the summary label is hidden.
  QString text = mod_data.value("description_plaintext").toString().trimmed();
  if (text.isEmpty() && !workshop) text = _strip_html(mod_data.value("description").toString()).trimmed();
  if (text.isEmpty()) text = summary_text;
  // Only the label's text is shortened; the summary checks below work on the full description.
  description->setText(cut(text, MAX_DESCRIPTION_LENGTH));
  // Shown once: a description that is the summary, or a Workshop item's that its summary was cut
  // from, already carries it.
  summary->setText(summary_text);
  summary->setVisible(!summary_text.isEmpty() && text != summary_text &&
                      !(workshop && carries_summary(text, summary_text)));
  // These steps read mod_data and `workshop`, and the logo and picture steps also replace the
  // address lists that missing_images and set_image rely on.
  _render_meta();
  _render_tags();
  _render_logo();
  _render_images();
  _render_videos();
  _refresh_buttons();
}

void ModIODetail::_render_meta() { meta->setText(_meta_line()); }

// Both kinds of record share the one line: a Workshop item puts its size after the author and leaves
// out what it has none of; a repository mod always shows its counts and its rating state.
QString ModIODetail::_meta_line() const {
  // Builds the parts in display order and joins them at the end, so an omitted part leaves no
  // stray separator. A Workshop item of 2097152 bytes by Ann, with 1500 subscribers and 90 up and
  // 10 down votes, reads "by Ann  |  2.0 MB  |  1.5k subscribers  |  90% positive (100 votes)".
  struct Count {
    const char* key;
    const char* what;
  };
  static constexpr Count REPOSITORY_COUNTS[] = {{"downloads_total", " downloads"},
                                                {"subscribers_total", " subscribers"}};
  static constexpr Count WORKSHOP_COUNTS[] = {{"subscribers_total", " subscribers"},
                                              {"favorites", " favorites"},
                                              {"unique_visitors", " visitors"},
                                              {"comments_total", " comments"}};
  QStringList parts;
  QString author;
  if (workshop) {
    author = text_of(mod_data.value("workshop_author"));
  } else if (const QJsonValue by = mod_data.value("submitted_by"); by.isObject()) {
    author = text_of(by.toObject().value("display_name"));
    // The account name stands in when there is no display name.
    if (author.isEmpty()) author = text_of(by.toObject().value("username"));
  }
  parts << "by " + (!author.isEmpty() ? author : workshop ? QString("Steam user") : QString("unknown"));
  const QJsonValue file = mod_data.value("modfile");
  const std::int64_t size = file.isObject() ? count_of(file.toObject().value("filesize")) : 0;
  if (workshop && size > 0) parts << _fmt_size(size);
  const QJsonObject stats = mod_data.value("stats").toObject();
  // The two tables have different lengths and so different array types; the span conversions give
  // the conditional one common type to loop over.
  for (const Count& count :
       workshop ? std::span<const Count>(WORKSHOP_COUNTS) : std::span<const Count>(REPOSITORY_COUNTS)) {
    const std::int64_t n = count_of(stats.value(count.key));
    // A repository mod shows "0 downloads", while a Workshop item drops a count of zero.
    if (!workshop || n > 0) parts << _fmt_count(n) + count.what;
  }
  if (workshop) {
    // Negative counts are raised to zero so that they cannot push the percentage outside 0 to 100.
    const std::int64_t up = std::max<std::int64_t>(0, count_of(mod_data.value("workshop_votes_up")));
    const std::int64_t down = std::max<std::int64_t>(0, count_of(mod_data.value("workshop_votes_down")));
    // Without any votes there is no rating part, which also keeps the division below away from
    // zero. Two up and one down give 66.67, shown as 67%.
    if (up + down > 0)
      parts << QString("%1% positive (%2 votes)")
                   .arg(std::llround(static_cast<double>(up) / static_cast<double>(up + down) * 100.0))
                   .arg(up + down);
  } else if (const std::int64_t ratings = count_of(stats.value("ratings_total")); ratings > 0) {
    parts << QString("%1% positive (%2 ratings)")
                 .arg(count_of(stats.value("ratings_percentage_positive")))
                 .arg(ratings);
  } else {
    parts << "Not rated yet";
  }
  const std::int64_t updated = count_of(mod_data.value("date_updated"));
  if (updated > 0) parts << "updated " + _format_date(updated);
  if (!workshop && size > 0) parts << _fmt_size(size);
  if (workshop) {
    const QString state = text_of(installed.value("workshop_state"));
    if (state == "pending") parts << "queued for next launch";
    if (state == "installed") parts << "installed";
    // The update hint appears only next to "installed", when the item's update time is later than
    // the one recorded for the installed copy.
    if (state == "installed" &&
        count_of(mod_data.value("workshop_time_updated")) > count_of(installed.value("time_updated")))
      parts << "update available";
  } else if (!installed.isEmpty()) {
    parts << (installed.value("pending").toBool(false) ? "queued for next launch" : "installed");
  }
  return parts.join(PART_SEPARATOR);
}

void ModIODetail::_render_tags() {
  QStringList names;
  const QJsonValue list = mod_data.value("tags");
  if (list.isArray()) {
    // A tag may be an object, whose localized name is preferred over its plain one, or a bare
    // value. Tags without text are left out.
    for (const QJsonValue& entry : list.toArray()) {
      QString tag;
      if (entry.isObject()) {
        tag = text_of(entry.toObject().value("name_localized"));
        if (tag.isEmpty()) tag = text_of(entry.toObject().value("name"));
      } else {
        tag = text_of(entry);
      }
      if (!tag.isEmpty()) names << tag;
    }
  }
  tags->setText(names.isEmpty() ? QString() : "Tags: " + names.join(", "));
  tags->setVisible(!names.isEmpty());
}

void ModIODetail::_render_logo() {
  logo_url_.clear();
  const QJsonValue value = mod_data.value("logo");
  if (value.isObject()) {
    // The first size with an address wins, so the order of this list is the order of preference.
    for (const char* key : {"thumb_1280x720", "thumb_640x360", "thumb_320x180", "original"}) {
      logo_url_ = text_of(value.toObject().value(key));
      if (!logo_url_.isEmpty()) break;
    }
  }
  // Removes the previous item's logo at once. The label stays visible but blank until the new
  // image is in the cache.
  logo->clear();
  logo->setVisible(!logo_url_.isEmpty());
  _show_logo_image();
}

void ModIODetail::_show_logo_image() {
  const QImage image = _image_cache.value(logo_url_);
  if (image.isNull()) return;
  // Wide logos are reduced and narrow ones left alone: 1280x720 becomes 640x360, while a 400 wide
  // logo stays 400 wide.
  logo->setPixmap(QPixmap::fromImage(image.scaledToWidth(std::min(image.width(), LOGO_WIDTH), Qt::SmoothTransformation)));
}

// The logo comes first, then the pictures in page order, with an address used twice listed once.
// Loads already under way are not filtered out here.
QStringList ModIODetail::missing_images() const {
  QStringList wanted;
  if (!logo_url_.isEmpty()) wanted << logo_url_;
  wanted << image_urls_;
  wanted.removeDuplicates();
  wanted.removeIf([this](const QString& url) { return _image_cache.contains(url); });
  return wanted;
}

void ModIODetail::set_image(const QString& url, const ModIOTexture& texture) {
  if (url.isEmpty() || texture.is_null()) return;
  // Animations show their first frame.
  const QImage image = texture.image();
  // Replacing an image under the same address must first give back the old one's bytes, or the
  // running total would count both.
  if (const auto old = _image_cache.constFind(url); old != _image_cache.constEnd()) _image_bytes -= old->sizeInBytes();
  _image_cache.insert(url, image);
  _image_bytes += image.sizeInBytes();
  // Moves the address to the end, which keeps the list ordered from the oldest arrival to the
  // newest.
  _image_order.removeOne(url);
  _image_order.append(url);
  // Drops the oldest images until the total fits, but skips those the current page uses, so the
  // cache can stay above its limit while one page needs that much. With a limit of 10 and images
  // A, B and C of 4 each, the total of 12 falls to 8 by dropping A, or B if A is on the page. The
  // index advances only past kept entries, because a removal moves the next one into its place.
  for (qsizetype i = 0; i < _image_order.size() && _image_bytes > IMAGE_CACHE_BYTES;) {
    const QString kept = _image_order[i];
    if (kept == logo_url_ || image_urls_.contains(kept)) {
      ++i;
      continue;
    }
    _image_bytes -= _image_cache.value(kept).sizeInBytes();
    _image_cache.remove(kept);
    _image_order.removeAt(i);
  }
  image_loads.removeAll(url);
  if (url == logo_url_) _show_logo_image();
  // The same address may appear in several widgets, so the search does not stop at the first
  // match.
  for (DetailPicture* picture : pictures())
    if (picture->url() == url) picture->set_image(image);
}

QList<DetailPicture*> ModIODetail::pictures() const {
  return images->findChildren<DetailPicture*>(Qt::FindDirectChildrenOnly);
}

void ModIODetail::_render_images() {
  _clear_children(images);
  // Must be emptied with the widgets: these addresses decide what is requested and what the cache
  // may not evict.
  image_urls_.clear();
  QJsonArray list;
  const QJsonValue media = mod_data.value("media");
  if (media.isObject() && media.toObject().value("images").isArray())
    list = media.toObject().value("images").toArray();
  const QJsonValue previews = mod_data.value("additional_previews");
  if (previews.isArray()) {
    // Workshop-style previews are bare links. Wrapping each as an object with an "original" key
    // lets the loop below treat both sources alike.
    for (const QJsonValue& link : previews.toArray()) list.append(QJsonObject{{"original", link}});
  }
  for (const QJsonValue& entry : list) {
    if (!entry.isObject()) continue;
    QString address;
    for (const char* key : {"thumb_1280x720", "original", "thumb_320x180"}) {
      address = text_of(entry.toObject().value(key));
      if (!address.isEmpty()) break;
    }
    if (address.isEmpty()) continue;
    // Checked after entries without an address are skipped, so those do not use up places.
    if (image_urls_.size() >= MAX_PICTURES) break;
    image_urls_ << address;
    // Filled at once from the page's pictures, else when the browser's loader brings it.
    auto* picture = new DetailPicture(address, images);
    picture->set_image(_image_cache.value(address));
    images->layout()->addWidget(picture);
  }
  images_title->setVisible(!image_urls_.isEmpty());
  images->setVisible(!image_urls_.isEmpty());
}

void ModIODetail::_render_videos() {
  _clear_children(videos);
  int count = 0;
  const QJsonValue media = mod_data.value("media");
  const QJsonValue links = media.isObject() ? media.toObject().value("youtube") : QJsonValue();
  if (links.isArray()) {
    for (const QJsonValue& entry : links.toArray()) {
      const QString link = text_of(entry);
      if (link.isEmpty()) continue;
      auto* button = make_button(link, "Video", videos);
      button->setToolTip("Open this video on YouTube");
      button->setStyleSheet("text-align: left;");
      // With the width ignored, a long link is clipped to the column instead of widening the page,
      // which has no horizontal scroll bar.
      button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      // The link is captured by value because the handler runs long after the loop variable is
      // gone.
      connect(button, &QPushButton::clicked, this, [this, link] { _on_video_pressed(link); });
      videos->layout()->addWidget(button);
      ++count;
    }
  }
  videos_title->setVisible(count > 0);
  videos->setVisible(count > 0);
}

void ModIODetail::_on_video_pressed(const QString& link) {
  // The client's opener accepts only the service's hosts and the video hosts; anything else stays closed.
  if (modio_) modio_->open_video_url(link);
}

void ModIODetail::_refresh_buttons() {
  if (workshop)
    _refresh_workshop_labels();
  else
    _refresh_action_labels();
}

void ModIODetail::_refresh_action_labels() {
  // The same two buttons are dimmed for Workshop items, so that effect has to be taken off when a
  // repository mod is shown.
  set_dimmed(like_btn, 1.0);
  set_dimmed(dislike_btn, 1.0);
  page_btn->setEnabled(!text_of(mod_data.value("profile_url")).isEmpty());
  // Being signed out does not disable the buttons, it only changes the subscribe tooltip; what
  // counts is that an item is open.
  for (QPushButton* b : {subscribe_btn, collections_btn, like_btn, dislike_btn})
    b->setEnabled(!mod_id.isEmpty());
  edit_btn->setVisible(own_item);
  delete_btn->setVisible(own_item);
  subscribe_btn->setIcon(ModIOImage::icon(subscribed ? "unsubscribe" : "subscribe"));
  subscribe_btn->setText(subscribed ? "Unsubscribe" : "Subscribe");
  subscribe_btn->setToolTip(subscribed   ? "Unsubscribe from this mod and delete the download on next launch"
                            : !signed_in ? "Sign in to Trovix to subscribe"
                                         : "Subscribe to this mod and download it (installs on next launch)");
  like_btn->setToolTip("Rate this mod up");
  dislike_btn->setToolTip("Rate this mod down");
}

void ModIODetail::_refresh_workshop_labels() {
  page_btn->setEnabled(!text_of(mod_data.value("profile_url")).isEmpty());
  for (QPushButton* b : {subscribe_btn, collections_btn, like_btn, dislike_btn})
    b->setEnabled(!mod_id.isEmpty());
  edit_btn->setVisible(own_item);
  delete_btn->setVisible(own_item);
  subscribe_btn->setIcon(ModIOImage::icon(subscribed ? "unsubscribe" : "subscribe"));
  subscribe_btn->setText(subscribed ? "Unsubscribe" : "Subscribe");
  subscribe_btn->setToolTip(subscribed ? "Unsubscribe and remove this item on next launch"
                                       : "Subscribe and install this item (installs on next launch)");
  // Full strength marks the vote given: 1 leaves Like bright and Dislike at 0.7, -1 the reverse,
  // and 0 dims both. Dimmed buttons still take clicks.
  set_dimmed(like_btn, vote == 1 ? 1.0 : 0.7);
  like_btn->setToolTip(vote == 1 ? "You liked this item" : "Like this item");
  set_dimmed(dislike_btn, vote == -1 ? 1.0 : 0.7);
  dislike_btn->setToolTip(vote == -1 ? "You disliked this item" : "Dislike this item");
}

// ---- Comments ----

void ModIODetail::_add_note(const QString& text) {
  // The note is a child of the comment box, so the next _clear_children call on that box removes
  // it like a comment.
  QLabel* note = plain_label("Note", comments);
  note->setText(text);
  set_dimmed(note, 0.75);
  comments->layout()->addWidget(note);
}

QLabel* ModIODetail::_comment_entry(const QJsonObject& comment) {
  QString author;
  const QJsonValue user = comment.value("user");
  if (user.isObject()) {
    author = text_of(user.toObject().value("display_name"));
    if (author.isEmpty()) author = text_of(user.toObject().value("username"));
  }
  QString header = author.isEmpty() ? QString("unknown") : author;
  const std::int64_t added = count_of(comment.value("date_added"));
  if (added > 0) header += PART_SEPARATOR + _format_date(added);
  // Tags are stripped before cutting, so markup does not use up the length and the cut cannot fall
  // inside a tag.
  const QString text = cut(_strip_html(text_of(comment.value("content"))).trimmed(), MAX_COMMENT_LENGTH);
  QLabel* entry = plain_label("Comment", comments);
  entry->setText(header + "\n" + text);
  return entry;
}

void ModIODetail::_clear_children(QWidget* box) {
  for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    box->layout()->removeWidget(child);
    child->hide();
    // deleteLater leaves the widget alive until the event loop runs, which allows clearing from a
    // child's own signal. Detaching it now keeps it out of findChildren, so pictures() does not
    // return widgets of the previous record. The box's layout is not a widget and stays for the
    // next fill.
    child->setParent(nullptr);
    child->deleteLater();
  }
}

// ---- Formats ----

QString ModIODetail::_format_date(std::int64_t unix_time) {
  // Uses UTC, so the date does not depend on the player's time zone; 86400 gives 1970-01-02.
  // Callers leave the date out when the time is zero or negative.
  const QDate date = QDateTime::fromSecsSinceEpoch(unix_time, Qt::UTC).date();
  return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString ModIODetail::_fmt_count(std::int64_t value) {
  // The largest unit is tested first: 2500000 gives "2.5M", 1500 gives "1.5k" and 999 stays "999".
  if (value >= 1000000) return QString::asprintf("%.1fM", static_cast<double>(value) / 1000000.0);
  if (value >= 1000) return QString::asprintf("%.1fk", static_cast<double>(value) / 1000.0);
  return QString::number(value);
}

QString ModIODetail::_fmt_size(std::int64_t bytes) {
  // Units are steps of 1024, so 1536 bytes read "1.5 KB" and 1048576 read "1.0 MB".
  if (bytes >= 1048576) return QString::asprintf("%.1f MB", static_cast<double>(bytes) / 1048576.0);
  if (bytes >= 1024) return QString::asprintf("%.1f KB", static_cast<double>(bytes) / 1024.0);
  return QString("%1 B").arg(bytes);
}

QString ModIODetail::_strip_html(const QString& text) {
  // Compiled once and shared by later calls. It matches from "<" to the next ">", across line
  // breaks too, so "<b>Hi</b>" becomes "Hi"; the text between tags is kept.
  static const QRegularExpression tag("<[^>]*>");
  if (!tag.isValid()) return text;
  // remove edits in place, so it works on a copy of the constant argument.
  return QString(text).remove(tag);
}

}  // namespace app
