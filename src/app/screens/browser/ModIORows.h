#pragma once
// A one-line row of the mod browser: a collection (of the repository or a local one), a guide, or one
// of the player's collections in the collection editor, with icon buttons that report presses by
// signals. Every text from the service sits in a plain-text label.

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

class ModIORows : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* KIND_COLLECTION = "collection";
  static constexpr const char* KIND_GUIDE = "guide";
  static constexpr const char* KIND_EDITOR = "editor";
  static constexpr int NAME_MIN_WIDTH = 120;

  explicit ModIORows(QWidget* parent = nullptr);

  // Set before the first `setup`.
  QString kind = KIND_COLLECTION;
  QJsonObject collection;
  QJsonObject guide;

  void setup(const QJsonObject& record, bool is_member = false);
  void set_page_visible(bool visible);

  QLabel* name_label() const { return name_; }
  QLabel* secondary_label() const { return secondary_; }
  QPushButton* mods_button() const { return mods_btn_; }
  QPushButton* page_button() const { return page_btn_; }
  QPushButton* open_button() const { return open_btn_; }
  QPushButton* toggle_button() const { return toggle_btn_; }

 Q_SIGNALS:
  void mods_pressed(const QJsonObject& collection);
  void page_pressed(const QJsonObject& collection);
  void open_pressed(const QJsonObject& guide);
  void toggle_pressed(const QJsonObject& collection);

 private:
  void build();
  QLabel* make_label(const char* name);
  QPushButton* make_button(const char* name, const char* icon, const QString& hover);

  bool built_ = false;
  QLabel* name_ = nullptr;
  QLabel* secondary_ = nullptr;
  QPushButton* mods_btn_ = nullptr;
  QPushButton* page_btn_ = nullptr;
  QPushButton* open_btn_ = nullptr;
  QPushButton* toggle_btn_ = nullptr;
};

}  // namespace app
