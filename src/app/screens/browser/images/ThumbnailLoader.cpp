/*
 * Fetches, decodes and remembers pictures, handing finished ones out by signal. A thumbnail
 * request tries memory, then decode_async on its cache file, and goes through enqueue to a
 * download when that gives nothing; load goes straight to enqueue. From there pump starts
 * downloads, on_received passes the bytes to decode_async, and deliver ends the trip. Workers hold
 * copies of the job and leave the maps and counters alone. pump, on_received and deliver each test
 * current(), since a key may be reloaded or forgotten between the stages.
 */
#include "app/screens/browser/images/ThumbnailLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include <system_error>

#include "app/core/RepositoryServices.h"
#include "engine/Files.h"
#include "repository/ModIO.h"

namespace app {

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent) {
  // Two workers: decodes never queue behind a slow one for long, and never crowd the game's frames.
  pool_.setMaxThreadCount(2);
}

ThumbnailLoader::~ThumbnailLoader() { pool_.waitForDone(); }

std::filesystem::path ThumbnailLoader::cache_dir() const {
  return cache_dir_ ? *cache_dir_ : engine::user_data_dir() / "modio_cache";
}

repository::ModIO* ThumbnailLoader::modio() const {
  return modio_ ? modio_ : RepositoryServices::current().modio;
}

void ThumbnailLoader::request_thumbnail(const QString& mod_id, const QString& url) {
  if (url.isEmpty() || mod_id.isEmpty()) return;
  if (const auto known = textures_.find(mod_id); known != textures_.end()) {
    known->used = ++use_clock_;
    Q_EMIT thumbnail_ready(mod_id, known->texture);
    return;
  }
  if (pending_thumbs_.value(mod_id)) return;
  // The mark stays through cache read, download and decode. A path that ends without a picture has
  // to remove it, or the id could not be requested again.
  pending_thumbs_.insert(mod_id, true);
  Job job;
  job.key = mod_id;
  job.url = url;
  job.max_size = ModIOImage::THUMB_SIZE;
  job.generation = generations_.value(mod_id);
  job.thumbnail = true;
  job.cache_file = ModIOImage::thumb_path(cache_dir(), mod_id);
  if (job.cache_file.empty()) {
    enqueue(job);
    return;
  }
  decode_async(job, {}, true);
}

int ThumbnailLoader::load(const QString& slot, const QString& url, int max_size) {
  // Raising the number outdates the slot's earlier job wherever it is: with 3 stored, this load
  // gets 4 and a job carrying 3 fails current(). An empty address thus only cancels.
  const int generation = generations_.value(slot) + 1;
  generations_.insert(slot, generation);
  Job job;
  job.key = slot;
  job.url = url;
  job.max_size = max_size;
  job.generation = generation;
  if (!url.isEmpty()) enqueue(job);
  return generation;
}

void ThumbnailLoader::forget(const QString& key) {
  // The raised generation covers jobs already downloading or decoding, which are not recalled;
  // those still waiting are taken from the queue below.
  generations_.insert(key, generations_.value(key) + 1);
  pending_thumbs_.remove(key);
  queue_.removeIf([&](const Job& job) { return job.key == key; });
}

void ThumbnailLoader::enqueue(Job job) {
  // A refused address never waits behind a running download: cache reads come back in any order,
  // so it may arrive while one runs.
  repository::ModIO* client = modio();
  if (!client || !client->is_allowed_image_url(job.url)) {
    if (job.thumbnail && current(job)) pending_thumbs_.remove(job.key);
    return;
  }
  queue_.append(std::move(job));
  pump();
}

void ThumbnailLoader::pump() {
  repository::ModIO* client = modio();
  while (running_ < MAX_PARALLEL_LOADS && !queue_.isEmpty()) {
    const Job job = queue_.takeFirst();
    // Tested again because things may have changed while the job waited. A stale job leaves the
    // pending mark alone, as it may belong to a newer request for the same id.
    if (!client || !current(job) || !client->is_allowed_image_url(job.url)) {
      if (job.thumbnail && current(job)) pending_thumbs_.remove(job.key);
      continue;
    }
    ++running_;
    client->get_image(job.url, this, [this, job](bool ok, const QByteArray& bytes, int) {
      on_received(job, ok, bytes);
    });
  }
}

void ThumbnailLoader::on_received(Job job, bool ok, const QByteArray& bytes) {
  // The download slot is freed before the decode, so slow decoding does not hold up the queue;
  // pump below fills the slot again.
  --running_;
  if (ok && current(job) && !bytes.isEmpty() && bytes.size() <= repository::MAX_IMAGE_BYTES) {
    decode_async(job, bytes, false);
  } else if (job.thumbnail && current(job)) {
    pending_thumbs_.remove(job.key);
  }
  pump();
}

void ThumbnailLoader::decode_async(Job job, QByteArray bytes, bool from_cache) {
  QPointer<ThumbnailLoader> self(this);
  ++decoding_;
  pool_.start([self, job, bytes = std::move(bytes), from_cache] {
    ModIOTexture texture;
    if (from_cache) {
      texture = ModIOImage::read_cached_texture(job.cache_file, job.max_size);
    } else {
      if (!job.cache_file.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(job.cache_file.parent_path(), ignored);
        // The bytes as they came; a file that cannot be written is simply not cached.
        QFile file(QString::fromStdString(job.cache_file.string()));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
      }
      texture = ModIOImage::texture_from_bytes(bytes, job.max_size);
    }
    // Queued to the application object, so deliver runs on its thread and not on the worker. The
    // loader may be gone by then, hence the QPointer test just before use.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, job, texture, from_cache] {
          if (self) self->deliver(job, texture, from_cache);
        },
        Qt::QueuedConnection);
  });
}

void ThumbnailLoader::deliver(const Job& job, const ModIOTexture& texture, bool from_cache) {
  --decoding_;
  if (!current(job)) return;
  if (job.thumbnail) {
    if (texture.is_null()) {
      // A cached file that does not decode is fetched again; a download that does not is given up.
      if (from_cache) {
        enqueue(job);
      } else {
        pending_thumbs_.remove(job.key);
      }
      return;
    }
    pending_thumbs_.remove(job.key);
    keep_texture(job.key, texture);
    Q_EMIT thumbnail_ready(job.key, texture);
    return;
  }
  if (!texture.is_null()) Q_EMIT image_loaded(job.key, job.generation, texture);
}

void ThumbnailLoader::keep_texture(const QString& key, const ModIOTexture& texture) {
  qsizetype bytes = 0;
  for (const QImage& frame : texture.frames) bytes += frame.sizeInBytes();
  // A replaced entry's bytes leave the total first, or they would be counted twice.
  if (const auto old = textures_.constFind(key); old != textures_.constEnd()) texture_bytes_ -= old->bytes;
  textures_.insert(key, Kept{texture, bytes, ++use_clock_});
  texture_bytes_ += bytes;
  // Cards keep their own copies; the memory copy only spares a later card the disk.
  while (texture_bytes_ > TEXTURE_CACHE_BYTES && textures_.size() > 1) {
    // Linear search for the lowest stamp. The entry just inserted has the highest, and the size
    // test above keeps it even when it alone exceeds the limit. At four bytes a pixel a 190 by 190
    // frame takes 144,400 bytes, so 464 of them fit.
    auto oldest = textures_.begin();
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
      if (it->used < oldest->used) oldest = it;
    texture_bytes_ -= oldest->bytes;
    textures_.erase(oldest);
  }
}

}  // namespace app
