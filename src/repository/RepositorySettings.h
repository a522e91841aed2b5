#pragma once
// Where the repository service lives and how long its requests may take. The hosts are settings so
// that a stand-in can take the service's place; nothing outside these domains is ever contacted.

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace repository {

struct RepositorySettings {
  // API host templates; "%1" is the game id in decimal.
  QString api_host_template = "g-%1.api.trovix.io";
  QString test_api_host_template = "g-%1.api-test.trovix.io";
  QString web_domain = "trovix.io";
  QString api_domain = "api.trovix.io";
  QString media_domain = "trovix-media.net";
  QString store_content_domain = "kestro-usercontent.net";
  QStringList store_image_hosts = {"avatars.kestro.net", "shared.kestro.net", "clan.kestro.net"};
  QString web_origin = "https://trovix.io";
  // Hosts a mod page's video links may open on (besides the service's own), exactly as named.
  QStringList video_hosts = {"www.youtube.com", "youtube.com", "m.youtube.com", "youtu.be"};
  std::int64_t default_game_id = 4127;
  QString default_web_url = "https://trovix.io/g/stillframe";

  int read_timeout_ms = 20000;
  int write_timeout_ms = 30000;
  // A mod file's whole transfer, and the largest one taken (tests lower it to reach it quickly).
  int download_timeout_ms = 600000;
  // A mod file's download that sends nothing for this long ends then.
  int download_idle_timeout_ms = 60000;
  // A picture that brings fewer than image_stall_bytes in any image_stall_window_ms is ended: a
  // dripping host holds no other picture up for long.
  int image_stall_window_ms = 4000;
  std::int64_t image_stall_bytes = 1024;
  std::int64_t download_cap_bytes = std::int64_t{4} * 1024 * 1024 * 1024;  // MAX_DOWNLOAD_BYTES

  // Transport mapping: when set, every request goes to this loopback address and port while the
  // certificate is still checked against the service's own host name.
  QString transport_host;
  int transport_port = -1;
  // Extra trusted roots (the stand-in's certificate).
  QList<QSslCertificate> extra_ca;
};

}  // namespace repository
