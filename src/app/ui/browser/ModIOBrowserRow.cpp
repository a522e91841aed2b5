/*
 * Shows one mod as a card and keeps the mod's raw record beside the labels made from it. setup()
 * fills the card from a JSON object, set_compact() decides whether the summary may show, and
 * set_card_width() feeds the size hints the surrounding layout reads.
 */
#include "app/ui/browser/ModIOBrowserRow.h"

#include <QJsonValue>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/browser/ModIOTabView.h"

namespace app {

namespace {

// A numeric id goes through qint64 because a double printed directly would turn 1234567 into
// "1.23457e+06". A value that is neither number nor string gives an empty id.
QString id_text(const QJsonValue& id) {
  if (id.isDouble()) return QString::number(static_cast<qint64>(id.toDouble()));
  return id.toString();
}

}  // namespace

ModIOBrowserRow::ModIOBrowserRow(QWidget* parent) : QWidget(parent) {
  setObjectName("ModIOBrowserRow");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#ModIOBrowserRow { background-color: #262c3a; border-radius: 3px; }");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 3, 4, 3);
  layout->setSpacing(1);
  name_ = new QLabel(this);
  name_->setObjectName("Name");
  summary_ = new QLabel(this);
  summary_->setObjectName("Summary");
  for (QLabel* label : {name_, summary_}) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  summary_->setStyleSheet("color: #cccccc;");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  layout->addStretch(1);
  set_card_width(ModIOTabView::CARD_WIDTH);
}

void ModIOBrowserRow::setup(const QJsonObject& mod, bool is_subscribed) {
  record = mod;
  mod_id = id_text(mod.value("id"));
  subscribed = is_subscribed;
  const QString name = mod.value("name").toString();
  name_->setText(name.isEmpty() ? "Mod" : name);
  const QString summary = mod.value("summary").toString().trimmed();
  summary_->setText(summary);
  // set_compact() applies the same two conditions, so the two may be called in either order.
  summary_->setVisible(!summary.isEmpty() && !compact);
}

void ModIOBrowserRow::set_compact(bool value) {
  compact = value;
  summary_->setVisible(!summary_->text().isEmpty() && !compact);
  setMinimumHeight(compact ? 0 : 56);
}

// The card's width is what the columns are counted by; the grid may still narrow it a little where
// the scroll bar takes its share.
void ModIOBrowserRow::set_card_width(int pixels) {
  card_width_ = pixels;
  updateGeometry();
}

QSize ModIOBrowserRow::sizeHint() const { return {card_width_, QWidget::sizeHint().height()}; }

QSize ModIOBrowserRow::minimumSizeHint() const {
  // Three quarters of the width, in whole pixels: 201 gives 150.
  return {card_width_ * 3 / 4, QWidget::minimumSizeHint().height()};
}

}  // namespace app
