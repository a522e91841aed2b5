/*
 * Builds one fixed-width panel with two uses, chosen by the warning_ flag: a notice whose OK
 * button is locked by a countdown, and a plain list of issue rows. start() sets the flag and runs
 * the countdown; pressing OK clears it. While the flag is set, set_issues() changes the rows but
 * leaves the title and the lock alone; once it is clear, the same call shows the list by itself,
 * or hides the window when no rows remain. Clicks leave as signals that carry the row's key.
 */
#include "app/screens/mods/warning/ModWarningWindow.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int WINDOW_WIDTH = 300;
// An upper limit in pixels: a longer list scrolls inside this height instead of stretching the
// window.
constexpr int ROWS_HEIGHT = 120;

const char* const VERSION_TEXT =
    "Mods are turned off for this version of the game: it changes things that mods rely on, so some of "
    "yours may no longer work. Check that they are up to date, then turn mods back on in the options.";
const char* const CRASH_TEXT =
    "Mods were turned off because the last start of the game did not finish: a mod may have stopped it. "
    "Check your mods, then turn them back on in the options.";

QLabel* wrapped_label(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  // Row titles, authors and statuses come from the records, so any markup in them is shown as
  // typed instead of being rendered.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// A value that is not a string gives an empty QString, so callers need to test only for empty.
QString text_of(const engine::Dictionary& record, const char* key) {
  const engine::Variant value = record.get(key);
  return value.is_string() ? QString::fromStdString(value.as_string()) : QString();
}

// The health checker keys its issues by text; a number is taken as its digits.
QString key_text(const engine::Variant& key) {
  // The integer 7 and the text "7" give the same key. Any other type gives an empty key, which
  // set_issues() skips.
  if (key.is_string()) return QString::fromStdString(key.as_string());
  if (key.is_int()) return QString::number(key.as_int());
  return {};
}

}  // namespace

