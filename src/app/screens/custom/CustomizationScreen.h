#pragma once
// The style editor: a character to preview the look on, body, extra and outline colours (preset pairs
// or pickers), the style's name, its save and its credits, and the list of saved styles with their
// on/off toggles kept as named lists through the file window (category "custom"). The hit spark
// editor (spark/HitsparkEditor) and the aura slots (aura/AuraSlots) stand under the colours; the
// spark's preview under the character buttons, the auras' live preview (aura/AuraPreview) on the
// preview figures.
//
// Choices of ours where the plain rules would lose or hide things:
// - a load first clears the colours, so a style without colours never inherits the previous one's;
// - saving under the name of another existing style asks before replacing it;
// - the save line says what happened, the failure and its reason included;
// - every style read from a file goes through the style record's check;
// - publishing writes the Workshop copy only into the folder the safe-name rule gives inside "custom"
//   (upload/StyleWorkshop), and a refused folder or write says why on the save line, with nothing sent.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "app/screens/custom/StyleAttribution.h"
#include "app/view/Portrait.h"
#include "app/view/PoseCache.h"
#include "engine/ResourceTree.h"
#include "engine/Variant.h"
#include "sim/style/StyleRecord.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class QGridLayout;

namespace store {
class Steam;
class SteamKestro;
class UGCItem;
}  // namespace store

namespace app {

class AuraPreview;
class AuraSlots;
class CollapsibleSection;
class FileManagerInterface;
class HitsparkEditor;
class Global;
class UIManager;
class VarnColorPicker;
class Window;

// One preview figure, drawn by the match's fighter painter through the character's portrait.
class StylePreviewSprite : public QWidget {
  Q_OBJECT

