#pragma once
// The import as the load queue's ImportStep: finds the folder's package MD5 and the mod's cache pack
// in the job's scan copy, runs create_import_files on the job's private tree, mounts, and fills the
// job's context (mounts to publish, charPackages entry, import warnings). The scene check runs inside
// the import (its findings are missing files of a fresh import, warnings of a cached one).

#include "mods/chars/CustomCharacters.h"
#include "mods/chars/import/CharImport.h"

namespace mods::chars {

ImportStep make_import_step(ImportConfig config);

}  // namespace mods::chars
