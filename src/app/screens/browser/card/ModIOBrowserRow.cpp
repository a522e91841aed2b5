/*
 * Shows one browser item as an upright card or a compact row and sends presses, hovers and picture
 * requests as signals carrying the mod id. setup() takes the JSON record, the setters take the
 * marks that change later, and the meta line, button look and grid are rebuilt from that stored
 * state. The picture is painted by ModIOCardThumb from a scaled copy; these copies share one byte
 * budget across the thumbnails, and the least recently drawn go first. The meta line is a
 * ModIOMetaLabel, which breaks at the separators between fields. Mouse and touch share one press
 * state, and a press opens the item if it ends near its start with no scroll under way.
 */
#include "app/screens/browser/card/ModIOBrowserRow.h"

#include <QDateTime>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimeZone>
#include <QTimer>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/core/UIManager.h"
#include "repository/JsonNumbers.h"

namespace app {

namespace {

// Also the mark at which ModIOMetaLabel::lines_for breaks the line, so the literal "  |  " texts
// in the two meta builders must stay identical to it.
constexpr const char* kSeparator = "  |  ";

using repository::count_of;
using repository::id_text;

// 0 stands for no readable file id.
std::int64_t file_id(const QJsonValue& value) { return repository::whole_id(value).value_or(0); }

// Nearest whole percent, halves up, without floating-point ties.
QString percent(std::int64_t part, std::int64_t total) {
  // The total must be above 0, which both callers check. 2 of 3 gives (400 + 3) / 6 = 67, and 1 of
  // 8, exactly 12.5, gives (200 + 8) / 16 = 13.
  return QString::number((200 * part + total) / (2 * total)) + "% positive";
}

// No UIManager counts as no drag.
bool scroll_dragging() {
  const UIManager* ui = UIManager::instance();
  return ui && ui->is_scroll_dragging();
}

// SourceIn keeps the icon's transparency and replaces its colour. The icon is asked for at twice
// the density to stay sharp on scaled windows. The filled rectangle is measured in pixels, so it
// covers at least the whole icon, and the painter clips the rest.
QIcon tinted_icon(const QString& name, const QColor& tint) {
  QPixmap pixmap = ModIOImage::icon(name).pixmap(QSize(ModIOImage::ICON_SIZE, ModIOImage::ICON_SIZE), 2.0);
  QPainter p(&pixmap);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(QRect(QPoint(0, 0), pixmap.size()), tint);
  // The painter has to let go of the pixmap before the icon copies it.
  p.end();
  return QIcon(pixmap);
}

// Caps the height, so further wrapped lines are cut off without dots. A line spacing of 15 gives
// 17 for one line and 32 for two. The cap is taken from the current font and does not follow a
// later change.
void limit_lines(QLabel* label, int lines) {
  label->setMaximumHeight(lines * label->fontMetrics().lineSpacing() + 2);
}

}  // namespace

namespace {

// The thumbnails holding a scaled picture, least recently drawn first, and their bytes. Never
// destroyed, so a thumbnail outliving static destruction still finds it.
QList<ModIOCardThumb*>& scaled_order() {
  static auto* order = new QList<ModIOCardThumb*>;
  return *order;
}
// The sum of sizeInBytes() over the thumbnails in scaled_order(). The list and the sum change
// together: paintEvent adds, drop_scaled subtracts.
qsizetype scaled_bytes = 0;

}  // namespace

ModIOCardThumb::ModIOCardThumb(QWidget* parent) : QWidget(parent) {
  setObjectName("Thumbnail");
  // Moves arrive without a button held, which the hover text needs.
  setMouseTracking(true);
  animation_ = new QTimer(this);
  // Fires once per frame, since frames have delays of their own; next_frame starts it again.
  animation_->setSingleShot(true);
  connect(animation_, &QTimer::timeout, this, &ModIOCardThumb::next_frame);
}

// Leaves the shared list, which would otherwise keep a dangling pointer for a later eviction to
// call.
ModIOCardThumb::~ModIOCardThumb() { drop_scaled(); }

void ModIOCardThumb::drop_scaled() {
  // Without a scaled picture this thumbnail is neither in the list nor in the sum, so there is
  // nothing to undo.
  if (scaled_.isNull()) return;
  // Subtracted before the image is cleared, because a null image reports 0 bytes.
  scaled_bytes -= scaled_.sizeInBytes();
  scaled_order().removeOne(this);
  scaled_ = QImage();
  scaled_frame_ = -1;
}

void ModIOCardThumb::set_texture(const ModIOTexture& texture) {
  // The copy is recognised by size and frame number alone, so an old picture at frame 0 would pass
  // for the new one if it were kept.
  drop_scaled();
  texture_ = texture;
  frame_ = 0;
  animation_->stop();
  // Delays are in seconds and the timer takes milliseconds: 0.1 becomes 100. A missing delay reads
  // as 0.
  if (texture_.is_animated()) animation_->start(static_cast<int>(texture_.delays.value(0) * 1000));
  update();
}

void ModIOCardThumb::next_frame() {
  if (!texture_.is_animated()) return;
  // Three looping frames run 0, 1, 2, 0. Without looping, the timer is simply not started again
  // after the last one.
  if (frame_ + 1 >= texture_.frames.size()) {
    if (!texture_.loops) return;  // holds its last frame
    frame_ = 0;
  } else {
    ++frame_;
  }
  animation_->start(static_cast<int>(texture_.delays.value(frame_) * 1000));
  update();
}

int ModIOCardThumb::heightForWidth(int width) const {
  // At an aspect of 2/3, a width of 300 gives 200. A width of 120 gives 80, which a minimum height
  // of 86 raises to 86.
  return std::max(minimumHeight(), static_cast<int>(std::lround(width * aspect_)));
}

QSize ModIOCardThumb::sizeHint() const { return minimumSize(); }

void ModIOCardThumb::draw_picture(QPainter& p) const {
  p.fillRect(rect(), QColor("#1b1f29"));
  if (texture_.is_null()) return;
  // The index is held within the list, so a frame number past the end draws the last frame.
  const QImage& image = texture_.frames.at(std::min<qsizetype>(frame_, texture_.frames.size() - 1));
  QSizeF size = image.size();
  // A 320x180 picture in a 128x86 area becomes about 153x86 with cover, and the clip cuts some 12
  // pixels off either side. Without cover it becomes 128x72, leaving 7 pixels of background above
  // and below.
  size.scale(QSizeF(this->size()), cover_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
  const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
  p.setClipRect(rect());
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image);
}

void ModIOCardThumb::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Widget to window pixels, through the canvas's scaling wherever the painter holds it.
  const QTransform to_window = p.deviceTransform();
  // Scaling the picture at every paint was most of a scroll frame: it is scaled once, at the
  // window's pixels (the game's canvas is only ever scaled and moved), and copied from then on.
  if (texture_.is_null() || to_window.type() > QTransform::TxScale || to_window.m11() <= 0.0 ||
      to_window.m22() <= 0.0) {
    // Rotated, sheared or mirrored painting goes straight to the painter and leaves the scaled
    // copy and its place in the list alone.
    draw_picture(p);
    return;
  }
  const QRectF area = to_window.mapRect(QRectF(rect()));
  // At a scale of 1.25, a 128x86 widget covers 160x107.5 and gets a 160x108 copy.
  const QSize pixels(static_cast<int>(std::lround(area.width())), static_cast<int>(std::lround(area.height())));
  if (pixels.isEmpty()) return;
  // The position is not part of the test, so scrolling reuses the copy; a new scale that changes
  // the pixel size, or a new frame, redraws it.
  if (scaled_.size() != pixels || scaled_frame_ != frame_) {
    drop_scaled();
    // Opaque: the picture always lies on the filled background.
    QImage picture(pixels, QImage::Format_RGB32);
    {
      QPainter scaler(&picture);
      // Scale without the offset: the copy starts at its own corner, and the place in the window
      // is added when it is drawn.
      scaler.setTransform(QTransform::fromScale(to_window.m11(), to_window.m22()));
      draw_picture(scaler);
    }
    scaled_ = std::move(picture);
    scaled_frame_ = frame_;
    scaled_bytes += scaled_.sizeInBytes();
  } else {
    // Removed here, as drop_scaled does in the other branch, so the append below does not enter
    // this thumbnail twice.
    scaled_order().removeOne(this);
  }
  // Last place marks it as the most recently drawn. The loop below evicts from the front and stops
  // at one entry, so the picture about to be drawn survives even if it exceeds the budget by
  // itself.
  scaled_order().append(this);
  while (scaled_bytes > SCALED_CACHE_BYTES && scaled_order().size() > 1) scaled_order().first()->drop_scaled();
  // One window pixel per pixel: the whole transform becomes a move to the area's corner.
  const QTransform to_corner = QTransform::fromTranslate(std::round(area.x()), std::round(area.y()));
  // Qt applies the left matrix first. to_window is the world transform followed by the painter's
  // remaining mapping, so to_window.inverted() * worldTransform() is the inverse of that mapping.
  // The painter then applies the mapping itself, the two cancel, and to_corner is left. The
  // inverse exists because both scales were checked to be above 0.
  p.setWorldTransform(to_corner * to_window.inverted() * p.worldTransform());
  p.drawImage(QPointF(0, 0), scaled_);
}