 public:
  explicit StylePreviewSprite(QWidget* parent = nullptr) : QWidget(parent) {}
  Portrait portrait;
  PortraitMaterial material;
  bool mirrored = false;
  // Where the figure is fitted (the raised arm reaches above its height: room above it; the feet's
  // rounded ends reach below the ground line: room below).
  QRectF figure_rect() const {
    const QRectF r(rect());
    return r.adjusted(0, r.height() * 0.28, 0, -r.height() * 0.06);
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CustomizationScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* SAVED_TEXT = "saved as ";
  static constexpr const char* SAVE_FAILED_TEXT = "not saved: ";
  static constexpr const char* OVERWRITE_TEXT = "A style with this name exists. Replace it?";
  static constexpr const char* CLAIM_TEXT = "claim authorship";
  static constexpr const char* RENOUNCE_TEXT = "renounce authorship";
  // A preset is a pair: its press sets the outline too, so the swatch says so before it is pressed.
  static constexpr const char* SIMPLE_COLOR_TIP = "body and outline colour: also turns the outline on";
  static constexpr const char* ACTIVE_ROW_COLOR = "#55ff55";
  static constexpr int HITSPARK_DISPLAY_HEIGHT = 72;

  CustomizationScreen(Global& global, UIManager* ui, QWidget* parent = nullptr);
  ~CustomizationScreen() override;

  // Builds once, selects the first character and clears the colours; show_screen shows it.
  void init();
  void show_screen();

  // ---- The style record ----
  sim::StyleRecord get_style_data() const;
  // The stem the name field saves under (trimmed, filtered; "untitled<unix seconds>" when empty).
  std::string save_name() const;
  // Saves; asks first when another style already has the file. Returns false when it waits for the
  // answer or the write failed.
  bool save_style();
  // Writes without asking.
  bool write_style();
  // Saving unlocks "ACH_STYLISH"; a body of 0b0c0f with no outline or an outline of it "ACH_SNEAKY" too.
  void unlock_save_achievements(const sim::StyleRecord& record);
  void load_style(const sim::StyleRecord& record);
  // A style from elsewhere: refused ones change nothing.
  bool load_style_variant(const engine::Variant& style);

  // ---- Colours ----
  void _on_character_button_pressed(int index);
  void _on_character_color_changed(const QColor& color);
  void _on_extra_color_1_changed(const QColor& color);
  void _on_extra_color_2_changed(const QColor& color);
  void _on_outline_color_changed(const QColor& color);
  void _on_show_outline_toggled(bool on);
  void _on_reset_color_pressed();
  void _on_simple_color_pressed(int index);
  static bool _style_uses_advanced_colors(const sim::StyleRecord& style);
  void _set_all_sections_expanded(bool on);
  void _on_flat_view_toggled(bool on);
  std::vector<CollapsibleSection*> _all_collapsible_sections() const;

  // ---- Attribution ----
  StyleUser current_user() const;
  static constexpr const char* ACH_STYLISH = "ACH_STYLISH";
  static constexpr const char* ACH_SNEAKY = "ACH_SNEAKY";
  static constexpr const char* SNEAKY_COLOR = "0b0c0f";
  void _on_claim_button_pressed();
  void _refresh_style_credits();

  // ---- Workshop ----
  static constexpr const char* WORKSHOP_UPLOADED_TEXT = "style uploaded to workshop";
  static constexpr const char* NOT_PUBLISHED_TEXT = "not published: ";
  // Tool tips of the Workshop buttons while they cannot work.
  static constexpr const char* WORKSHOP_OFFLINE_TEXT = "The store is not running, so the Workshop cannot be reached.";
  static constexpr const char* WORKSHOP_NO_DEVICE_TEXT = "The Workshop is not available on this device.";
  static constexpr const char* WORKSHOP_NO_NAME_TEXT = "Name the style to upload it.";
  // The run's store; without it the Workshop buttons stay disabled.
  void attach_store(store::Steam& steam, store::SteamKestro& kestro);
  bool workshop_available() const;
  void _refresh_workshop_button();
  void _on_WorkshopButton_pressed();
  void _on_item_created(std::int64_t item_id);
  void _on_item_updated(const std::string& link);
  // A failed creation or update: said under the name, and the upload may be tried again.
  void _on_workshop_failed(const std::string& why);
  // Why the Workshop buttons cannot work now; empty when they can.
  QString workshop_unavailable_reason() const;
  void _on_WorkshopButton2_pressed();
  // Where the preview picture is cut from the frame: the square around the still figure's box.
  QRect workshop_preview_square() const;
  QImage workshop_preview_image;

  // ---- Style list ----
  // Scans the style folder: rows for new files, and rows of files gone from it removed.
  void _load_styles();
  void remove_style_row(const std::string& name);
  void add_style_entry(const std::filesystem::path& path);
  void _on_style_button_pressed(const std::string& name);
  void _set_current_style_selection(const std::string& name);
  void _on_style_toggle_pressed(bool on, const std::string& name);
  void _set_style_toggle_state(bool on, const std::string& name);
  void _on_style_all_toggled(bool on);
  void _sort_style_buttons();
  void _on_style_sorter_pressed();
  engine::Dictionary get_current_style_list() const;
  void apply_new_style_list(const engine::Dictionary& data);
  engine::Array get_listed_styles(const engine::Dictionary& list) const;
  void _on_manage_styles_pressed(bool on);
  void _open_file_manager(bool on);
  void _on_fm_file_deleted(const QString& path);
  void _on_fm_folder_updated(const QString& path);

  // ---- State ----
  std::optional<QColor> character_color;
  QColor outline_color = Qt::black;
  std::optional<QColor> extra_color_1;
  std::optional<QColor> extra_color_2;
  bool style_modified_since_load = false;
  StyleAttribution attribution;
  std::string current_style_name;
  bool style_manager_open = false;
  int cur_style_sort = 1;  // files::SortMode::DATE
  bool cur_style_inverted = false;
  // The last loaded record: the keys no editor owns are saved back from it.
  sim::StyleRecord loaded_extras;
  std::filesystem::path style_folder;

  struct StyleRow {
    std::filesystem::path path;
    QWidget* parent = nullptr;
    QPushButton* button = nullptr;
    QCheckBox* toggle = nullptr;
    bool active = true;
    std::size_t order = 0;
  };
  std::map<std::string, StyleRow> styles;

  // ---- Access (controls are also found by name) ----
  QPushButton* character_button(int index) const;
  int character_count() const { return static_cast<int>(character_buttons_.size()); }
  QPushButton* simple_color_button(int index) const;
  VarnColorPicker* picker(const char* name) const;
  FileManagerInterface* file_window() const { return file_manager_; }
  StylePreviewSprite* static_sprite() const { return static_sprite_; }
  StylePreviewSprite* moving_sprite() const { return moving_sprite_; }
  Window* overwrite_confirm() const { return overwrite_confirm_; }
  HitsparkEditor* hitspark_editor() const { return hitspark_; }
  AuraSlots* aura_slots() const { return aura_slots_; }
  AuraPreview* aura_preview() const { return aura_preview_; }
  PortraitMaterial material() const;

 Q_SIGNALS:
  void back_requested();

 private:
  void build();
  void build_left(QWidget* column);
  void build_preview(QWidget* column);
  void build_editor(QWidget* panel);
  void build_list(QWidget* panel);
  void mark_style_modified() { style_modified_since_load = true; }
  void push_material();
  void show_character_pressed(int index);
  void show_saved(const QString& text);
  void frame();

  Global& global_;
  UIManager* ui_ = nullptr;
  bool ui_built_ = false;
  bool loading_ = false;
  engine::ResourceTree resources_;
  PoseCache poses_{resources_};
  std::vector<std::string> character_names_;
  std::vector<QPushButton*> character_buttons_;
  std::vector<QPushButton*> simple_buttons_;
  std::size_t next_row_order_ = 0;
  QPoint moving_start_;

  QLineEdit* style_name_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QLabel* saved_label_ = nullptr;
  QCheckBox* allow_save_ = nullptr;
  QPushButton* back_button_ = nullptr;
  QPushButton* claim_button_ = nullptr;
  QWidget* credits_list_ = nullptr;
  QVBoxLayout* credits_layout_ = nullptr;
  QPushButton* manage_styles_ = nullptr;
  QPushButton* open_folder_ = nullptr;
  StylePreviewSprite* static_sprite_ = nullptr;
  StylePreviewSprite* moving_sprite_ = nullptr;
  QWidget* preview_ = nullptr;
  QWidget* panel_ = nullptr;
  QWidget* list_panel_ = nullptr;
  QTabWidget* color_tabs_ = nullptr;
  QCheckBox* show_outline_ = nullptr;
  QPushButton* reset_color_ = nullptr;
  QPushButton* flat_view_ = nullptr;
  QPushButton* file_manager_button_ = nullptr;
  QPushButton* sorter_ = nullptr;
  QCheckBox* sort_invert_ = nullptr;
  QWidget* fm_row_ = nullptr;
  QWidget* style_list_container_ = nullptr;
  QVBoxLayout* style_list_layout_ = nullptr;
  FileManagerInterface* file_manager_ = nullptr;
  Window* overwrite_confirm_ = nullptr;
  HitsparkEditor* hitspark_ = nullptr;
  QTimer* frame_timer_ = nullptr;
  AuraSlots* aura_slots_ = nullptr;
  AuraPreview* aura_preview_ = nullptr;
  std::string pending_save_;
  store::Steam* steam_ = nullptr;
  store::SteamKestro* kestro_ = nullptr;
  QPushButton* workshop_button_ = nullptr;
  QPushButton* workshop_browse_ = nullptr;
  QLabel* workshop_updated_ = nullptr;
  // Every press's creating object (it hears the answer to its item's update) and the updating ones.
  std::vector<std::unique_ptr<store::UGCItem>> workshop_items_;
};

}  // namespace app
