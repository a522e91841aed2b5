#pragma once
// The prompt shown when the opponent in an online match asks for a resync, answered Yes or No. It is
// hidden until a request comes and hidden again by either answer; a further request while it is shown
// leaves it shown.
//
// Online play connects two points: the network's resync request to _on_resim_requested, and
// `answer_resim_request` to the network's answer (which sends nothing outside online play). Without
// that connection an answer only closes the prompt.

#include <functional>

#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

class ResimRequestScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ResimRequestScreen(QWidget* parent = nullptr);

  // The call point of the answer: true to let the opponent resync, false to refuse.
  std::function<void(bool accept)> answer_resim_request;

  QPushButton* yes_button() const { return yes_; }
  QPushButton* no_button() const { return no_; }

 public Q_SLOTS:
  void _on_resim_requested();
  void _on_ResimYes_pressed();
  void _on_ResimNo_pressed();

 private:
  void answer(bool accept);

  QLabel* question_ = nullptr;
  QPushButton* yes_ = nullptr;
  QPushButton* no_ = nullptr;
};

}  // namespace app
