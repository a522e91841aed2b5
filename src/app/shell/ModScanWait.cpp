/*
 * Polls the archive scan once a frame until it has finished, updating the label meanwhile.
 */
#include "app/shell/ModScanWait.h"

#include "mods/chars/ModArchiveScan.h"

namespace app {

ModScanWait::ModScanWait(mods::chars::ModArchiveScan& scan, QLabel* label, std::function<std::int64_t()> clock_ms,
                         std::function<void()> ended)
    : scan_(scan), label_(label), clock_ms_(std::move(clock_ms)), ended_(std::move(ended)) {
  started_ms_ = clock_ms_();
  // Polls at once, so with a scan that has already finished `ended` runs inside this constructor.
  frame();
}

bool ModScanWait::frame() {
  if (over_) return true;
  // The limit is exclusive: at 20000 ms the wait goes on, at 20001 it is forced. The state is then
  // read again below.
  if (!scan_.mods_finished() && clock_ms_() - started_ms_ > FORCE_AFTER_MS)
    scan_.force_finish_mods(scan_.loading_character());
  if (!scan_.mods_finished()) {
    if (label_) {
      const std::string character = scan_.loading_character();
      const std::string progress = scan_.loading_progress();
      label_->setText(character.empty() ? QStringLiteral("Loading mods...")
                                        : QStringLiteral("Loading mods: %1 (%2)")
                                              .arg(QString::fromStdString(character), QString::fromStdString(progress)));
      label_->show();
      label_->raise();
    }
    return false;
  }
  // Set before the callback, so `ended` runs once even if it leads back into frame().
  over_ = true;
  if (label_) label_->hide();
  if (ended_) ended_();
  return true;
}

}  // namespace app