void ModIOCardThumb::enterEvent(QEnterEvent* event) {
  Q_EMIT entered(event->globalPosition().toPoint());
  QWidget::enterEvent(event);
}

void ModIOCardThumb::mouseMoveEvent(QMouseEvent* event) {
  Q_EMIT moved(event->globalPosition().toPoint());
  event->ignore();  // the card follows the press as well
}

void ModIOCardThumb::leaveEvent(QEvent* event) {
  Q_EMIT left();
  QWidget::leaveEvent(event);
}

ModIOBrowserRow::ModIOBrowserRow(QWidget* parent) : QWidget(parent) {
  setObjectName("ModIOBrowserRow");
  // A plain QWidget subclass paints its style sheet background only with this attribute.
  setAttribute(Qt::WA_StyledBackground);
  // Without it the touch branch of event() would get no touch events.
  setAttribute(Qt::WA_AcceptTouchEvents);
  setStyleSheet(
      "#ModIOBrowserRow { background-color: #262c3a; border-radius: 3px; }"
      "#ModIOBrowserRow QPushButton { background-color: #343c50; border: none; border-radius: 3px;"
      " padding: 3px 6px; }"
      "#ModIOBrowserRow QPushButton:hover { background-color: #46506a; }"
      "#ModIOBrowserRow QPushButton:disabled { background-color: #2a303f; }");
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(4, 4, 4, 4);
  grid_->setHorizontalSpacing(6);
  grid_->setVerticalSpacing(3);

  thumb_ = new ModIOCardThumb(this);
  // The lambdas read mod_id when they run, so a card filled again by setup() reports its current
  // id.
  connect(thumb_, &ModIOCardThumb::entered, this, [this](QPoint pos) {
    const QString text = tooltip_text();
    if (!text.isEmpty()) Q_EMIT description_hovered(mod_id, text, pos);
  });
  connect(thumb_, &ModIOCardThumb::moved, this, [this](QPoint pos) {
    // No hover text while the card is held or the list is being dragged.
    if (pressed_ || scroll_dragging()) return;
    const QString text = tooltip_text();
    if (!text.isEmpty()) Q_EMIT description_hovered(mod_id, text, pos);
  });
  connect(thumb_, &ModIOCardThumb::left, this, [this] { Q_EMIT description_left(mod_id); });

  info_ = new QWidget(this);
  info_->setObjectName("Info");
  auto* info_layout = new QVBoxLayout(info_);
  info_layout->setContentsMargins(0, 0, 0, 0);
  info_layout->setSpacing(1);
  name_ = new QLabel(info_);
  name_->setObjectName("Name");
  meta_ = new ModIOMetaLabel(info_);
  meta_->setObjectName("Meta");
  summary_ = new QLabel(info_);
  summary_->setObjectName("Summary");
  for (QLabel* label : {name_, static_cast<QLabel*>(meta_), summary_}) {
    // Names and summaries come from the service; as plain text, markup in them is shown literally
    // and not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    info_layout->addWidget(label);
  }
  name_->setStyleSheet("color: #f2f2f2; font-weight: bold;");
  meta_->setStyleSheet("color: #aab0bf;");
  summary_->setStyleSheet("color: #cccccc;");
  summary_->hide();

  buttons_ = new QWidget(this);
  buttons_->setObjectName("Buttons");
  icon_row_ = new QHBoxLayout(buttons_);
  icon_row_->setContentsMargins(0, 0, 0, 0);
  icon_row_->setSpacing(4);
  auto make_button = [this](const char* name, const char* icon) {
    auto* button = new QPushButton(buttons_);
    button->setObjectName(name);
    button->setIcon(ModIOImage::icon(icon));
    button->setIconSize(QSize(ModIOImage::ICON_SIZE, ModIOImage::ICON_SIZE));
    button->setAutoDefault(false);
    // A click leaves the keyboard focus where it was, for instance in a text field.
    button->setFocusPolicy(Qt::NoFocus);
    icon_row_->addWidget(button);
    return button;
  };
  subscribe_btn_ = make_button("SubscribeButton", "subscribe");
  page_btn_ = make_button("PageButton", "globe");
  collections_btn_ = make_button("CollectionsButton", "collect");
  page_btn_->setToolTip("Open this mod's page");
  collections_btn_->setToolTip("Add or remove this mod from your collections");
  connect(subscribe_btn_, &QPushButton::clicked, this, [this] { Q_EMIT subscribe_pressed(mod_id); });
  connect(page_btn_, &QPushButton::clicked, this, [this] { Q_EMIT page_pressed(mod_id); });
  connect(collections_btn_, &QPushButton::clicked, this, [this] { Q_EMIT collections_pressed(mod_id); });

  status_ = new QLabel(this);
  status_->setObjectName("Status");
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  status_->setStyleSheet("color: #e0c070;");
  status_->hide();

  name_->setText("Unknown");
  // Runs after the parts are built, because it places and sizes the thumbnail, texts, buttons and
  // status.
  apply_layout();
  rebuild_meta();
}

