/*
 * Builds and fills a single row widget whose labels and buttons depend on `kind`. The first
 * `setup` call runs `build`, which creates the children once and connects them; later calls only
 * swap the stored record and refresh texts, icon and visibility. A press sends out the record held
 * at that moment, so one row can be reused for another record.
 */
#include "app/screens/browser/ModIORows.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QPushButton>

#include "app/screens/browser/images/ModIOImage.h"
#include "repository/JsonFields.h"

namespace app {

using repository::text_of;

ModIORows::ModIORows(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
}

// Labels take part in the layout in the order of these calls, since each one is appended to the
// row's own layout.
QLabel* ModIORows::make_label(const char* name) {
  auto* label = new QLabel(this);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // One line: the label's height is its font's line.
  label->setMaximumHeight(label->fontMetrics().lineSpacing());
  // Mouse events pass through the label to the row beneath it, so the text does not block presses
  // or hovering there.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout()->addWidget(label);
  return label;
}

QPushButton* ModIORows::make_button(const char* name, const char* icon, const QString& hover) {
  auto* button = new QPushButton(this);
  button->setObjectName(name);
  button->setIcon(ModIOImage::icon(icon));
  // The icon's name is kept as a property beside the icon itself; `setup` changes both together
  // when the toggle button switches.
  button->setProperty("icon_name", QString(icon));
  button->setToolTip(hover);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  layout()->addWidget(button);
  return button;
}

// Runs once per row. Only the chosen kind's buttons are created and the other pointers stay null,
// so `kind` must not change afterwards: `setup` would then use a null widget.
void ModIORows::build() {
  built_ = true;
  name_ = make_label("Name");
  name_->setMinimumWidth(NAME_MIN_WIDTH);
  if (kind == KIND_GUIDE) {
    secondary_ = make_label("Details");
    open_btn_ = make_button("OpenButton", "globe", "Open this guide on Trovix");
    // The lambda reads the member at press time rather than capturing a record, so it stays
    // correct after another `setup`.
    connect(open_btn_, &QPushButton::clicked, this, [this] { Q_EMIT open_pressed(guide); });
  } else if (kind == KIND_EDITOR) {
    toggle_btn_ = make_button("ToggleButton", "collect", QString());
    connect(toggle_btn_, &QPushButton::clicked, this, [this] { Q_EMIT toggle_pressed(collection); });
  } else {
    secondary_ = make_label("Summary");
    mods_btn_ = make_button("ModsButton", "collect", "View this collection's mods");
    page_btn_ = make_button("PageButton", "globe", "Open this collection on Trovix");
    connect(mods_btn_, &QPushButton::clicked, this, [this] { Q_EMIT mods_pressed(collection); });
    connect(page_btn_, &QPushButton::clicked, this, [this] { Q_EMIT page_pressed(collection); });
  }
  // Secondary lines are dimmed to 80 % grey.
  if (secondary_) secondary_->setStyleSheet("color: #cccccc;");
}

void ModIORows::setup(const QJsonObject& record, bool is_member) {
  if (!built_) build();
  if (kind == KIND_GUIDE) {
    guide = record;
    const QString name = text_of(record.value("name"));
    name_->setText(name.isEmpty() ? "Guide" : name);
    QString author;
    const QJsonValue user = record.value("user");
    if (user.isObject()) {
      const QJsonObject u = user.toObject();
      // A `display_name` that is present wins even when its text is empty; `username` serves only
      // when the key is absent.
      author = u.contains("display_name") ? text_of(u.value("display_name")) : text_of(u.value("username"));
    }
    const QString summary = text_of(record.value("summary")).trimmed();
    QString details;
    // The two-argument `arg` fills both places in one pass, so a "%2" inside the author's name is
    // left as it is.
    if (!author.isEmpty() && !summary.isEmpty())
      details = QString("%1 - %2").arg(author, summary);
    else
      details = summary.isEmpty() ? author : summary;
    secondary_->setText(details);
    secondary_->setVisible(!details.isEmpty());
    return;
  }
  collection = record;
  const QString name = text_of(record.value("name"));
  name_->setText(name.isEmpty() ? "Collection" : name);
  if (kind == KIND_EDITOR) {
    toggle_btn_->setIcon(ModIOImage::icon(is_member ? "uncollect" : "collect"));
    toggle_btn_->setProperty("icon_name", QString(is_member ? "uncollect" : "collect"));
    toggle_btn_->setToolTip(is_member ? "Remove from this collection" : "Add to this collection");
    return;
  }
  const QString summary = text_of(record.value("summary")).trimmed();
  secondary_->setText(summary);
  secondary_->setVisible(!summary.isEmpty());
}

// Has no effect before the first `setup` or on guide and editor rows, where the page button does
// not exist.
void ModIORows::set_page_visible(bool visible) {
  if (page_btn_) page_btn_->setVisible(visible);
}

}  // namespace app
