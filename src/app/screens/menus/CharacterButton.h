#pragma once
// One character of the select screen: a push button with the character's portrait and its listed
// name. Each time it becomes visible it asks the select screen for the portrait to show, so that a
// character changed meanwhile shows as it is now. The search bar tints the buttons that do not match.

#include <memory>

#include <QColor>
#include <QPointer>
#include <QPushButton>

#include "engine/Scene.h"

namespace app {

class CharacterSelect;

class CharacterButton : public QPushButton {
  Q_OBJECT

 public:
  static constexpr int BUTTON_WIDTH = 92;
  static constexpr int BUTTON_HEIGHT = 40;
  static constexpr int PORTRAIT_SIZE = 34;

  CharacterButton(const QString& text, std::shared_ptr<const engine::Scene> scene, CharacterSelect* select,
                  QWidget* parent = nullptr);

  const std::shared_ptr<const engine::Scene>& character_scene() const { return character_scene_; }
  // A custom fighter's button gets its scene once the fighter is loaded.
  void set_character_scene(std::shared_ptr<const engine::Scene> scene) { character_scene_ = std::move(scene); }
  CharacterSelect* char_select() const;
  // Opaque white draws the button unchanged; any other colour multiplies it.
  void set_tint(const QColor& tint);
  QColor tint() const { return tint_; }
  void on_visibility_changed();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<const engine::Scene> character_scene_;
  QPointer<CharacterSelect> char_select_;
  QColor tint_ = Qt::white;
};

}  // namespace app
