#pragma once
// One view of the mod browser: its controls (search, sort, filter, time span, author, subscribed-only,
// compact, upload, paging), its status line and the grid of its entries, with the view's query state.
// It does no network or file work: the browser sets it up, reads and writes the query fields and
// listens to the controls' own signals.

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace app {

class ModIOBrowserRow;

// Pairs of drop-down label and key, in order.
using OptionTable = QList<QPair<QString, QString>>;

class ModIOTabView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int GRID_COLUMNS = 4;
  static constexpr int CARD_WIDTH = 128;
  static constexpr int GRID_GAP = 4;

  explicit ModIOTabView(QWidget* parent = nullptr);

  void setup(int index, const QString& title, const OptionTable& sort_table, bool grid_layout);
  void set_compact(bool value);
  void set_page(int page, int pages);
  void set_paging_enabled(bool prev_enabled, bool next_enabled);
  void set_card_width(int pixels);
  // `hovers`: one hover text per label (empty: none).
  void set_filter_options(const QStringList& labels, const QStringList& values, const QStringList& hovers = {});
  void set_timespan_options(const OptionTable& pairs);
  void set_author_filters_visible(bool visible);
  void set_author_labels(const QStringList& labels);
  void set_subscribed_visible(bool visible);
  void set_upload_visible(bool visible);
  void set_sort_visible(bool visible);
  void set_search_visible(bool visible);
  void set_filter_visible(bool visible);
  void set_controls_visible(bool visible);
  void set_filter_label(const QString& text);
  void set_source_options(const QStringList& labels, const QStringList& values);
  void clear_rows();
  void _restore_filter(const QString& value);
  void _apply_columns();

  // Puts an entry (card or row) at the end of the grid.
  void add_entry(QWidget* entry);
  int entry_count() const { return static_cast<int>(entries_.size()); }
  const QList<QPointer<QWidget>>& entries() const { return entries_; }
  int columns() const { return columns_; }

  // ---- The view's state ----
  int index = 0;
  QString title;
  OptionTable sort_options;
  QHash<QString, ModIOBrowserRow*> rows;
  std::int64_t offset = 0;
  std::int64_t result_total = -1;
  bool searching = false;
  bool loaded = false;
  std::int64_t generation = 0;
  QString search;
  QString sort;
  QString filter;
  QString author;
  bool subscribed_only = false;
  QString timespan = "all_time";
  bool timespan_set = false;
  QStringList filter_values{QString()};
  bool grid_view = true;
  bool compact = false;
  int card_width = CARD_WIDTH;

  // ---- Controls ----
  QPushButton* prev_btn = nullptr;
  QLabel* page_label = nullptr;
  QPushButton* next_btn = nullptr;
  QLineEdit* search_edit = nullptr;
  QPushButton* search_btn = nullptr;
  QComboBox* sort_option = nullptr;
  QComboBox* filter_option = nullptr;
  QComboBox* timespan_option = nullptr;
  QCheckBox* compact_toggle = nullptr;
  QComboBox* author_option = nullptr;
  QCheckBox* subscribed_check = nullptr;
  QPushButton* upload_btn = nullptr;
  QLabel* status = nullptr;
  QWidget* list = nullptr;
  QScrollArea* scroll = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place_entries();
  void size_columns();

  QWidget* search_row_ = nullptr;
  QWidget* filter_row_ = nullptr;
  QWidget* author_row_ = nullptr;
  QLabel* author_label_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QList<QPointer<QWidget>> entries_;
  int columns_ = GRID_COLUMNS;
  int column_width_ = -1;
  int sized_columns_ = 0;
};

}  // namespace app
