#pragma once
// The page of one item of the mod browser, a repository mod or a Workshop item, shown over the views
// when a card is opened: its record in full (meta line, summary, tags, description, pictures, videos,
// comments) and its action buttons, each press reported as a signal with the item's id. It decides
// nothing itself; the browser fills it and feeds it the answers.
//
// Everything from the service or the store is shown as plain text: descriptions and comments lose their
// markup and are never rendered as rich text, so no script runs, no outside resource loads and no link
// opens from the text. Addresses are opened only through the repository client's link opener, on a
// press of the page or a video button.

#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "app/screens/browser/images/ModIOImage.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace repository {
class ModIO;
}

namespace app {

// One picture of the gallery: at least 320 by 180, as wide as the page, its image scaled to fit with
// its proportions kept and centred. Empty until its image arrives (or for good, when it never does).
class DetailPicture : public QWidget {
 public:
  DetailPicture(QString url, QWidget* parent);
  const QString& url() const { return url_; }
  const QImage& image() const { return image_; }
  void set_image(const QImage& image);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {320, heightForWidth(320)}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString url_;
  QImage image_;
  QPixmap scaled_;  // the image at the size last painted
};

class ModIODetail : public QWidget {
  Q_OBJECT

 public:
  static constexpr int IMAGE_MAX_SIZE = 1280;
  // Most gallery pictures one page shows, and most bytes of pictures kept over all pages (the least
  // recently shown go first, never one the page shows now).
  static constexpr int MAX_PICTURES = 24;
  static constexpr qsizetype IMAGE_CACHE_BYTES = 96 * 1024 * 1024;
  // Longer descriptions are cut here: a label this long already fills many screens, and laying out
  // megabytes of text would stall the window.
  static constexpr int MAX_DESCRIPTION_LENGTH = 20000;
  static constexpr int MAX_COMMENT_LENGTH = 8000;

  explicit ModIODetail(repository::ModIO* modio = nullptr, QWidget* parent = nullptr);

  QJsonObject mod_data;
  QString mod_id;
  bool subscribed = false;
  bool signed_in = false;
  QJsonObject installed;
  bool workshop = false;
  int vote = 0;
  bool own_item = false;

  void open(const QJsonObject& record);
  void show_mod(const QJsonObject& record);
  void set_details(const QJsonObject& details);
  void set_subscribed(bool value);
  void set_signed_in(bool value);
  void set_vote(int value);
  void set_own_item(bool value);
  void set_workshop(bool flag);
  void set_install_state(const QJsonObject& state);
  void set_status(const QString& text);
  void set_comments(const QJsonArray& comments);
  void set_comments_status(const QString& text);
  QList<QWidget*> ui_elements() const;

  static QString _format_date(std::int64_t unix_time);
  static QString _fmt_count(std::int64_t value);
  static QString _fmt_size(std::int64_t bytes);
  static QString _strip_html(const QString& text);
  // The addresses the logo and the pictures ask for, in order.
  QString logo_url() const { return logo_url_; }
  const QStringList& image_urls() const { return image_urls_; }
  // The addresses shown now that have no picture yet, each once, the logo's first: what the browser
  // downloads for the page.
  QStringList missing_images() const;
  // A downloaded picture: kept for the page's life and shown on every node of that address. Answers
  // for addresses the page no longer shows are kept too, so coming back costs no download.
  void set_image(const QString& url, const ModIOTexture& texture);
  bool has_image(const QString& url) const { return _image_cache.contains(url); }
  qsizetype image_bytes() const { return _image_bytes; }
  QList<DetailPicture*> pictures() const;
  // The addresses the browser is downloading for the page (its loader's slots), and for which item.
  QStringList image_loads;
  QString image_loads_of;

  // ---- Parts ----
  QPushButton* back_btn = nullptr;
  QLabel* title = nullptr;
  QLabel* status = nullptr;
  QLabel* logo = nullptr;
  QLabel* name = nullptr;
  QLabel* meta = nullptr;
  QLabel* summary = nullptr;
  QPushButton* page_btn = nullptr;
  QPushButton* subscribe_btn = nullptr;
  QPushButton* collections_btn = nullptr;
  QPushButton* like_btn = nullptr;
  QPushButton* dislike_btn = nullptr;
  QPushButton* edit_btn = nullptr;
  QPushButton* delete_btn = nullptr;
  QLabel* tags = nullptr;
  QLabel* description = nullptr;
  QLabel* images_title = nullptr;
  QWidget* images = nullptr;
  QLabel* videos_title = nullptr;
  QWidget* videos = nullptr;
  QLabel* comments_title = nullptr;
  QWidget* comments = nullptr;

 Q_SIGNALS:
  void back_pressed();
  void page_pressed(const QString& mod_id);
  void subscribe_pressed(const QString& mod_id);
  void collections_pressed(const QString& mod_id);
  void rate_pressed(const QString& mod_id, int rating);
  void edit_pressed(const QString& mod_id);
  void delete_pressed(const QString& mod_id);

 private:
  void _render();
  void _render_meta();
  QString _meta_line() const;
  void _render_tags();
  void _render_logo();
  void _render_images();
  void _render_videos();
  void _refresh_action_labels();
  void _refresh_workshop_labels();
  void _refresh_buttons();
  void _add_note(const QString& text);
  QLabel* _comment_entry(const QJsonObject& comment);
  void _on_video_pressed(const QString& link);
  static void _clear_children(QWidget* box);

  void _show_logo_image();

  repository::ModIO* modio_ = nullptr;
  QHash<QString, QImage> _image_cache;
  QList<QString> _image_order;  // least recently shown first
  qsizetype _image_bytes = 0;
  QString logo_url_;
  QStringList image_urls_;
};

}  // namespace app
