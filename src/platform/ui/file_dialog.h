// The system's file-open dialog. SDL has none, so the dialog of the desktop is run as a separate
// program (zenity, or kdialog on KDE) and watched from the frame loop; the program's arguments
// are passed directly, never through a shell. In the web build it is the browser's file picker:
// the chosen file is copied into the page's memory file system and its path handed over.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/loop.h"

namespace platform::page {
class Callback;
}

namespace platform::ui {

struct FileFilter {
  std::string description;            // "Imágenes"
  std::vector<std::string> patterns;  // "*.png", "*.jpg"
};

class FileDialog {
 public:
  using Done = std::function<void(const std::string& path)>;
  // Whether a dialog program is installed.
  static bool available();
  // Opens a dialog to choose one existing file. `done` gets the chosen path, or "" when the dialog
  // was cancelled or could not be shown (then at once). The dialog closes when the returned object
  // is destroyed; keep it while waiting.
  static std::unique_ptr<FileDialog> open(const std::string& title, const std::vector<FileFilter>& filters, Done done,
                                          int width = 900, int height = 600);
  ~FileDialog();
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;
  bool running() const { return pid_ > 0; }

 private:
  FileDialog() = default;
  void poll();
  void finish(const std::string& path);
  int pid_ = -1;
  int fd_ = -1;
  std::string out_;
  Done done_;
  Loop::Process proc_;
  std::unique_ptr<page::Callback> picked_;  // the web build's picker answers through it
};

}  // namespace platform::ui
