#pragma once
// Custom fighters: the registry of fighters that mods add, the fighter ids, the load queue with its
// one loader thread, and the finish steps it hands back to the main thread.
//
// Threads. Everything here belongs to the main thread except what a load job does on the loader
// thread: the job reads and parses through a private copy of the resource tree (the mounts are
// immutable and their reads serialised) and converts into private structures; nothing the main
// thread reads is changed there. The job's result (mounts, the parsed fighter scene, texts) is
// published on the main thread by `drain_finish_steps`, which the app calls once a frame and the
// headless tool after `load_now`: only then are packs mounted, the scene registered at its path and
// the fighter entered in the character registry. Lua never runs on the loader thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/ResourceTree.h"
#include "engine/Scene.h"
#include "engine/Variant.h"
#include "mods/chars/ModArchiveScan.h"

namespace engine {
class ClassRegistry;
class SceneLoader;
}  // namespace engine

namespace sim {
class CharacterRegistry;
}

namespace mods {
class LuaSandbox;
}

namespace mods::chars {

struct PreloadedTextures;

inline constexpr std::string_view MISSING_FILES_ERROR = "ERROR - these files are missing:";
inline constexpr std::string_view SCENE_FAILED_ERROR = "ERROR - scene failed to load:";
inline constexpr std::string_view HIDDEN_LABEL = "Opponent's Character";

// "F-" + package MD5 + "__" + name, with every character a node name may not hold removed.
std::string fighter_id(std::string_view package_md5, std::string_view name);
// Removes . : @ / " % from the text.
std::string strip_node_name_chars(std::string_view text);
// The text after the first "__" up to the next "__" (or the end); a text without "__" is its own.
std::string getCharName(std::string_view name);
// The name begins with "F-".
bool isCustomChar(std::string_view name);
// A button row's height for the number of rows: 60 for one, 38 for two or three, 140 / rows for four
// or more, rows above 5 counting as 5.
int getButtonHeight(int rows);
// "res://Folder" for "res://Folder/sub/Scene"; empty for a path without a folder.
std::string mod_folder_of(std::string_view scene_path);

// One registered fighter, as the mod passed it.
struct CharEntry {
  std::string name;
  std::string scene_path;
  std::string button_text;
};

// The placeholder a button shows before its fighter is loaded (read from the scene's text).
struct Placeholder {
  // res:// path of the portrait image; the default placeholder when the scene names none usable.
  std::string portrait_path;
  bool use_extra_color_1 = false;
  bool use_extra_color_2 = false;
  engine::Color extra_color_1{0.0, 0.0, 0.0, 1.0};
  engine::Color extra_color_2{0.0, 0.0, 0.0, 1.0};
  // Issues found while reading (a broken portrait reference): shown, never swapped for a bare fighter.
  std::vector<std::string> issues;
};

// What a load job may change, prepared on the loader thread and published on the main thread.
struct LoadJobContext {
  // The job's own view of res://: mount freshly made packs here so that the rest of the job sees
  // them. Never the main thread's tree.
  engine::ResourceTree& tree;
  // Mounts the main thread puts over res:// in the finish step, in order.
  std::vector<std::shared_ptr<const engine::ResourceMount>> publish_mounts;
  // charPackages entries to record in the finish step (manifest name -> cache pack path).
  std::map<std::string, std::string> char_packages;
  // Issues of a load that went on (the import warning label's list for the fighter).
  std::vector<std::string> import_warnings;
  bool has_import_warnings = false;
  // The progress text shown by the loading label (thread-safe).
  std::function<void(const std::string&)> set_loading_text;
  // Facts of the job.
  std::string id, folder, scene_path, label_name;
  // The scan's results as they were when the job started, with the packs recorded by this run's
  // imports since (read-only copy).
  const ScanResults& scan;
  // The textures decoded ahead of the scene (none without a decoder); handed to the finish step.
  std::shared_ptr<const PreloadedTextures> preloaded;
};

// The asset import of a mod folder: gives the missing files (empty: the load goes on). Runs on the
// loader thread; must only touch `ctx` and private files.
using ImportStep = std::function<std::vector<std::string>(LoadJobContext& ctx)>;

// A finished job, handed to the main thread.
struct CharLoadFinish {
  std::string button;  // the pressed button's node name, empty for none
  std::vector<std::string> missing;
  std::shared_ptr<const engine::Scene> scene;  // the fighter scene, null when none was built
  std::string scene_path;
  std::string id;
  bool hide_name = false;
  bool selected = false;  // set by the finish step: the button should run its selection step
  // The job's pre-decoded textures (by image path), now the main thread's.
  std::shared_ptr<const PreloadedTextures> preloaded;
};

struct CustomCharactersConfig {
  // The main thread's resource tree and scene loader: published into, on the main thread only.
  engine::ResourceTree* tree = nullptr;
  engine::SceneLoader* scenes = nullptr;
  // name_paths of Global.
  sim::CharacterRegistry* characters = nullptr;
  const engine::ClassRegistry* classes = nullptr;
  // The asset import; unset, nothing is converted and the scene check alone decides.
  ImportStep import;
  // add_character_folder of the mod loader (the online lists' character mods).
  std::function<void(const std::string& folder)> add_character_folder;
};

class CustomCharacters {
 public:
  explicit CustomCharacters(CustomCharactersConfig config);
  // Joins the loader thread (a running job finishes; queued ones are dropped).
  ~CustomCharacters();
  CustomCharacters(const CustomCharacters&) = delete;
  CustomCharacters& operator=(const CustomCharacters&) = delete;