void ModIOBrowserRow::setup(const QJsonObject& mod, bool is_subscribed) {
  mod_data = mod;
  mod_id = id_text(mod.value("id"));
  const QString name = mod.value("name").toString();
  name_->setText(name.isEmpty() ? "Unknown" : name);
  summary_text = mod.value("summary").toString().trimmed();
  summary_->setText(summary_text);
  // Needs mod_data and summary_text from the lines above, as it cuts the summary off the start of
  // the description.
  compute_description();
  subscribed = is_subscribed;
  // The summary's visibility depends on its text, so the layout is applied again for a new record.
  apply_layout();
  rebuild_meta();
  const QJsonObject logo = mod.value("logo").toObject();
  QString url = logo.value("thumb_320x180").toString();
  if (url.isEmpty()) url = logo.value("original").toString();
  // Sent last, so a receiver that answers at once with set_thumbnail finds the card filled in.
  if (!url.isEmpty()) Q_EMIT thumbnail_requested(mod_id, url);
}

// Cuts from an opening angle bracket to the next closing one, across line breaks too. A bracket
// that is never closed stays in the text.
QString ModIOBrowserRow::strip_tags(const QString& text) {
  static const QRegularExpression tag("<[^>]*>");
  QString plain = text;
  return plain.remove(tag);
}

