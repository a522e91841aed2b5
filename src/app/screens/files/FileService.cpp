#include "app/screens/files/FileService.h"

#include <memory>

#include <QCoreApplication>
#include <QObject>

#include "app/core/Global.h"
#include "files/FileManager.h"

namespace app {

namespace {

// Holds the manager as a child of the Global, so both go together.
class FileManagerHolder : public QObject {
 public:
  FileManagerHolder(Global& global) : QObject(&global), manager(global.data_dir(), mods_folder(global)) {
    setObjectName("FileManager");
  }
  files::FileManager manager;
};

}  // namespace

std::filesystem::path mods_folder(const Global& global) {
  if (global.is_mobile_device) return global.data_dir() / "mods";
  return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "mods";
}

files::FileManager& file_manager(Global& global) {
  for (QObject* child : global.children()) {
    if (auto* holder = dynamic_cast<FileManagerHolder*>(child)) return holder->manager;
  }
  return (new FileManagerHolder(global))->manager;
}

}  // namespace app
