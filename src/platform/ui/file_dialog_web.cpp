// The file picker of the web build: a file input of the page. The chosen file is read by the
// browser and written to /tmp/elegidos in the page's memory file system; `done` gets that path.
// Closing the picker without a choice gives "" (browsers that report it).
#include <emscripten.h>

#include "platform/core/page.h"
#include "platform/ui/file_dialog.h"

namespace platform::ui {

namespace {
// clang-format off
EM_JS(void, lmr_pick_file, (const char* accept, int callback_id), {
  var input = document.createElement("input");
  input.type = "file";
  input.accept = UTF8ToString(accept);
  input.style.display = "none";
  var answer = function(path) {
    var text = JSON.stringify([path]);
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    _lmr_page_dispatch(callback_id, p);
    _free(p);
    input.remove();
  };
  input.addEventListener("cancel", function() { answer(""); });
  input.addEventListener("change", function() {
    var f = input.files && input.files[0];
    if (!f) { answer(""); return; }
    f.arrayBuffer().then(function(buf) {
      try { FS.mkdir("/tmp/elegidos"); } catch (e) {}
      var path = "/tmp/elegidos/" + f.name.split("/").join("_");
      FS.writeFile(path, new Uint8Array(buf));
      answer(path);
    }, function() { answer(""); });
  });
  document.body.appendChild(input);
  input.click();
});
// clang-format on
}  // namespace

bool FileDialog::available() { return true; }

std::unique_ptr<FileDialog> FileDialog::open(const std::string&, const std::vector<FileFilter>& filters, Done done,
                                             int, int) {
  std::unique_ptr<FileDialog> d(new FileDialog());
  d->done_ = std::move(done);
  // "*.png" patterns become the input's ".png" types.
  std::string accept;
  for (const FileFilter& f : filters)
    for (const std::string& pat : f.patterns) {
      if (!accept.empty()) accept += ',';
      accept += pat.rfind("*.", 0) == 0 ? pat.substr(1) : pat;
    }
  FileDialog* raw = d.get();
  d->picked_ = std::make_unique<page::Callback>([raw](const std::vector<std::string>& args) {
    raw->pid_ = -1;
    raw->finish(args.empty() ? std::string() : args[0]);
  });
  d->pid_ = 1;  // waiting for the page
  lmr_pick_file(accept.c_str(), d->picked_->id());
  return d;
}

void FileDialog::poll() {}

void FileDialog::finish(const std::string& path) {
  Done d = std::move(done_);
  done_ = nullptr;
  if (d) d(path);
}

FileDialog::~FileDialog() = default;

}  // namespace platform::ui
