#pragma once
// Pictures for the browser's cards and pages. Thumbnails come from the disk cache ("thumb_<id>.img" in
// "modio_cache") or are downloaded through the repository client, a few at a time, in asking order (a
// stalled one is ended by the client, so it holds up no other for long);
// every decode runs on a worker thread so the main thread only places finished textures. Each key
// (a thumbnail's item id, or a page's slot) carries a generation: a load that was replaced or
// forgotten is dropped when its answer arrives, so it never shows.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/screens/browser/images/ModIOImage.h"

namespace repository {
class ModIO;
}

namespace app {

class ThumbnailLoader : public QObject {
  Q_OBJECT

 public:
  static constexpr int MAX_PARALLEL_LOADS = 4;
  // Most bytes of thumbnail frames kept in memory; the least recently asked for go first.
  static constexpr qsizetype TEXTURE_CACHE_BYTES = 64 * 1024 * 1024;

  explicit ThumbnailLoader(QObject* parent = nullptr);
  ~ThumbnailLoader() override;

  // Unset: the run's repository client (RepositoryServices) and the user data folder's "modio_cache".
  void set_modio(repository::ModIO* modio) { modio_ = modio; }
  void set_cache_dir(std::filesystem::path dir) { cache_dir_ = std::move(dir); }
  std::filesystem::path cache_dir() const;

  // A card's logo: the memory copy, else the cached file, else a download (the first address asked
  // for an id wins until it is done). Answered by thumbnail_ready when there is a picture.
  void request_thumbnail(const QString& mod_id, const QString& url);
  // A page's picture (logo, gallery) into a slot, bounded by max_size; a newer load into the same slot
  // replaces this one. Answered by image_loaded with the token returned, only when still current.
  int load(const QString& slot, const QString& url, int max_size);
  // Drops whatever is under way for the key: its answer will not show.
  void forget(const QString& key);

  ModIOTexture texture(const QString& mod_id) const { return textures_.value(mod_id).texture; }
  qsizetype texture_bytes() const { return texture_bytes_; }
  int running() const { return running_; }
  bool is_busy() const { return running_ > 0; }
  int queued() const { return static_cast<int>(queue_.size()); }
  // Decodes started and not yet delivered.
  int decoding() const { return decoding_; }
  // Waits for the worker threads (tests and shutdown).
  void wait_for_decodes() { pool_.waitForDone(); }

 Q_SIGNALS:
  void thumbnail_ready(const QString& mod_id, const app::ModIOTexture& texture);
  void image_loaded(const QString& slot, int token, const app::ModIOTexture& texture);

 private:
  struct Job {
    QString key;
    QString url;
    int max_size = 0;
    int generation = 0;
    bool thumbnail = false;
    std::filesystem::path cache_file;  // empty: not cached
  };

  repository::ModIO* modio() const;
  void decode_cached(Job job);
  void enqueue(Job job);
  void pump();
  void on_received(Job job, bool ok, const QByteArray& bytes);
  // Decodes (and first writes the cache file, when given bytes to keep) on a worker thread.
  void decode_async(Job job, QByteArray bytes, bool from_cache);
  void deliver(const Job& job, const ModIOTexture& texture, bool from_cache);
  bool current(const Job& job) const { return generations_.value(job.key) == job.generation; }
  void keep_texture(const QString& key, const ModIOTexture& texture);

  struct Kept {
    ModIOTexture texture;
    qsizetype bytes = 0;
    std::uint64_t used = 0;
  };

  repository::ModIO* modio_ = nullptr;
  std::optional<std::filesystem::path> cache_dir_;
  QThreadPool pool_;
  QList<Job> queue_;
  int running_ = 0;
  int decoding_ = 0;
  QHash<QString, int> generations_;
  QHash<QString, bool> pending_thumbs_;
  QHash<QString, Kept> textures_;
  qsizetype texture_bytes_ = 0;
  std::uint64_t use_clock_ = 0;
};

}  // namespace app
