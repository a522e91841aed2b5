#include "mods/chars/ModArchiveScan.h"

namespace mods::chars {

std::vector<std::string> _zip_mod_folders(const std::vector<std::string>&) { return {}; }
std::string _mod_cache_signature(const std::vector<std::string>&, const std::vector<std::string>&) { return {}; }

ModArchiveScan::~ModArchiveScan() {
  stop_ = true;
  if (loadThread2.joinable()) loadThread2.join();
}
void ModArchiveScan::start(ScanConfig config) { config_ = std::move(config); }
bool ModArchiveScan::poll() { return _mods_finished; }
void ModArchiveScan::force_finish_mods(const std::string&) {}
void ModArchiveScan::_join_mod_thread() {}
std::string ModArchiveScan::loading_character() const { return {}; }
std::string ModArchiveScan::loading_progress() const { return {}; }
ScanResults ModArchiveScan::load_mods(const ScanConfig&, const std::vector<std::string>&,
                                      const std::function<void(const std::string&, const std::string&)>&,
                                      const std::atomic<bool>*) {
  return {};
}
void ModArchiveScan::_load_mod_zip(const ScanConfig&, const std::string&, const std::vector<std::string>&,
                                   ScanResults&) {}
void ModArchiveScan::on_mods_load_finished() {}

}  // namespace mods::chars