void ModIOBrowserRow::compute_description() {
  // The service's plain text is preferred; the marked-up description is stripped and used when
  // that is empty.
  QString text = mod_data.value("description_plaintext").toString().trimmed();
  if (text.isEmpty()) text = strip_tags(mod_data.value("description").toString()).trimmed();
  // The summary repeated at the start is cut only where its words end, with the stop that closed it:
  // "A place to fight. Made for..." keeps "Made for...", "A placement" stays whole.
  if (!summary_text.isEmpty() && text.startsWith(summary_text) &&
      (text.size() == summary_text.size() || !text.at(summary_text.size()).isLetterOrNumber() ||
       !summary_text.back().isLetterOrNumber())) {
    text = text.mid(summary_text.size());
    static const QRegularExpression stop(R"(^[\s.,;:!?\-\x{2013}\x{2014}]+)");
    text.remove(stop);
    text = text.trimmed();
  }
  // A body that merely repeats the summary is empty by now, and the summary then serves as the
  // description.
  description = text.isEmpty() ? summary_text : text;
}

void ModIOBrowserRow::set_compact(bool value) {
  compact = value;
  apply_layout();
}

void ModIOBrowserRow::set_square_thumb(bool value) {
  square_thumb = value;
  apply_layout();
}

void ModIOBrowserRow::apply_layout() {
  // The parts are taken out before they are placed again; otherwise a second call would give them
  // a second cell in the grid.
  for (QWidget* part : {static_cast<QWidget*>(thumb_), info_, buttons_, static_cast<QWidget*>(status_)})
    grid_->removeWidget(part);
  if (compact) {
    grid_->addWidget(thumb_, 0, 0, Qt::AlignCenter);
    grid_->addWidget(info_, 0, 1);
    grid_->addWidget(buttons_, 0, 2);
    grid_->addWidget(status_, 1, 0, 1, COMPACT_COLUMNS);
    // Both branches set the stretch of the three columns, because the grid keeps the values of the
    // previous layout.
    grid_->setColumnStretch(0, 0);
    grid_->setColumnStretch(1, 1);
    grid_->setColumnStretch(2, 0);
  } else {
    grid_->addWidget(thumb_, 0, 0);
    grid_->addWidget(info_, 1, 0);
    grid_->addWidget(buttons_, 2, 0);
    grid_->addWidget(status_, 3, 0);
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 0);
    grid_->setColumnStretch(2, 0);
  }
  // Room to spare goes below the parts, never between them.
  grid_->setRowStretch(4, 1);
  info_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  buttons_->setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
  icon_row_->setAlignment(compact ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter);
  limit_lines(name_, compact ? 1 : 2);
  limit_lines(summary_, compact ? 1 : 2);
  // An upright card has no room for the summary and leaves the longer text to the hover.
  summary_->setVisible(compact && !summary_text.isEmpty());

  // The oblong minimums follow the 2/3 aspect, rounded up: 64 wide gives 42.7, taken as 43, and
  // 128 wide gives 85.3, taken as 86.
  const QSize minimum = square_thumb ? (compact ? QSize(64, 64) : QSize(128, 128))
                                     : (compact ? QSize(64, 43) : QSize(128, 86));
  thumb_->setMinimumSize(minimum);
  thumb_->set_aspect(square_thumb ? 1.0 : 2.0 / 3.0);
  thumb_->set_cover(!square_thumb && !compact);
  // In card layout the picture fills the width and its height follows at its aspect.
  QSizePolicy thumb_policy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                           compact ? QSizePolicy::Fixed : QSizePolicy::Preferred);
  thumb_policy.setHeightForWidth(!compact);
  thumb_->setSizePolicy(thumb_policy);
  // setFixedWidth sets both minimum and maximum. On the way back to a card, setMinimumSize above
  // has restored the minimum and the else branch lifts the maximum.
  if (compact) thumb_->setFixedWidth(minimum.width());
  else thumb_->setMaximumWidth(QWIDGETSIZE_MAX);
  // A square Workshop card shrinks to its content; every other card fills its cell.
  const bool shrink = square_thumb && !compact;
  // With Maximum the height hint is the upper limit, so a tall cell does not stretch the card.
  setSizePolicy(shrink ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Maximum);
  setMinimumWidth(shrink ? 128 : 0);
  updateGeometry();
}

