/*
 * Builds three panels from Qt widgets: a titled frame whose scrolling list is left for its maker
 * to fill, a fixed credits page, and a message box. The credits page starts hidden and can be
 * shown and closed repeatedly. The message box lasts for one showing: popup_centered sizes, places
 * and shows it, and the hide that follows leads to its deletion.
 */
#include "app/screens/mods/ModLoaderWindows.h"

#include <QHBoxLayout>

#include <algorithm>

#include "app/screens/mods/ModdedRichText.h"

namespace app {

ModLoaderWindow::ModLoaderWindow(QWidget* parent) : Window(parent) {
  setObjectName("ModLoaderWindow");
  auto* layout = new QVBoxLayout(this);
  title_bar_ = new QHBoxLayout();
  title_ = new QLabel(this);
  title_->setObjectName("Title");
  title_bar_->addWidget(title_, 1);
  layout->addLayout(title_bar_);
  scroll_container = new QScrollArea(this);
  scroll_container->setObjectName("ScrollContainer");
  // The inner widget follows the viewport's width, and the top alignment below packs a short list
  // at the top instead of spreading it over the height.
  scroll_container->setWidgetResizable(true);
  auto* inner = new QWidget(scroll_container);
  list_container = new QVBoxLayout(inner);
  list_container->setAlignment(Qt::AlignTop);
  scroll_container->setWidget(inner);
  layout->addWidget(scroll_container, 1);
}

ModLoaderCredits::ModLoaderCredits(QWidget* parent) : Window(parent) {
  setObjectName(NODE_NAME);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("Mod Loader", this);
  title->setObjectName("Title");
  layout->addWidget(title);
  auto* text = new ModdedRichText(this);
  text->set_text("The mod loader and its menus are part of the game.\n"
                 "Thanks to every player who makes mods: [pulse height=2]you keep the game alive[/pulse].");
  layout->addWidget(text, 1);
  close_ = new QPushButton("Close", this);
  close_->setObjectName("Close");
  close_->setCursor(Qt::PointingHandCursor);
  layout->addWidget(close_, 0, Qt::AlignRight);
  connect(close_, &QPushButton::clicked, this, &ModLoaderCredits::_close_clicked);
  hide();
}

void ModLoaderCredits::_close_clicked() { hide(); }

ModMessageDialog::ModMessageDialog(const QString& title, const QString& text, QWidget* parent)
    : Window(parent) {
  setObjectName("ModMessageDialog");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(title, this);
  heading->setObjectName("Title");
  heading->setProperty("role", "title");
  layout->addWidget(heading);
  text_ = new QLabel(text, this);
  text_->setObjectName("Text");
  text_->setWordWrap(true);
  // A path is shown as written, never as markup.
  text_->setTextFormat(Qt::PlainText);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(text_, 1);
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OkButton");
  ok_->setCursor(Qt::PointingHandCursor);
  layout->addWidget(ok_, 0, Qt::AlignHCenter);
  connect(ok_, &QPushButton::clicked, this, &QWidget::hide);
  hide();
}

// The width comes first because the wrapped text's height depends on it, and centring needs the
// final height. A parent 400 wide gives 300, one 800 wide gives the cap of 420; without a parent
// the box is 320 wide and is not moved.
void ModMessageDialog::popup_centered() {
  QWidget* area = parentWidget();
  const int width = area ? std::min(area->width() * 3 / 4, 420) : 320;
  setFixedWidth(width);
  adjustSize();
  if (area) move((area->width() - this->width()) / 2, (area->height() - height()) / 2);
  show();
  raise();
}

// Runs for the OK button and also when a visible parent is hidden, so a caller must not use its
// pointer afterwards. Deletion waits for the event loop, since the hide may come from inside the
// button's own click.
void ModMessageDialog::hideEvent(QHideEvent* event) {
  Window::hideEvent(event);
  deleteLater();
}

}  // namespace app
