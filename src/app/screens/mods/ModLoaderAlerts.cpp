/*
 * Builds the mod loader's two notices as child windows of the main menu, centred and filled before
 * they are raised. The window for mods that did not start is created on each call and shown only
 * if the loader reports lines. The merged-mod alert is created only when due, is marked as shown
 * in the loader, and frees itself when its button is pressed.
 */
#include "app/screens/mods/ModLoaderAlerts.h"

#include <QHBoxLayout>

#include "app/core/Global.h"
#include "app/screens/mods/ModLoaderWindows.h"
#include "mods/ModLoader.h"

namespace app {

namespace {

constexpr int ALERT_WIDTH = 360;
constexpr int ALERT_HEIGHT = 180;

// Centres by the area's size, or by the Global resolution when there is no area. In an area 1000
// wide, an alert 360 wide starts at x = 320; an area smaller than the alert gives a negative
// start.
void center_in(QWidget& widget, const QWidget* area, int width, int height) {
  const int area_width = area ? area->width() : Global::RESOLUTION_WIDTH;
  const int area_height = area ? area->height() : Global::RESOLUTION_HEIGHT;
  widget.setGeometry((area_width - width) / 2, (area_height - height) / 2, width, height);
}

}  // namespace

MergedModAlert::MergedModAlert(QWidget* parent) : Window(parent) {
  setObjectName("MergedModAlert");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  top_ = new QLabel("The following mod has been disabled, as its functionality is now present in the base game.", this);
  top_->setObjectName("LabelTop");
  top_->setWordWrap(true);
  layout->addWidget(top_);
  auto* list = new QWidget(this);
  list->setObjectName("List");
  list_ = new QVBoxLayout(list);
  list_->setContentsMargins(12, 0, 0, 0);
  list_->setAlignment(Qt::AlignTop);
  layout->addWidget(list, 1);
  bottom_ = new QLabel("To disable this popup, please uninstall this mod.", this);
  bottom_->setObjectName("LabelBottom");
  bottom_->setWordWrap(true);
  layout->addWidget(bottom_);
  okay_ = new QPushButton("Okay", this);
  okay_->setObjectName("OkayButton");
  okay_->setCursor(Qt::PointingHandCursor);
  layout->addWidget(okay_, 0, Qt::AlignHCenter);
  // deleteLater waits for the event loop, so the alert is still alive when the second slot hides
  // it in the same click.
  connect(okay_, &QPushButton::clicked, this, &QObject::deleteLater);
  connect(okay_, &QPushButton::clicked, this, &QWidget::hide);
}

void MergedModAlert::add_mod_name(const QString& text) {
  auto* line = new QLabel("- " + text, list_->parentWidget());
  line->setTextFormat(Qt::PlainText);
  list_->addWidget(line);
  // The count includes the line just added, so the wording changes once, at the second name, and
  // further names leave it alone.
  if (list_->count() == 2) {
    top_->setText("The following mods have been disabled, as their functionality is now present in the base game.");
    bottom_->setText("To disable this popup, please uninstall these mod.");
  }
}

ModLoaderWindow* add_missing_mods_window(QWidget* main_menu, const mods::ModLoader& loader) {
  auto* window = new ModLoaderWindow(main_menu);
  window->setObjectName("ModMissingContainer");
  window->setFrameShape(QFrame::StyledPanel);
  window->setAutoFillBackground(true);
  window->title_label()->setText("Mod Missing Dependecies");
  auto* close = new QPushButton("Close", window);
  close->setObjectName("Close");
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  window->title_bar()->addWidget(close);
  QObject::connect(close, &QPushButton::clicked, window, &QWidget::hide);
  center_in(*window, main_menu, ALERT_WIDTH, ALERT_HEIGHT);
  // Hidden until the lines are known; the caller gets the window either way.
  window->hide();
  const std::vector<std::string> lines = loader.not_started_lines();
  for (const std::string& text : lines) {
    auto* line = new QLabel(QString::fromStdString(text), window->list_container->parentWidget());
    line->setObjectName("Line");
    // A mod's name and its error are shown as written, never as markup.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    window->list_container->addWidget(line);
  }
  if (!lines.empty()) {
    window->show();
    window->raise();
  }
  return window;
}

MergedModAlert* add_merged_mod_alert(QWidget* main_menu, mods::ModLoader& loader) {
  if (!loader.hasMergedModInstalled || loader.shownMergedModWarning) return nullptr;
  // With the flag set here, a second call in the same run returns null.
  loader.shownMergedModWarning = true;
  auto* alert = new MergedModAlert(main_menu);
  // The names come out in the order of the known list. A key in the detected map is not enough,
  // its value must also be true.
  for (const mods::MergedMod& merged : mods::knownMergedModNames) {
    const auto found = loader.mergedModsDetected.find(std::string(merged.name));
    if (found != loader.mergedModsDetected.end() && found->second)
      alert->add_mod_name(QString::fromUtf8(merged.friendly_name.data(), static_cast<qsizetype>(merged.friendly_name.size())));
  }
  center_in(*alert, main_menu, ALERT_WIDTH, ALERT_HEIGHT);
  alert->show();
  alert->raise();
  return alert;
}

}  // namespace app