void ModIOBrowserRow::set_subscribed(bool value) {
  subscribed = value;
  rebuild_meta();
}

void ModIOBrowserRow::set_signed_in(bool value) {
  signed_in = value;
  rebuild_meta();
}

void ModIOBrowserRow::set_workshop(bool value) {
  workshop = value;
  rebuild_meta();
}

// Replaces the whole state; an empty object means nothing is installed or waiting. The repository
// keys are "pending" and "file_id", the Workshop ones "workshop_state" and "time_updated".
void ModIOBrowserRow::set_install_state(const QJsonObject& state) {
  installed = state;
  rebuild_meta();
}

void ModIOBrowserRow::set_busy(bool value) {
  busy = value;
  // The page and collections buttons stay usable while a change is under way.
  subscribe_btn_->setEnabled(!busy);
  rebuild_meta();
}

void ModIOBrowserRow::set_status(const QString& text) {
  status_->setText(text);
  // Hidden when empty, so the label takes no height in the grid.
  status_->setVisible(!text.isEmpty());
}

void ModIOBrowserRow::set_thumbnail(const ModIOTexture& texture) {
  // A null texture is ignored and the current picture stays.
  if (texture.is_null()) return;
  thumb_->set_texture(texture);
}

QString ModIOBrowserRow::profile_url() const { return mod_data.value("profile_url").toString(); }

