#pragma once
// A registry of named diagnostic values that any code can set while developing and that a debug
// label shows on screen, one line per value. In a normal run both switches are off and recording
// costs one call through a pointer that does nothing.

#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "engine/Variant.h"

namespace app {

class DebugRegistry : public QObject {
  Q_OBJECT

 public:
  static inline const QString DEBUG_ACTIVATE_AI = QStringLiteral("debug_activate_ai");

  // The current instance. A constructed registry becomes current while it lives (tests build their
  // own); when none exists one is made on first use.
  static DebugRegistry& instance();

  explicit DebugRegistry(QObject* parent = nullptr);
  ~DebugRegistry() override;
  DebugRegistry(const DebugRegistry&) = delete;
  DebugRegistry& operator=(const DebugRegistry&) = delete;

  // The debug label shows the registry.
  bool enabled = false;
  // Together with `enabled`, makes recording effective.
  bool text_enabled = false;
  // Computer-controlled play, flipped by the action "debug_activate_ai".
  bool ai_enabled = false;

  // Chooses the recorder once: storing when both switches are on, ignoring otherwise. Later changes
  // of the switches do not change it.
  void enter_tree();
  bool is_recording() const { return dbg_function == &DebugRegistry::store; }

  // Hands the pair to the recorder: the value replaces the id's entry, a new id goes at the end.
  void dbg(const engine::Variant& id, const engine::Variant& value);
  // Records only when value >= min_.
  void dbg_count(const engine::Variant& id, const engine::Variant& value, const engine::Variant& min_ = 1);
  // Records when the id has no entry yet or its entry is below value: the entry keeps the largest.
  void dbg_max(const engine::Variant& id, const engine::Variant& value);
  // Removes the entry, whatever the recorder.
  void dbg_remove(const engine::Variant& id);

  // "id: value" for every entry, in order of first recording.
  std::vector<std::string> lines() const;
  const engine::Dictionary& items() const { return items_; }

  // The per-frame input step: a fresh press of "debug_activate_ai" (not a key repeat) flips
  // ai_enabled once.
  void on_action_pressed(const QString& action, bool is_repeat = false);

 Q_SIGNALS:
  void ai_enabled_changed(bool on);

 private:
  using Recorder = void (DebugRegistry::*)(const engine::Variant&, const engine::Variant&);
  void store(const engine::Variant& id, const engine::Variant& value);
  void ignore(const engine::Variant& id, const engine::Variant& value);

  Recorder dbg_function = &DebugRegistry::ignore;
  engine::Dictionary items_;
  DebugRegistry* previous_ = nullptr;
};

}  // namespace app
