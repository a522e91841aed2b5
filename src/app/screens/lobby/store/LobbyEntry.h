#pragma once
// One store lobby in the lobby browser: its name (through the word filter), version, whether it
// allows custom characters and its member count, over a button that covers the row. A row that may
// not be chosen (a full lobby) is faded, has no hover highlight and an arrow pointer.
//
// Every text comes from the lobby's maker and is shown as plain text; counts are clamped.

#include <cstdint>

#include <QWidget>

#include "engine/Variant.h"

class QLabel;
class QPushButton;

namespace app::store_lobby {

class LobbyEntry : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::int64_t MAX_SHOWN_COUNT = 999;
  static constexpr double DISABLED_OPACITY = 0.45;

  explicit LobbyEntry(QWidget* parent = nullptr);

  // The row data of the browser (row_data in LobbyListing.h).
  void set_data(const engine::Dictionary& data);
  void set_enter_enabled(bool enabled);
  void set_spectate_enabled(bool enabled);
  // Highlights the row and emits selected, as a press of the row does.
  void select();
  void deselect();

  std::int64_t lobby_id = 0;
  engine::Dictionary lobby_data;
  bool selected_flag = false;
  bool enter_enabled = true;
  bool hovered() const { return hover_; }

  QLabel* name_label() const { return name_; }
  QLabel* version_label() const { return version_; }
  QLabel* charloader_label() const { return charloader_; }
  QLabel* count_label() const { return count_; }
  QPushButton* button() const { return button_; }
  QPushButton* spectate_button() const { return spectate_; }
  // The opacity the row's labels are drawn at.
  double label_opacity() const { return enter_enabled ? 1.0 : DISABLED_OPACITY; }

 Q_SIGNALS:
  void selected();
  void spectate_requested();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void set_hover(bool on);
  void repaint_looks();

  QWidget* highlight_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* charloader_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* button_ = nullptr;
  QPushButton* spectate_ = nullptr;
  bool hover_ = false;
  bool charloader_enabled_ = false;
};

}  // namespace app::store_lobby
