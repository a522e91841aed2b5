#pragma once
// The card of one mod in the browser's grid: for now its name and summary, both from the service and
// so in plain-text labels. The thumbnail, the subscribe and page buttons and the install state join
// it with the browser's actions.

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;

namespace app {

class ModIOBrowserRow : public QWidget {
  Q_OBJECT

 public:
  explicit ModIOBrowserRow(QWidget* parent = nullptr);

  QString mod_id;
  QJsonObject record;
  bool subscribed = false;
  bool compact = false;

  void setup(const QJsonObject& mod, bool is_subscribed);
  void set_compact(bool value);
  void set_card_width(int pixels);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QLabel* name_label() const { return name_; }
  QLabel* summary_label() const { return summary_; }

 private:
  QLabel* name_ = nullptr;
  QLabel* summary_ = nullptr;
  int card_width_ = 0;
};

}  // namespace app