  // ---- the mod scan's results (main thread)
  // The scan has ended: its results become the registry's; pending registrations run now.
  void set_scan_results(const ScanResults& results);
  bool loaded_mods() const { return loaded_mods_; }
  const ScanResults& scan() const { return scan_; }

  // ---- registry (main thread)
  // Registers a fighter; before the scan has ended the call waits (is kept and run by
  // set_scan_results). A folder in no scanned package is not registered.
  void addCustomChar(const std::string& name, const std::string& scene_path, const std::string& button_text = "");
  void update_fighter_vars(const std::string& name, const std::string& scene_path, const std::string& button_text);
  std::string retro_charName(std::string_view id) const;
  std::optional<std::size_t> char_index_for(std::string_view id) const;
  // The name a fighter was registered under ("Dr. Ray"), which its id keeps only in part (an id holds
  // no dot); an id not registered here: its display name.
  std::string registered_name(std::string_view id) const;
  // The package MD5 holding the folder, or none (the Part's -1).
  std::optional<std::string> folder_to_hash(std::string_view folder) const;
  bool _hash_has_folder(std::string_view md5, std::string_view folder) const;
  // The first id registered from the folder, or none.
  std::optional<std::string> folder_to_name(std::string_view folder) const;
  // The placeholder of a registered id, read from its scene's text on first use.
  const Placeholder& placeholder(const std::string& id);

  std::vector<CharEntry> charList;
  // The id of each charList entry, same order.
  std::vector<std::string> charIds;
  std::vector<CharEntry> buttonsToLoad;
  std::map<std::string, std::string> name_to_folder;
  std::map<std::string, std::size_t> name_to_index;
  std::vector<std::string> loadedChars;
  std::map<std::string, Placeholder> placeholders;  // charPortrait and charExColors
  std::string curModFolder, curFighter, curBttName;

  // ---- load queue
  // Queues a load of charList[index] (main thread). `button` is the pressed button's node name.
  void start_char_load(std::size_t index, bool hide_name = false, const std::string& button = "");
  // The queue is empty, no worker takes jobs and no finish step is pending.
  bool loads_settled() const;
  // Runs the finish steps the worker posted (main thread, every frame); gives them to `on_finish`
  // after publishing. Returns how many ran.
  std::size_t drain_finish_steps();
  // Called by drain_finish_steps for each finished job, after its results are published (the UI's
  // hover display, warning label, selection step).
  std::function<void(const CharLoadFinish&)> on_finish;
  // Headless: prepares and publishes one fighter on this thread, through the same steps. Empty on
  // success; else the missing list.
  std::vector<std::string> load_now(std::size_t index);
  // Waits until the worker is idle (tests, buffered match start).
  void join_loader();

  // Texts written by both threads: read copies.
  bool currentlyLoading() const;
  std::string loadingText() const;
  std::map<std::string, std::string> errorMessage() const;
  std::map<std::string, std::vector<std::string>> importWarnings() const;
  std::map<std::string, std::string> charPackages() const;
  // Forgets the cache packs (their files are being deleted).
  void clear_charPackages();
  int load_finishes_pending() const;

 private:
  struct Job {
    std::size_t index = 0;
    bool hide_name = false;
    std::string button;
    // The job's own copies, whatever the current fighter becomes meanwhile.
    CharEntry entry;
    std::string id, folder;
    bool already_loaded = false;
    std::shared_ptr<const engine::ResourceTree> tree;
    std::shared_ptr<const ScanResults> scan;
  };
  struct Prepared;
  void worker_loop();
  std::optional<Job> make_job(std::size_t index, bool hide_name, const std::string& button);
  std::unique_ptr<Prepared> prepare(const Job& job);
  void publish(Prepared& prepared);
  void set_text(std::string text);

  CustomCharactersConfig config_;
  ScanResults scan_;
  bool loaded_mods_ = false;
  std::vector<CharEntry> waiting_registrations_;

  mutable std::mutex mutex_;  // guards everything below
  std::deque<Job> _load_queue;
  bool _load_worker_done = true;
  int _load_finishes_pending = 0;
  bool currentlyLoading_ = false;
  bool stopping_ = false;
  std::string loadingText_;
  std::map<std::string, std::string> errorMessage_;
  std::map<std::string, std::vector<std::string>> importWarnings_;
  std::map<std::string, std::string> charPackages_;
  std::vector<std::unique_ptr<Prepared>> finished_;
  std::thread loadThread;
};

// Mods' entry scripts get the global `css_instance` with css_instance:addCustomChar(name, path[,
// text]) (main thread). Calls made before a registry exists are kept for the first one.
// The queries kept for mods: isCustomChar, getCharName, retro_charName, char_index_for (nil for
// none), folder_to_name and folder_to_hash (-1 for none), dict_findKey (the first key in key order,
// numbers then texts, else -1), getButtonHeight, and updateButtonHeight and on_searched, which do
// nothing. Arguments are type-checked; the registry's queries refuse other threads.
void bind_css_instance(LuaSandbox& sandbox);
// The registry mods' calls go to (the constructor sets it; null when it goes).
CustomCharacters* css_instance();
// The registrations kept until a registry exists; a mod that fails to start takes back those it made.
std::size_t early_registration_count();
void drop_early_registrations_from(std::size_t count);

}  // namespace mods::chars
