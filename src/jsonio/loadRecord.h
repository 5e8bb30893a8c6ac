#pragma once

#include <string>

#include "files/fileSystem.h"

namespace paramtrans::jsonio {

// What the reload guard remembers of the last load of one document.
struct LoadRecord {
  bool loaded = false;
  std::string path;           // byte for byte as passed to the last successful load
  std::string lastWriteTime;  // that file's last-write time then, "%Y-%m-%d %H:%M:%S" local
  // The file that the last load found but could not read whole (not JSON, a member of the
  // wrong type, not readable); unknown after a load that read it or found nothing. A save of
  // the record over that file keeps a copy of it first.
  files::FileIdentity unread;
};

}  // namespace paramtrans::jsonio
