#pragma once
// One row of a lobby list: a store lobby in the store browser, or a room in the relay and LAN list.
// The row shows the name (through the word filter) and the version, custom-characters setting and
// member count; it is chosen through its button and may offer a spectate button. A row that may not be
// chosen (a full lobby or room) has its button disabled.
//
// The list decides the look. In the store browser the button covers the row, the version, setting and
// count stand in columns (the setting green when custom characters are allowed), the row lights up
// under the pointer, and a row that may not be chosen is faded with an arrow pointer. In the relay
// list a "join" button chooses the row and one grey line sums the room up.
//
// Every text comes from another player and is shown as plain text; counts are clamped.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "engine/Variant.h"

class QLabel;
class QPushButton;

namespace app {

class LobbyEntry : public QWidget {
  Q_OBJECT

 public:
  enum class Look { Store, Relay };

  static constexpr std::int64_t MAX_SHOWN_COUNT = 999;
  static constexpr double DISABLED_OPACITY = 0.45;

  explicit LobbyEntry(Look look, QWidget* parent = nullptr);

  // The list's row data: "name", "version", "player_count", "max_players", "charloader_enabled",
  // "charloader_enabled_text" and "id" (a store lobby's id, or a relay room's code as text).
  void set_data(const engine::Dictionary& data);
  void set_enter_enabled(bool enabled);
  void set_spectate_enabled(bool enabled);
  // Highlights the row and emits selected, as a press of its button does.
  void select();
  void deselect();

  // The store lobby's id; 0 for a relay room.
  std::int64_t lobby_id = 0;
  engine::Dictionary lobby_data;
  bool selected_flag = false;
  bool enter_enabled = true;
  bool hovered() const { return hover_; }
  // The relay room's code; empty for a store lobby.
  const QString& code() const { return code_; }
  Look look() const { return look_; }

  QLabel* name_label() const { return name_; }
  // Store look: the columns.
  QLabel* version_label() const { return version_; }
  QLabel* charloader_label() const { return charloader_; }
  QLabel* count_label() const { return count_; }
  // Relay look: the line that sums the room up.
  QLabel* info_label() const { return info_; }
  // Covers the row in the store look; the "join" button in the relay look.
  QPushButton* button() const { return button_; }
  QPushButton* spectate_button() const { return spectate_; }
  // The opacity the row's labels are drawn at.
  double label_opacity() const;

 Q_SIGNALS:
  void selected();
  void spectate_requested();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build_store_row();
  void build_relay_row();
  void set_hover(bool on);
  void repaint_looks();

  Look look_;
  QWidget* highlight_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* charloader_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* info_ = nullptr;
  QPushButton* button_ = nullptr;
  QPushButton* spectate_ = nullptr;
  QString code_;
  bool hover_ = false;
  bool charloader_enabled_ = false;
};

}  // namespace app