ModWarningWindow::ModWarningWindow(QWidget* parent) : Window(parent) {
  setObjectName("ModWarningWindow");
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(8, 6, 8, 8);
  box->setSpacing(4);

  title_ = new QLabel("WARNING!!!", this);
  title_->setObjectName("Title");
  title_->setAlignment(Qt::AlignCenter);
  box->addWidget(title_);

  warning_container_ = new QWidget(this);
  warning_container_->setObjectName("WarningContainer");
  auto* warning_box = new QVBoxLayout(warning_container_);
  warning_box->setContentsMargins(0, 0, 0, 0);
  label_ = wrapped_label("Label", VERSION_TEXT, warning_container_);
  crash_ = wrapped_label("Crash", CRASH_TEXT, warning_container_);
  crash_->hide();
  warning_box->addWidget(label_);
  warning_box->addWidget(crash_);
  box->addWidget(warning_container_);

  subscription_section_ = new QWidget(this);
  subscription_section_->setObjectName("SubscriptionSection");
  auto* section_box = new QVBoxLayout(subscription_section_);
  section_box->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(subscription_section_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMaximumHeight(ROWS_HEIGHT);
  subscription_rows_ = new QWidget(scroll);
  subscription_rows_->setObjectName("SubscriptionRows");
  rows_layout_ = new QVBoxLayout(subscription_rows_);
  rows_layout_->setContentsMargins(0, 0, 0, 0);
  rows_layout_->setSpacing(4);
  // This stretch must stay the last item, because make_row() inserts at count() - 1. With two rows
  // the count is 3, so the third row goes in at index 2, just before the stretch.
  rows_layout_->addStretch(1);
  scroll->setWidget(subscription_rows_);
  section_box->addWidget(scroll);
  auto* all_box = new QHBoxLayout();
  update_all_ = new QPushButton("Update all", subscription_section_);
  update_all_->setObjectName("UpdateAll");
  unsubscribe_all_ = new QPushButton("Unsubscribe all", subscription_section_);
  unsubscribe_all_->setObjectName("UnsubscribeAll");
  all_box->addWidget(update_all_);
  all_box->addWidget(unsubscribe_all_);
  section_box->addLayout(all_box);
  subscription_section_->hide();
  box->addWidget(subscription_section_);

  timer_label_ = new QLabel(this);
  timer_label_->setObjectName("TimerLabel");
  timer_label_->setAlignment(Qt::AlignCenter);
  box->addWidget(timer_label_);
  ok_button_ = new QPushButton("OK", this);
  ok_button_->setObjectName("OkButton");
  box->addWidget(ok_button_);

  // timer_ fires once and decides when OK unlocks; frames_ repeats and just redraws the number, so
  // its interval has no effect on the length of the lock.
  timer_ = new QTimer(this);
  timer_->setObjectName("Timer");
  timer_->setSingleShot(true);
  frames_ = new QTimer(this);
  frames_->setInterval(FRAME_MS);
  connect(timer_, &QTimer::timeout, this, &ModWarningWindow::on_timer_timeout);
  connect(frames_, &QTimer::timeout, this, &ModWarningWindow::frame);
  connect(ok_button_, &QPushButton::clicked, this, &ModWarningWindow::on_ok_pressed);
  // Requests for every row, in row order; the keys are taken first, as a handler may change the list.
  connect(update_all_, &QPushButton::clicked, this, [this] {
    for (const QString& key : keys()) Q_EMIT update_requested(key);
  });
  connect(unsubscribe_all_, &QPushButton::clicked, this, [this] {
    for (const QString& key : keys()) Q_EMIT unsubscribe_requested(key);
  });
  setFixedWidth(WINDOW_WIDTH);
  // An explicit hide keeps Qt from showing this child along with its parent; place() shows it when
  // there is something to read.
  hide();
}

void ModWarningWindow::start() {
  warning_ = true;
  title_->setText("WARNING!!!");
  ok_button_->setEnabled(false);
  timer_label_->show();
  warning_container_->show();
  // timer_ has to run before frame(), which would otherwise write 0 as the first number.
  timer_->start(timer_ms);
  frame();
  frames_->start();
  place();
}

// These flags take effect inside warning_container_, so neither text appears while that container
// is hidden.
void ModWarningWindow::show_crash_text(bool crash) {
  label_->setVisible(!crash);
  crash_->setVisible(crash);
}

int ModWarningWindow::seconds_left() const {
  if (!timer_->isActive()) return 0;
  // Dividing by 1000.0 keeps the fraction for the rounding: 4016 ms gives 4.016 and shows 5, and 0
  // is not shown until no time remains.
  return static_cast<int>(std::ceil(timer_->remainingTime() / 1000.0));
}

QStringList ModWarningWindow::keys() const {
  QStringList out;
  for (const auto& [key, row] : rows_) out.push_back(key);
  return out;
}

void ModWarningWindow::frame() { timer_label_->setText(QString::number(seconds_left())); }

void ModWarningWindow::on_timer_timeout() {
  frames_->stop();
  timer_label_->hide();
  ok_button_->setEnabled(true);
}

// Stopping timer_ early means on_timer_timeout() does not run, so the state of OK and of the
// number is left to the caller.
void ModWarningWindow::stop_countdown() {
  frames_->stop();
  timer_->stop();
}

void ModWarningWindow::on_ok_pressed() {
  // The keys are copied first and the signal goes out last, so a handler that calls set_issues()
  // finds the flag already cleared and cannot change the list being sent. The rows themselves stay
  // until the next set_issues().
  const QStringList listed = keys();
  warning_ = false;
  stop_countdown();
  hide();
  if (!listed.isEmpty()) Q_EMIT issues_dismissed(listed);
}

// Makes the widgets with empty texts, for fill_row() to set. The click handlers hold their own
// copy of the key, not an index, since rows move up when an earlier one is erased.
ModWarningWindow::Row ModWarningWindow::make_row(const QString& key) {
  Row row;
  row.container = new QFrame(subscription_rows_);
  row.container->setObjectName("SubscriptionRow");
  auto* box = new QVBoxLayout(row.container);
  box->setContentsMargins(4, 4, 4, 4);
  box->setSpacing(2);
  row.title = wrapped_label("RowTitle", {}, row.container);
  row.info = wrapped_label("RowInfo", {}, row.container);
  row.info->setStyleSheet("color: rgba(235, 231, 220, 150);");
  row.status = wrapped_label("RowStatus", {}, row.container);
  row.status->setStyleSheet("color: #e8b04f;");
  box->addWidget(row.title);
  box->addWidget(row.info);
  box->addWidget(row.status);
  auto* buttons = new QHBoxLayout();
  row.update = new QPushButton("Update", row.container);
  row.update->setObjectName("RowUpdate");
  row.unsubscribe = new QPushButton("Unsubscribe", row.container);
  row.unsubscribe->setObjectName("RowUnsubscribe");
  buttons->addWidget(row.update, 1);
  buttons->addWidget(row.unsubscribe, 1);
  box->addLayout(buttons);
  connect(row.update, &QPushButton::clicked, this, [this, key] { Q_EMIT update_requested(key); });
  connect(row.unsubscribe, &QPushButton::clicked, this, [this, key] { Q_EMIT unsubscribe_requested(key); });
  // Before the stretch that keeps the rows at the top.
  rows_layout_->insertWidget(rows_layout_->count() - 1, row.container);
  return row;
}

// Rewrites every text and button state, so a kept row shows nothing from its previous record.
void ModWarningWindow::fill_row(Row& row, const engine::Dictionary& issue) {
  const QString title = text_of(issue, "title");
  row.title->setText(title.isEmpty() ? QStringLiteral("Mod") : title);
  const QString author = text_of(issue, "author");
  row.info->setText(text_of(issue, "source_label") + (author.isEmpty() ? QString() : "  |  " + author));
  row.status->setText(text_of(issue, "status"));
  const bool busy = issue.get("busy", false).to_bool(false);
  const bool resolved = issue.get("resolved", false).to_bool(false);
  // A busy record locks both buttons; a resolved one that is not busy locks Update but can still
  // be unsubscribed.
  row.update->setEnabled(!busy && !resolved);
  row.unsubscribe->setEnabled(!busy);
}

void ModWarningWindow::set_issues(const engine::Dictionary& issues) {
  warning_container_->setVisible(warning_);
  // Holds pointers into `issues`, which must stay unchanged until the rows are filled. If two
  // entries give the same key, they share one row and the later one's values remain.
  std::vector<std::pair<QString, const engine::Dictionary*>> given;
  for (const auto& entry : issues) {
    const QString key = key_text(entry.first);
    if (key.isEmpty() || !entry.second.is_dictionary()) continue;
    given.emplace_back(key, &entry.second.as_dictionary());
  }
  const auto listed = [&given](const QString& key) {
    for (const auto& [k, record] : given)
      if (k == key) return true;
    return false;
  };
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (listed(it->first)) {
      ++it;
      continue;
    }
    // Deleting the container also deletes its labels and buttons and takes it out of the layout,
    // so the row's pointers must go with it in the erase below.
    delete it->second.container;
    it = rows_.erase(it);
  }
  // Kept rows hold their place and new keys go to the end: with A and B listed, records for C and
  // B leave B, C.
  for (const auto& entry : given) {
    const QString& key = entry.first;
    const auto& record = entry.second;
    auto it = std::find_if(rows_.begin(), rows_.end(), [&key](const auto& r) { return r.first == key; });
    if (it == rows_.end()) {
      rows_.emplace_back(key, make_row(key));
      // emplace_back may move the vector's storage, so the iterator is taken again.
      it = rows_.end() - 1;
    }
    fill_row(it->second, *record);
  }
  subscription_section_->setVisible(!rows_.empty());
  if (rows_.empty()) {
    if (!warning_) hide();
    return;
  }
  // Returning here keeps the countdown, the title and the locked OK as start() set them; the
  // window just resizes to fit its rows.
  if (warning_) {
    adjustSize();
    return;
  }
  ok_button_->setEnabled(true);
  timer_label_->hide();
  frames_->stop();
  title_->setText("Mod subscriptions");
  // start() shows the container but not these two labels; show_crash_text() is what makes one of
  // them visible again.
  label_->hide();
  crash_->hide();
  place();
}

void ModWarningWindow::place() {
  // The size must be settled before centring uses it. The top edge is held at 0 when the window is
  // taller than its parent: heights of 200 and 260 would give -30.
  adjustSize();
  if (QWidget* parent = parentWidget())
    move((parent->width() - width()) / 2, std::max(0, (parent->height() - height()) / 2));
  show();
  raise();
}

}  // namespace app
