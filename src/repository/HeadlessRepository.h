#pragma once
// The repository as the headless tool drives it, behind plain types so the tool itself includes no
// Qt: each call runs a core application only for its own length.

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "engine/Expected.h"
#include "repository/RepositorySettings.h"

namespace repository {

// --repository https://127.0.0.1:P (a local stand-in: every service host maps to it at the transport)
// and --repository-ca FILE (its root); anything else is refused.
engine::Expected<void> set_headless_options(const std::optional<std::string>& address,
                                            const std::optional<std::string>& ca_file);
const RepositorySettings& headless_settings();

// The stand-in on 127.0.0.1:port (0: a free one) until stopped; prints {"port", "cert"} once it listens.
// `hostile`: a hostile list mode by its command-line name, empty for none.
int run_standin(int port, const std::string& data, const std::string& hostile, std::ostream& out,
                std::ostream& err);
// The game's mods, one JSON line each; 1 when the service does not answer, 2 when not configured.
int list_mods(std::ostream& out, std::ostream& err);
// The mod's newest file into the user folder's inbox, recorded pending for the next start; one JSON
// line {"id", "name", "file_id", "path"}. 1 when it fails, 2 when not configured or the id is no id.
int download_mod(const std::string& mod_id, std::ostream& out, std::ostream& err);

// Sign-in by e-mail code (HeadlessRepositoryAuth.cpp): asks for the code, reads it from `in`, prints
// "signed in"; the token stays in the user folder for the next command. 0 signed in, 1 refused or
// no answer, 2 not configured.
int sign_in(const std::string& email, std::istream& in, std::ostream& out, std::ostream& err);
int sign_out(std::ostream& out, std::ostream& err);
// The signed-in user's subscribed mods, one JSON line each; 1 when nobody is signed in.
int list_subscribed(std::ostream& out, std::ostream& err);

// Uploads (HeadlessRepositoryUploads.cpp), signed in through the kept token: a new mod with its logo
// and first file (two JSON lines: the mod, then the file), or a new file of a mod (one line). 0 done,
// 1 refused or failed (a JSON line on err), 2 bad arguments or not configured.
int upload_mod(const std::string& name, const std::string& logo, const std::string& zip, std::ostream& out,
               std::ostream& err);
int upload_file(const std::string& mod_id, const std::string& zip, std::ostream& out, std::ostream& err);

}  // namespace repository