std::int64_t ModIOBrowserRow::latest_file_id() const {
  const QJsonValue file = mod_data.value("modfile");
  return file.isObject() ? file_id(file.toObject().value("id")) : 0;
}

// 999 stays "999", 1500 gives "1.5k" and 1234567 gives "1.2M".
QString ModIOBrowserRow::format_count(std::int64_t value) {
  if (value >= 1000000) return QString::number(value / 1000000.0, 'f', 1) + "M";
  if (value >= 1000) return QString::number(value / 1000.0, 'f', 1) + "k";
  return QString::number(value);
}

// Steps of 1024: 1536 gives "1.5 KB" and 1572864 gives "1.5 MB".
QString ModIOBrowserRow::format_size(std::int64_t bytes) {
  if (bytes >= 1048576) return QString::number(bytes / 1048576.0, 'f', 1) + " MB";
  if (bytes >= 1024) return QString::number(bytes / 1024.0, 'f', 1) + " KB";
  return QString::number(bytes) + " B";
}

QString ModIOBrowserRow::repository_meta() const {
  const QJsonObject by = mod_data.value("submitted_by").toObject();
  QString author = by.value("display_name").toString();
  if (author.isEmpty()) author = by.value("username").toString();
  if (author.isEmpty()) author = "unknown";
  const QJsonObject stats = mod_data.value("stats").toObject();
  QString meta = "by " + author + kSeparator + format_count(count_of(stats.value("downloads_total"))) + " downloads";
  const std::int64_t total = count_of(stats.value("ratings_total"));
  if (total > 0) meta += kSeparator + percent(count_of(stats.value("ratings_positive")), total);
  QStringList tags;
  const QJsonArray list = mod_data.value("tags").toArray();
  // The first two entries are looked at, as objects with a name or as plain strings. One without a
  // name still uses up its place.
  for (qsizetype i = 0; i < std::min<qsizetype>(2, list.size()); ++i) {
    const QJsonValue tag = list.at(i);
    const QString name = tag.isObject() ? tag.toObject().value("name").toString() : tag.toString();
    if (!name.isEmpty()) tags << name;
  }
  if (!tags.isEmpty()) meta += kSeparator + tags.join(", ");
  if (!installed.isEmpty()) {
    // A waiting download takes precedence over the installed mark, as both can be set.
    if (installed.value("pending").toBool()) {
      meta += "  |  queued for next launch";
    } else {
      meta += "  |  installed";
      const std::int64_t newest = latest_file_id();
      // Compares for difference, not for a higher number, so a return to an earlier file also
      // counts as an update. An installed record with no readable file id counts as 0 and
      // therefore differs.
      if (newest > 0 && newest != file_id(installed.value("file_id"))) meta += " (update available)";
    }
  }
  return meta;
}

QString ModIOBrowserRow::workshop_meta() const {
  QString author = mod_data.value("workshop_author").toString();
  if (author.isEmpty()) author = "Steam user";
  QString meta = "by " + author;
  const std::int64_t size = count_of(mod_data.value("modfile").toObject().value("filesize"));
  if (size > 0) meta += kSeparator + format_size(size);
  const std::int64_t up = count_of(mod_data.value("workshop_votes_up"));
  const std::int64_t down = count_of(mod_data.value("workshop_votes_down"));
  // 3 up and 1 down give "75% positive"; without votes the field is left out, which also keeps
  // percent() from dividing by 0.
  if (up + down > 0) meta += kSeparator + percent(up, up + down);
  QStringList tags;
  const QJsonArray list = mod_data.value("tags").toArray();
  for (qsizetype i = 0; i < std::min<qsizetype>(2, list.size()); ++i) {
    const QJsonValue tag = list.at(i);
    const QString name = (tag.isString() ? tag.toString() : tag.toVariant().toString()).trimmed();
    if (!name.isEmpty()) tags << name;
  }
  if (!tags.isEmpty()) meta += kSeparator + tags.join(", ");
  const QString state = installed.value("workshop_state").toString();
  if (state == "pending") {
    meta += "  |  queued for next launch";
  } else if (state == "installed") {
    meta += "  |  installed";
    // Workshop updates are told by time, not by file id; equal times mean no update.
    if (count_of(mod_data.value("workshop_time_updated")) > count_of(installed.value("time_updated")))
      meta += " (update available)";
  }
  return meta;
}

