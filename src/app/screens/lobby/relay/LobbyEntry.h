#pragma once
// One room of the lobby screen's list: its name, version, players and whether it takes custom
// characters, with the control that enters it and, on the relay, the one that watches it.

#include <QString>
#include <QWidget>

#include "engine/Variant.h"

class QLabel;
class QPushButton;

namespace app {

class LobbyEntry : public QWidget {
  Q_OBJECT

 public:
  // Counts shown are clamped to 0 .. this.
  static constexpr qint64 MAX_SHOWN_COUNT = 999;

  explicit LobbyEntry(QWidget* parent = nullptr);

  // The row's record (room_list::row_data). The name goes through the word filter; every text is
  // shown as plain text.
  void set_data(const engine::Dictionary& data);
  const QString& code() const { return code_; }
  void set_selected(bool on);
  bool selected() const { return selected_; }

  QLabel* name_label() const { return name_; }
  QLabel* info_label() const { return info_; }
  QPushButton* enter_button() const { return enter_; }
  QPushButton* spectate_button() const { return spectate_; }

 Q_SIGNALS:
  void selected_row();
  void spectate_requested();

 private:
  QLabel* name_ = nullptr;
  QLabel* info_ = nullptr;
  QPushButton* enter_ = nullptr;
  QPushButton* spectate_ = nullptr;
  QString code_;
  bool selected_ = false;
};

}  // namespace app
