#pragma once
// The main scene's wait for the character select's mod-archive scan: each frame the archive being
// scanned and its count show on the main menu; a scan still running FORCE_AFTER_MS after the wait
// began is ended by force, named by the archive it was on. `ended` runs once the scan has ended
// (at once when it already had): only then does the launch count as one that got through start-up.

#include <QLabel>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace mods::chars {
class ModArchiveScan;
}

namespace app {

class ModScanWait {
 public:
  static constexpr std::int64_t FORCE_AFTER_MS = 20000;

  // `label` (may be null) shows the progress and hides at the end; `clock_ms` counts milliseconds.
  ModScanWait(mods::chars::ModArchiveScan& scan, QLabel* label, std::function<std::int64_t()> clock_ms,
              std::function<void()> ended);
  // Once a frame; true once the wait is over.
  bool frame();
  bool over() const { return over_; }

 private:
  mods::chars::ModArchiveScan& scan_;
  QPointer<QLabel> label_;
  std::function<std::int64_t()> clock_ms_;
  std::function<void()> ended_;
  std::int64_t started_ms_ = 0;
  bool over_ = false;
};

}  // namespace app