// Derives the meta text, subscribe icon and tooltips from the stored flags, so a setter that
// changes one of them calls this afterwards.
void ModIOBrowserRow::rebuild_meta() {
  meta_->setText(workshop ? workshop_meta() : repository_meta());
  subscribe_btn_->setIcon(tinted_icon(subscribed ? "unsubscribe" : "subscribe",
                                      subscribed ? QColor::fromRgbF(1.0f, 0.45f, 0.45f)
                                                 : QColor::fromRgbF(0.85f, 0.85f, 0.85f)));
  if (workshop) {
    subscribe_btn_->setToolTip(subscribed ? "Unsubscribe and remove this workshop item on next launch"
                                          : "Subscribe and install this workshop item (installs on next launch)");
    collections_btn_->setToolTip("Add or remove this item from your collections");
    page_btn_->setToolTip("Open this item on Steam");
  } else if (!signed_in) {
    subscribe_btn_->setToolTip("Sign in to Trovix to subscribe");
  } else {
    subscribe_btn_->setToolTip(subscribed ? "Unsubscribe and delete the mod on next launch"
                                          : "Subscribe and download the mod (installs on next launch)");
  }
}

QString ModIOBrowserRow::tooltip_text() const {
  QStringList lines;
  // The label's text is used only when the record has no name key; a name that is present but
  // blank gives no line.
  const QString name = mod_data.contains("name") ? mod_data.value("name").toString().trimmed()
                                                 : name_->text().trimmed();
  if (!name.isEmpty()) lines << name;
  const QString meta = meta_->text().trimmed();
  if (!meta.isEmpty()) lines << meta;
  QStringList dated;
  // Shown as a UTC date, so the day does not depend on the player's time zone.
  const std::int64_t updated = count_of(mod_data.value("date_updated"));
  if (updated > 0)
    dated << "Updated " + QDateTime::fromSecsSinceEpoch(updated, QTimeZone::utc()).toString("yyyy-MM-dd");
  const std::int64_t size = count_of(mod_data.value("modfile").toObject().value("filesize"));
  if (size > 0) dated << format_size(size);
  if (!dated.isEmpty()) lines << dated.join(kSeparator);
  if (!description.isEmpty()) {
    const QString shown_summary = summary_->text().trimmed();
    if (compact && !shown_summary.isEmpty()) lines << shown_summary;
    if (description != shown_summary) {
      if (!lines.isEmpty()) lines << QString();
      lines << description;
    }
  }
  // Can be empty, in which case the callers send no signal.
  return lines.join('\n').trimmed();
}

void ModIOBrowserRow::cancel_press() {
  pressed_ = false;
  touch_index_ = -1;
}

void ModIOBrowserRow::release_at(QPointF pos) {
  // A straight-line distance; a release exactly at the limit still opens the item.
  const bool near = QLineF(press_pos_, pos).length() <= DRAG_CANCEL_DISTANCE;
  // Cleared before the signal goes out, so whatever open_pressed sets off finds the card at rest.
  pressed_ = false;
  if (near && !scroll_dragging()) Q_EMIT open_pressed(mod_id);
}

void ModIOBrowserRow::mousePressEvent(QMouseEvent* event) {
  // While touch_tracked() is true, the mouse handlers leave the press state to the touch branch of
  // event().
  if (touch_tracked()) return;
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    // Marks the press as the mouse's: a touch point that did not begin here no longer matches.
    touch_index_ = -1;
    // The card's own pixels, as for touches: the same travel at every window scale.
    press_pos_ = event->position();
    event->accept();
  } else if (event->button() == Qt::RightButton) {
    const QString text = tooltip_text();
    if (!text.isEmpty()) Q_EMIT description_clicked(mod_id, text, event->globalPosition().toPoint());
    event->accept();
  }
}

void ModIOBrowserRow::mouseMoveEvent(QMouseEvent* event) {
  if (touch_tracked()) return;
  // Once the pointer has gone too far the press is over; coming back to the start does not revive
  // it.
  if (pressed_ && QLineF(press_pos_, event->position()).length() > DRAG_CANCEL_DISTANCE) pressed_ = false;
}

