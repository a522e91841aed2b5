#pragma once
// The character select's labels for custom fighters: the loading label, which shows a share of its
// text's characters and fades in, stays and fades out after a load, and the import warning label,
// which names the fighters whose last load failed or went on with import issues.

#include <QLabel>

namespace app {

// A label made the screen's way: plain text, never taken as markup, not in the pointer's way.
QLabel* createLabel(const QString& text, const QString& node_name, int x, int y, QWidget* parent);

class LoadingLabel : public QLabel {
  Q_OBJECT

 public:
  static constexpr int X = 4;
  static constexpr int Y = 345;
  static constexpr const char* NODE_NAME = "Loaded";
  static constexpr const char* FIRST_TEXT = "Character Loaded";

  explicit LoadingLabel(QWidget* parent);

  // The full text; the label shows its visible share of the characters.
  void set_loading_text(const QString& text);
  const QString& loading_text() const { return text_; }
  double visible_ratio() const { return visible_ratio_; }
  bool retracting() const { return retract_loaded_; }

  // Shown whole and kept; fading after a load; hidden at once.
  void loadingLabel_start();
  void loadingLabel_vanish();
  void loadingLabel_stop();
  // The fade by one frame of `delta` seconds.
  void advance(double delta);

 private:
  void show_share();

  QString text_;
  double visible_ratio_ = 0.0;
  double labelTimer = 0.0;
  bool retract_loaded_ = false;
};

class ImportWarningLabel : public QLabel {
  Q_OBJECT

 public:
  static constexpr int X = 4;
  static constexpr int Y = 332;
  static constexpr int MIN_WIDTH = 632;
  static constexpr const char* NODE_NAME = "ImportWarning";
  static QColor color() { return QColor::fromRgbF(1.0f, 0.45f, 0.35f); }

  explicit ImportWarningLabel(QWidget* parent);
};

}  // namespace app
