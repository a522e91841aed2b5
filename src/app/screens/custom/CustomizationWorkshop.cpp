// The customization screen's Workshop publishing: a press saves the style, asks the store for a new
// item and takes the preview picture; the created item gets the style's Workshop copy and its preview
// as content and is submitted with the note "new style"; the accepted update shows the item's link.

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

#include "app/core/Global.h"
#include "app/kit/FolderOpener.h"
#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/upload/StyleWorkshop.h"
#include "engine/Log.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/workshop/UGCItem.h"
#include "store/workshop/Workshop.h"

namespace app {

namespace fs = std::filesystem;

void CustomizationScreen::attach_store(store::Steam& steam, store::SteamKestro& kestro) {
  steam_ = &steam;
  kestro_ = &kestro;
  if (workshop_button_) _refresh_workshop_button();
}

bool CustomizationScreen::workshop_available() const {
  return steam_ && kestro_ && kestro_->STARTED && kestro_->WORKSHOP_ENABLED && !global_.is_mobile_device;
}

QString CustomizationScreen::workshop_unavailable_reason() const {
  if (global_.is_mobile_device) return WORKSHOP_NO_DEVICE_TEXT;
  if (!steam_ || !kestro_ || !kestro_->STARTED || !kestro_->WORKSHOP_ENABLED) return WORKSHOP_OFFLINE_TEXT;
  return {};
}

void CustomizationScreen::_refresh_workshop_button() {
  const QString why = workshop_unavailable_reason();
  const bool named = !style_name_->text().trimmed().isEmpty();
  workshop_browse_->setEnabled(workshop_available());
  workshop_browse_->setToolTip(why);
  workshop_button_->setEnabled(workshop_available() && named);
  workshop_button_->setToolTip(!why.isEmpty() ? why : named ? QString() : QString(WORKSHOP_NO_NAME_TEXT));
}

QRect CustomizationScreen::workshop_preview_square() const {
  // The still figure's whole box (its raised arm and feet included), as a square around its centre.
  const QRect box(static_sprite_->mapTo(window(), QPoint(0, 0)), static_sprite_->size());
  const int side = std::max(box.width(), box.height());
  return QRect(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

void CustomizationScreen::_on_WorkshopButton_pressed() {
  if (!workshop_available() || style_name_->text().trimmed().isEmpty()) return;
  if (Global::STYLE_SAVE_FEATURE_ENABLED) {
    const QSignalBlocker block(allow_save_);
    allow_save_->setChecked(true);
  }
  save_style();
  auto item = std::make_unique<store::UGCItem>(*steam_, *kestro_, 0);
  item->item_created.connect([this](std::int64_t id) { _on_item_created(id); });
  item->item_updated.connect([this](const std::string& link) { _on_item_updated(link); });
  // The answers of the update come through the creating object too.
  item->item_creation_failed.connect([this](const std::string& why) { _on_workshop_failed(why); });
  item->item_update_failed.connect([this](const std::string& why) { _on_workshop_failed(why); });
  workshop_items_.push_back(std::move(item));
  workshop_button_->setEnabled(false);
  // The screen as drawn now, cut around the still figure.
  const QImage frame = window()->grab().toImage();
  const QRect square = workshop_preview_square();
  const double ratio = frame.devicePixelRatio();
  workshop_preview_image = style_preview_picture(
      frame, QRect(QPoint(qRound(square.x() * ratio), qRound(square.y() * ratio)), square.size() * ratio));
}

void CustomizationScreen::_on_item_created(std::int64_t item_id) {
  sim::StyleRecord record = get_style_data();
  record.workshop_id = item_id;
  const engine::Expected<fs::path> folder = save_style_workshop(style_folder, record);
  if (!folder) {
    engine::log_warning("CustomizationScreen", "the Workshop copy was not written: " + folder.error());
    show_saved(QString(NOT_PUBLISHED_TEXT) + QString::fromStdString(folder.error()));
    return;
  }
  const fs::path preview = folder.value() / STYLE_PREVIEW_FILE;
  if (workshop_preview_image.isNull() || !workshop_preview_image.save(QString::fromStdString(preview.string()), "PNG")) {
    show_saved(QString(NOT_PUBLISHED_TEXT) + "the preview picture was not written");
    return;
  }
  auto update = std::make_unique<store::UGCItem>(*steam_, *kestro_, item_id);
  update->set_tags(engine::Array{engine::Variant(std::string(STYLE_WORKSHOP_TAG))});
  update->set_title(style_name_->text().toStdString());
  update->set_content(fs::absolute(folder.value()).string());
  update->set_visibility(0);
  update->set_preview(fs::absolute(preview).string());
  update->update(STYLE_WORKSHOP_NOTE);
  // The answer comes through the creating object; this one is kept only so its update is not dropped.
  workshop_items_.push_back(std::move(update));
}

void CustomizationScreen::_on_workshop_failed(const std::string& why) {
  engine::log_warning("CustomizationScreen", "the Workshop refused the style: " + why);
  show_saved(QString(NOT_PUBLISHED_TEXT) + QString::fromStdString(why));
  // Nothing was published, so the same style may be tried again.
  _refresh_workshop_button();
}

void CustomizationScreen::_on_item_updated(const std::string& link) {
  const QString target = QString::fromStdString(link).toHtmlEscaped();
  workshop_updated_->clear();
  workshop_updated_->setText(QString("<a href=\"%1\" style=\"color: #8fd0ff;\"><u>%2</u></a>").arg(target, WORKSHOP_UPLOADED_TEXT));
  workshop_updated_->show();
}

void CustomizationScreen::_on_WorkshopButton2_pressed() {
  if (!workshop_available()) return;
  steam_->activateGameOverlayToWebPage(std::string(store::COMMUNITY_ORIGIN) + "/app/" +
                                       std::to_string(store::WORKSHOP_APP_ID) + "/workshop/");
}

}  // namespace app
