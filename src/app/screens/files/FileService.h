#pragma once
// The one file manager of a run. It lives as long as the Global it was made for (a run; tests make a
// Global each), so deletions queued for the next start are done when a later run makes its own, before
// anything reads the folders.

namespace files {
class FileManager;
}

namespace app {

class Global;

// The run's file manager over the global's per-user data folder, made on first use.
files::FileManager& file_manager(Global& global);

}  // namespace app
