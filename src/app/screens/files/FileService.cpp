#include "app/screens/files/FileService.h"

#include <memory>

#include <QObject>

#include "app/core/Global.h"
#include "files/FileManager.h"
#include "mods/ModsFolder.h"

namespace app {

namespace {

// Holds the manager as a child of the Global, so both go together.
class FileManagerHolder : public QObject {
 public:
  FileManagerHolder(Global& global)
      : QObject(&global),
        manager(global.data_dir(), mods::mods_folder(global.data_dir(), global.is_mobile_device)) {
    setObjectName("FileManager");
  }
  files::FileManager manager;
};

}  // namespace

files::FileManager& file_manager(Global& global) {
  for (QObject* child : global.children()) {
    if (auto* holder = dynamic_cast<FileManagerHolder*>(child)) return holder->manager;
  }
  return (new FileManagerHolder(global))->manager;
}

}  // namespace app