void ModIOBrowserRow::mouseReleaseEvent(QMouseEvent* event) {
  if (touch_tracked()) return;
  if (event->button() == Qt::LeftButton && pressed_) release_at(event->position());
}

bool ModIOBrowserRow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      auto* touch = static_cast<QTouchEvent*>(event);
      for (const QEventPoint& point : touch->points()) {
        const QPointF pos = point.position();
        // A further finger takes over the press, and the earlier one is ignored from then on.
        if (point.state() == QEventPoint::Pressed) {
          pressed_ = true;
          touch_index_ = point.id();
          press_pos_ = pos;
        } else if (point.id() != touch_index_ || !pressed_) {
          continue;
        } else if (point.state() == QEventPoint::Updated) {
          if (QLineF(press_pos_, pos).length() > DRAG_CANCEL_DISTANCE) cancel_press();
        } else if (point.state() == QEventPoint::Released) {
          // Forgotten before release_at, which may send open_pressed.
          touch_index_ = -1;
          release_at(pos);
        }
      }
      // An accepted TouchBegin is what makes Qt send this widget the updates and the end of the
      // touch.
      event->accept();
      return true;
    }
    case QEvent::TouchCancel:
      // Ends the press without opening the item.
      cancel_press();
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

int ModIOMetaLabel::text_width(int width) const {
  const QMargins m = contentsMargins();
  // At least 1, so wrapping and shortening have a positive width even in a label narrower than its
  // margins.
  return std::max(1, width - m.left() - m.right() - 2 * margin());
}

QStringList ModIOMetaLabel::lines_for(int width) const {
  QStringList lines;
  if (text().isEmpty()) return lines;
  const QFontMetrics fm = fontMetrics();
  const int room = text_width(width);
  QString line;
  // Fills lines greedily with whole fields: if two of three fields fit side by side, the result is
  // one line of two and one line of one.
  for (const QString& field : text().split(kSeparator)) {
    if (line.isNull()) {
      line = field;
      continue;
    }
    const QString longer = line + kSeparator + field;
    if (fm.horizontalAdvance(longer) <= room) {
      line = longer;
    } else {
      lines << line;
      line = field;
    }
  }
  // The last line is still open when the loop ends.
  lines << line;
  for (QString& each : lines) {
    // Joined lines were measured to fit, so this shortens a single field that is too wide by
    // itself.
    if (fm.horizontalAdvance(each) > room) each = fm.elidedText(each, Qt::ElideRight, room);
  }
  return lines;
}

QStringList ModIOMetaLabel::laid_out_lines() const { return lines_for(width()); }

int ModIOMetaLabel::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  // Counts the same lines that paintEvent draws, so the reserved height fits them. Empty text
  // still reserves one line.
  const auto lines = static_cast<int>(std::max<qsizetype>(1, lines_for(width).size()));
  return lines * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
}

QSize ModIOMetaLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  // The width of the whole text on one line, so heightForWidth finds room for it unbroken.
  const int width = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin();
  return {width, heightForWidth(width)};
}

// Narrow enough that the meta line never widens its card; the lines break instead.
QSize ModIOMetaLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return {fontMetrics().averageCharWidth() * 4, fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin()};
}

void ModIOMetaLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const int step = fontMetrics().lineSpacing();
  QRect line_rect(area.left(), area.top(), area.width(), step);
  // Drawn here because QLabel would wrap between words and split a field.
  for (const QString& line : laid_out_lines()) {
    style()->drawItemText(&p, line_rect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), line,
                          foregroundRole());
    line_rect.translate(0, step);
  }
}

void ModIOBrowserRow::set_card_width(int pixels) {
  card_width_ = pixels;
  // The size hints depend on this width, so the parent layout must ask for them again.
  updateGeometry();
}

QSize ModIOBrowserRow::sizeHint() const {
  return {card_width_, QWidget::sizeHint().height()};
}

QSize ModIOBrowserRow::minimumSizeHint() const {
  // Lets a layout squeeze the card to three quarters of its width: 200 may shrink to 150.
  return {card_width_ * 3 / 4, QWidget::minimumSizeHint().height()};
}

}  // namespace app
