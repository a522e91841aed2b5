/*
 * Lays out the controls, the scrolling grid and the paging bar, and keeps the grid's columns
 * fitted to the width. Changes to compact mode, card width, layout kind or size go through
 * `_apply_columns`, which picks the column count, re-places the entries if it changed and then
 * lets `size_columns` share out the visible width. The option setters refill the drop-downs with
 * their signals blocked, so listeners do not take a refill for a user's choice. Each position in
 * the filter drop-down pairs with the same position in `filter_values`.
 */
#include "app/screens/browser/ModIOTabView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

namespace {

// Returns the pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Plain text format keeps any markup in the text from being rendered.
QLabel* plain_label(const QString& text, const char* name, QWidget* parent) {
  auto* label = named(new QLabel(text, parent), name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

ModIOTabView::ModIOTabView(QWidget* parent) : QWidget(parent) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(3);

  search_row_ = named(new QWidget(this), "SearchRow");
  auto* search_layout = new QHBoxLayout(search_row_);
  search_layout->setContentsMargins(0, 0, 0, 0);
  search_layout->setSpacing(3);
  search_edit = named(new QLineEdit(search_row_), "SearchEdit");
  search_edit->setClearButtonEnabled(false);
  search_btn = named(new QPushButton("Search", search_row_), "SearchBtn");
  sort_option = named(new QComboBox(search_row_), "SortOption");
  // The filter sits in a row of its own inside the search row, so it can be hidden alone or
  // together with the whole search row.
  filter_row_ = named(new QWidget(search_row_), "FilterRow");
  auto* filter_layout = new QHBoxLayout(filter_row_);
  filter_layout->setContentsMargins(0, 0, 0, 0);
  filter_option = named(new QComboBox(filter_row_), "FilterOption");
  filter_layout->addWidget(filter_option);
  timespan_option = named(new QComboBox(search_row_), "TimespanOption");
  search_layout->addWidget(search_edit, 1);
  search_layout->addWidget(search_btn);
  search_layout->addWidget(sort_option);
  search_layout->addWidget(filter_row_);
  search_layout->addWidget(timespan_option);
  page->addWidget(search_row_);

  author_row_ = named(new QWidget(this), "AuthorRow");
  auto* author_layout = new QHBoxLayout(author_row_);
  author_layout->setContentsMargins(0, 0, 0, 0);
  author_layout->setSpacing(3);
  author_label_ = plain_label("Creator", "AuthorLabel", author_row_);
  author_option = named(new QComboBox(author_row_), "AuthorOption");
  subscribed_check = named(new QCheckBox("Subscribed", author_row_), "SubscribedCheck");
  compact_toggle = named(new QCheckBox("Compact", author_row_), "Compact");
  upload_btn = named(new QPushButton("Upload", author_row_), "UploadBtn");
  author_layout->addWidget(author_label_);
  author_layout->addWidget(author_option);
  author_layout->addWidget(subscribed_check);
  author_layout->addStretch(1);
  author_layout->addWidget(compact_toggle);
  author_layout->addWidget(upload_btn);
  page->addWidget(author_row_);

  status = plain_label("", "Status", this);
  status->setWordWrap(true);
  page->addWidget(status);

  scroll = named(new QScrollArea(this), "Scroll");
  // The list follows the viewport's width, which is why no horizontal scroll bar is needed.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  list = named(new QWidget(scroll), "List");
  // The grid keeps its entries' own heights; what is left of the area stays below them.
  auto* list_column = new QVBoxLayout(list);
  list_column->setContentsMargins(0, 0, 0, 0);
  grid_ = new QGridLayout();
  list_column->addLayout(grid_);
  list_column->addStretch(1);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(GRID_GAP);
  grid_->setVerticalSpacing(GRID_GAP);
  // The grid spans the whole width in equal columns, so a short row keeps its cards' width and
  // stands at the left.
  grid_->setAlignment(Qt::AlignTop);
  scroll->setWidget(list);
  page->addWidget(scroll, 1);
  // Both filters are needed: the scroll area's outer size decides the number of columns, the
  // viewport's size their width. They are installed after `grid_` exists because the handlers use
  // it.
  scroll->installEventFilter(this);
  scroll->viewport()->installEventFilter(this);
  size_columns();

  auto* paging = named(new QWidget(this), "Paging");
  auto* paging_layout = new QHBoxLayout(paging);
  paging_layout->setContentsMargins(0, 0, 0, 0);
  prev_btn = named(new QPushButton("Prev", paging), "Prev");
  page_label = plain_label("1/1", "PageLabel", paging);
  page_label->setAlignment(Qt::AlignCenter);
  next_btn = named(new QPushButton("Next", paging), "Next");
  paging_layout->addStretch(1);
  paging_layout->addWidget(prev_btn);
  paging_layout->addWidget(page_label);
  paging_layout->addWidget(next_btn);
  paging_layout->addStretch(1);
  page->addWidget(paging);

  // The boxes take a new width whenever their options are replaced by longer or shorter ones.
  for (QComboBox* box : {sort_option, filter_option, timespan_option, author_option})
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (QPushButton* b : {search_btn, upload_btn, prev_btn, next_btn}) {
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
  }
}

// Resets sort, filter, author and subscribed-only to their first choices, in both the controls and
// the fields. Search text, time span, offset and existing entries are left alone.
void ModIOTabView::setup(int index_, const QString& title_, const OptionTable& sort_table, bool grid_layout) {
  index = index_;
  title = title_;
  grid_view = grid_layout;
  search_edit->setPlaceholderText(QString("Search %1...").arg(title.toLower()));
  sort_options = sort_table;
  {
    const QSignalBlocker block(sort_option);
    sort_option->clear();
    for (const auto& [label, key] : sort_options) sort_option->addItem(label);
  }
  // Filling an empty drop-down selects its first item, so the first pair's key matches what is
  // shown. An empty table gives an empty key.
  sort = sort_options.isEmpty() ? QString() : sort_options.first().second;
  {
    const QSignalBlocker block(filter_option);
    filter_option->clear();
    filter_option->addItem("All");
  }
  // The empty value at position 0 stands for "All", meaning no filter.
  filter_values = QStringList{QString()};
  filter.clear();
  {
    const QSignalBlocker block(author_option);
    author_option->clear();
    author_option->addItems({"All creators", "My uploads", "Other creators"});
  }
  author.clear();
  subscribed_only = false;
  {
    const QSignalBlocker block(subscribed_check);
    subscribed_check->setChecked(false);
  }
  _apply_columns();
}

// Blocking the signal keeps the check box from reporting a change that came from code. Compact
// mode forces a single column and removes the vertical gap.
void ModIOTabView::set_compact(bool value) {
  compact = value;
  {
    const QSignalBlocker block(compact_toggle);
    compact_toggle->setChecked(value);
  }
  grid_->setVerticalSpacing(compact ? 0 : GRID_GAP);
  _apply_columns();
}

void ModIOTabView::set_page(int page, int pages) { page_label->setText(QString("%1/%2").arg(page).arg(pages)); }

void ModIOTabView::set_paging_enabled(bool prev_enabled, bool next_enabled) {
  prev_btn->setEnabled(prev_enabled);
  next_btn->setEnabled(next_enabled);
}

void ModIOTabView::set_card_width(int pixels) {
  card_width = pixels;
  _apply_columns();
}

void ModIOTabView::set_filter_options(const QStringList& labels, const QStringList& values,
                                      const QStringList& hovers) {
  // A copy is needed because `_restore_filter` empties `filter` before it looks the value up; a
  // reference to the field itself would be empty by then.
  const QString remembered = filter;
  {
    const QSignalBlocker block(filter_option);
    filter_option->clear();
    filter_option->addItem("All");
    for (qsizetype i = 0; i < labels.size(); ++i) {
      filter_option->addItem(labels[i]);
      // Tool tips render markup: the service's text is escaped so it shows as written.
      if (i < hovers.size() && !hovers[i].isEmpty())
        filter_option->setItemData(filter_option->count() - 1, Qt::convertFromPlainText(hovers[i]),
                                   Qt::ToolTipRole);
    }
  }
  filter_values = QStringList{QString()};
  // `value(i)` gives an empty string where `values` is shorter than `labels`, so the list keeps
  // one value per drop-down item after "All".
  for (qsizetype i = 0; i < labels.size(); ++i) filter_values << values.value(i);
  _restore_filter(remembered);
}

// Only the drop-down changes here; the `timespan` field keeps its value.
void ModIOTabView::set_timespan_options(const OptionTable& pairs) {
  const QSignalBlocker block(timespan_option);
  timespan_option->clear();
  for (const auto& [label, key] : pairs) timespan_option->addItem(label);
  if (timespan_option->count() > 0) timespan_option->setCurrentIndex(0);
}

void ModIOTabView::set_author_filters_visible(bool visible) {
  author_label_->setVisible(visible);
  author_option->setVisible(visible);
}

// The first label becomes current, and the cleared `author` goes with it.
void ModIOTabView::set_author_labels(const QStringList& labels) {
  {
    const QSignalBlocker block(author_option);
    author_option->clear();
    author_option->addItems(labels);
    if (author_option->count() > 0) author_option->setCurrentIndex(0);
  }
  author.clear();
}

void ModIOTabView::set_subscribed_visible(bool visible) { subscribed_check->setVisible(visible); }
void ModIOTabView::set_upload_visible(bool visible) { upload_btn->setVisible(visible); }
void ModIOTabView::set_sort_visible(bool visible) { sort_option->setVisible(visible); }

void ModIOTabView::set_search_visible(bool visible) {
  search_edit->setVisible(visible);
  search_btn->setVisible(visible);
}

void ModIOTabView::set_filter_visible(bool visible) { filter_row_->setVisible(visible); }
// Hides or shows search, sort, filter and time span together. A control hidden by its own setter
// stays hidden when the row returns.
void ModIOTabView::set_controls_visible(bool visible) { search_row_->setVisible(visible); }
void ModIOTabView::set_filter_label(const QString& text) { filter_option->setToolTip(text); }

// Unlike `set_filter_options`, this adds no "All" item, so `values` must line up with `labels`
// from position 0, and the first value becomes the filter at once. With no labels, `filter` keeps
// its old value.
void ModIOTabView::set_source_options(const QStringList& labels, const QStringList& values) {
  {
    const QSignalBlocker block(filter_option);
    filter_option->clear();
    filter_option->addItems(labels);
  }
  filter_values = values;
  if (!labels.isEmpty()) {
    const QSignalBlocker block(filter_option);
    filter_option->setCurrentIndex(0);
    filter = filter_values.value(0);
  }
}

void ModIOTabView::clear_rows() {
  for (const QPointer<QWidget>& entry : entries_) {
    // An entry destroyed elsewhere has turned its `QPointer` null and needs no clean-up.
    if (!entry) continue;
    grid_->removeWidget(entry);
    entry->hide();
    // Out of the grid at once; freed once control is back in the event loop, so a press that led
    // here finishes on a live widget.
    entry->setParent(nullptr);
    entry->deleteLater();
  }
  entries_.clear();
  // This map holds raw pointers, which do not turn null when a widget is freed, so it is emptied
  // together with the entries.
  rows.clear();
}

// A value that is no longer offered leaves the filter empty, which agrees with the "All" item a
// freshly refilled drop-down shows.
void ModIOTabView::_restore_filter(const QString& value) {
  filter.clear();
  if (value.isEmpty()) return;
  const qsizetype at = filter_values.indexOf(value);
  if (at < 0) return;
  const QSignalBlocker block(filter_option);
  filter_option->setCurrentIndex(static_cast<int>(at));
  filter = value;
}

// Must run after any change to `compact`, `grid_view` or `card_width`, since nothing else
// recomputes the column count.
void ModIOTabView::_apply_columns() {
  int wanted = 1;
  if (!compact && grid_view) {
    // The outer width is used because a vertical scroll bar does not alter it; measuring the
    // viewport could make the count flip as the bar comes and goes.
    int width = scroll->width();
    if (width <= 0) width = this->width();
    if (width <= 0) {
      wanted = GRID_COLUMNS;
    } else {
      // N cards need only N - 1 gaps, so one gap is added to the width before dividing. With width
      // 400, card 128 and gap 4, 404 / 132 gives 3 columns; those take 392 pixels. At least one
      // column remains however narrow the view is.
      wanted = std::clamp((width + GRID_GAP) / (card_width + GRID_GAP), 1, GRID_COLUMNS);
    }
  }
  if (wanted != columns_) {
    columns_ = wanted;
    place_entries();
  }
  size_columns();
}

// Every column takes an equal share of the visible width, whether or not a card stands in it.
void ModIOTabView::size_columns() {
  const int width = scroll->viewport()->width();
  // The gaps between columns come off first: a viewport of 400 with 3 columns gives (400 - 8) / 3
  // = 130 pixels each.
  const int each = width > 0 ? std::max(0, (width - (columns_ - 1) * GRID_GAP) / columns_) : 0;
  // Skips the layout work when nothing changed. The count is compared too, as the grid must be
  // updated even if the width comes out equal.
  if (each == column_width_ && columns_ == sized_columns_) return;
  column_width_ = each;
  sized_columns_ = columns_;
  // Goes past the columns in use, because a grid layout does not drop columns it once had; those
  // left over are set to zero so they take no width.
  for (int column = 0; column < std::max(grid_->columnCount(), GRID_COLUMNS); ++column) {
    grid_->setColumnStretch(column, column < columns_ ? 1 : 0);
    grid_->setColumnMinimumWidth(column, column < columns_ ? each : 0);
  }
}

// The list becomes the entry's parent, and so its owner. Cells fill row by row: with 4 columns the
// sixth entry has index 5 and lands in row 1, column 1, counted from 0.
void ModIOTabView::add_entry(QWidget* entry) {
  if (entry->parentWidget() != list) entry->setParent(list);
  entries_.append(entry);
  const int at = static_cast<int>(entries_.size()) - 1;
  grid_->addWidget(entry, at / columns_, at % columns_);
  entry->show();
}

// Takes every live entry out before putting any back, so old and new cells do not mix. Destroyed
// entries are skipped without using up a cell, which closes their gaps.
void ModIOTabView::place_entries() {
  for (const QPointer<QWidget>& entry : entries_) {
    if (entry) grid_->removeWidget(entry);
  }
  int at = 0;
  for (const QPointer<QWidget>& entry : entries_) {
    if (!entry) continue;
    grid_->addWidget(entry, at / columns_, at % columns_);
    ++at;
  }
}

void ModIOTabView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _apply_columns();
}

// Only observes the resizes and hands each event on to the base class, so the scroll area still
// handles them itself.
bool ModIOTabView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll && event->type() == QEvent::Resize) _apply_columns();
  // A scroll bar coming or going changes the visible width only.
  if (watched == scroll->viewport() && event->type() == QEvent::Resize) size_columns();
  return QWidget::eventFilter(watched, event);
}

}  // namespace app
