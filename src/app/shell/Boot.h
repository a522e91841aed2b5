#pragma once
// The start-up screen: a turning coin all the time and, with the option show_boot_ui, a status panel
// with the current step, a progress bar, the version, the elapsed time and, once loading stalls, the
// last steps. It runs the mod loader and the character cache in turn and then asks for the main scene.
//
// It is driven from outside: process_frame once per frame with the frame's duration. The clock is the
// program's millisecond clock (the one the mod loader stamps its steps with); tests pass their own.

#include <cstdint>
#include <functional>
#include <vector>

#include <QList>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/core/CharacterCache.h"

class QFrame;
class QLabel;
class QProgressBar;
class QScrollArea;

namespace app {

class Global;
class SpinPicture;

class Boot : public QWidget {
  Q_OBJECT

 public:
  static constexpr int MAX_LOG_LINES = 40;
  // Where the spinner goes while the status panel is up.
  static constexpr int CORNERS_UI_Y = -108;

  using Clock = std::function<std::int64_t()>;
  using Done = std::function<void()>;
  // A step that finishes later: it calls `done` once, possibly from a later frame.
  using Task = std::function<void(Done done)>;

  // What the screen needs of the mod loader. Both stay empty while the game has none.
  struct ModLoaderHooks {
    // Loads mods with this screen as the progress receiver.
    std::function<void(Boot& receiver, Done done)> start;
    // The clock value of the loader's latest step, 0 before its first.
    std::function<std::int64_t()> last_step_ms;
  };

  // An empty clock uses the program clock.
  explicit Boot(Global& global, QWidget* parent = nullptr, Clock clock = {});
  ~Boot() override;

  // Settings (set before ready()).
  double spin_seconds = 1.8;
  double stall_seconds = 10.0;
  QColor stall_color = QColor::fromRgbF(1.0f, 0.42f, 0.36f);

  void set_mod_loader(ModLoaderHooks hooks) { mod_loader_ = std::move(hooks); }
  void set_characters_refresh(Task task) { characters_refresh_ = std::move(task); }
  // The characters step refreshes Global's character cache through `load`, a frame passing after
  // every fourth character.
  void use_characters_cache(CharacterCache::Loader load);
  // Runs fn at the start of the next frame, for steps that give the frame up while they work. Calls
  // still queued when the screen goes are dropped.
  void call_next_frame(Done fn) { next_frame_.push_back(std::move(fn)); }
  // Adds a spinner picture at the end of SpinHolder. Two coin faces are there from the start.
  void add_spin_picture(SpinPicture* picture);

  // The screen is on: start the clock, show the version, lay out the panel and start the sequence at
  // the end of this frame.
  void ready();
  // One frame of d seconds: the spinner, the elapsed or stall text, and the sequence's frame waits.
  void process_frame(double delta_seconds);

  // The mod loader's reports.
  void set_status(const QString& text);
  void set_detail(const QString& text);
  void set_progress(double percent);
  void add_log(const QString& text);

  const QStringList& log_lines() const { return log_lines_; }
  bool stalled() const { return stalled_; }
  int spin_index() const { return spin_index_; }
  double progress() const { return progress_; }
  double elapsed_opacity() const { return elapsed_opacity_; }
  bool sequence_finished() const { return step_ == Step::Done; }

  static std::int64_t program_clock_ms();

 Q_SIGNALS:
  // The sequence is over: the main scene may take over.
  void finished();

 private:
  enum class Step { Idle, WaitBeforeWork, ModLoader, Characters, WaitBeforeMain, Done };

  void build();
  void advance_spinner(double delta_seconds);
  void update_elapsed();
  void apply_time_color();
  void refresh_log_label();
  void begin_sequence();
  void run_mod_loader();
  void run_characters_refresh();
  void finish_work();
  std::int64_t now() const { return clock_(); }

  Global& global_;
  Clock clock_;
  ModLoaderHooks mod_loader_;
  Task characters_refresh_;

  QFrame* ui_ = nullptr;
  QLabel* percent_label_ = nullptr;
  QLabel* version_label_ = nullptr;
  QLabel* status_label_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QLabel* detail_label_ = nullptr;
  QLabel* elapsed_label_ = nullptr;
  QScrollArea* log_panel_ = nullptr;
  QLabel* log_label_ = nullptr;
  QWidget* corners_ = nullptr;
  QWidget* spin_holder_ = nullptr;
  QList<SpinPicture*> pictures_;

  int spin_index_ = 0;
  bool spin_side_ = true;
  double spin_time_ms_ = 0.0;
  QColor normal_time_color_ = Qt::white;
  QStringList log_lines_;
  std::int64_t start_time_ = 0;
  bool stalled_ = false;
  double elapsed_opacity_ = 1.0;
  QColor applied_time_color_;
  double progress_ = 0.0;

  Step step_ = Step::Idle;
  int frames_left_ = 0;
  std::vector<Done> next_frame_;
};

}  // namespace app
