#pragma once
// One entry of the browser's result lists, a repository mod or a Workshop item, as a card in a grid or
// a compact row in a list: thumbnail, name, meta line, summary, the subscribe, page and collections
// icons and a status line. Every text from the services sits in a plain-text label. The card does no
// network or file work; it reports what the player does by signals carrying its item's id, and tells
// a tap from a scroll drag.

#include <QJsonObject>
#include <QLabel>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>

#include "app/screens/browser/images/ModIOImage.h"

class QGridLayout;
class QHBoxLayout;
class QPainter;
class QPushButton;
class QTimer;

namespace app {

// The card's picture: covers (cropped) or fits its area, and plays an animation's frames.
class ModIOCardThumb : public QWidget {
  Q_OBJECT

 public:
  // Most bytes of scaled pictures kept over all cards; the least recently drawn go first.
  static constexpr qsizetype SCALED_CACHE_BYTES = 32 * 1024 * 1024;

  explicit ModIOCardThumb(QWidget* parent = nullptr);
  ~ModIOCardThumb() override;
  void set_texture(const ModIOTexture& texture);
  const ModIOTexture& texture() const { return texture_; }
  int frame() const { return frame_; }
  void set_cover(bool cover) {
    cover_ = cover;
    drop_scaled();
    update();
  }
  // The picture as last drawn, at the window's pixels; null when none is kept.
  const QImage& scaled() const { return scaled_; }
  void drop_scaled();
  void set_aspect(double height_per_width) { aspect_ = height_per_width; updateGeometry(); }
  bool hasHeightForWidth() const override { return sizePolicy().hasHeightForWidth(); }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 Q_SIGNALS:
  void entered(QPoint global_pos);
  void moved(QPoint global_pos);
  void left();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void next_frame();
  // The picture (covering or fitting the area) drawn with `p`'s transform.
  void draw_picture(QPainter& p) const;

  ModIOTexture texture_;
  QImage scaled_;
  int scaled_frame_ = -1;
  int frame_ = 0;
  bool cover_ = true;
  double aspect_ = 2.0 / 3.0;
  QTimer* animation_ = nullptr;
};

// The meta line: its fields joined by bars. A line breaks only between two fields (the bar at the
// break is dropped); a field too wide for a line of its own is elided.
class ModIOMetaLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // The lines as drawn at the label's present width.
  QStringList laid_out_lines() const;
  QStringList lines_for(int width) const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int text_width(int width) const;
};

class ModIOBrowserRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int CARD_COLUMNS = 1;
  static constexpr int COMPACT_COLUMNS = 3;
  static constexpr double DRAG_CANCEL_DISTANCE = 12.0;

  explicit ModIOBrowserRow(QWidget* parent = nullptr);

  QString mod_id;
  QJsonObject mod_data;
  QString description;
  QString summary_text;
  bool subscribed = false;
  bool signed_in = false;
  bool busy = false;
  QJsonObject installed;
  bool compact = false;
  bool workshop = false;
  bool square_thumb = false;

  void setup(const QJsonObject& mod, bool is_subscribed = false);
  void set_compact(bool value);
  void set_square_thumb(bool value);
  void set_subscribed(bool value);
  void set_signed_in(bool value);
  void set_workshop(bool value);
  void set_install_state(const QJsonObject& state);
  void set_busy(bool value);
  void set_status(const QString& text);
  void set_thumbnail(const ModIOTexture& texture);
  QString profile_url() const;
  std::int64_t latest_file_id() const;
  QString tooltip_text() const;
  Q_INVOKABLE void cancel_press();

  // The grid counts its columns by this width (the browser sets it).
  void set_card_width(int pixels);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QLabel* name_label() const { return name_; }
  ModIOMetaLabel* meta_label() const { return meta_; }
  QLabel* summary_label() const { return summary_; }
  QLabel* status_label() const { return status_; }
  QPushButton* subscribe_button() const { return subscribe_btn_; }
  QPushButton* page_button() const { return page_btn_; }
  QPushButton* collections_button() const { return collections_btn_; }
  ModIOCardThumb* thumbnail() const { return thumb_; }
  QGridLayout* grid() const { return grid_; }
  bool is_pressed() const { return pressed_; }
  int touch_index() const { return touch_index_; }

  // The texts of the meta line (shared with the browser's rows and tests).
  static QString format_count(std::int64_t value);
  static QString format_size(std::int64_t bytes);
  static QString strip_tags(const QString& text);

 Q_SIGNALS:
  void open_pressed(const QString& mod_id);
  void subscribe_pressed(const QString& mod_id);
  void page_pressed(const QString& mod_id);
  void collections_pressed(const QString& mod_id);
  void thumbnail_requested(const QString& mod_id, const QString& url);
  void description_hovered(const QString& mod_id, const QString& text, QPoint pos);
  void description_clicked(const QString& mod_id, const QString& text, QPoint pos);
  void description_left(const QString& mod_id);

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void rebuild_meta();
  QString repository_meta() const;
  QString workshop_meta() const;
  void apply_layout();
  void compute_description();
  bool touch_tracked() const { return pressed_ && touch_index_ >= 0; }
  void release_at(QPointF pos);

  QGridLayout* grid_ = nullptr;
  ModIOCardThumb* thumb_ = nullptr;
  QWidget* info_ = nullptr;
  QWidget* buttons_ = nullptr;
  QHBoxLayout* icon_row_ = nullptr;
  QLabel* name_ = nullptr;
  ModIOMetaLabel* meta_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* subscribe_btn_ = nullptr;
  QPushButton* page_btn_ = nullptr;
  QPushButton* collections_btn_ = nullptr;
  int card_width_ = 0;

  bool pressed_ = false;
  QPointF press_pos_;
  int touch_index_ = -1;
};

}  // namespace app
