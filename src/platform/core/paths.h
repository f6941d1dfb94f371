// Where files live: the packaged resources (the data/, assets/ and shaders/ folders beside the
// program, read-only, with mounted resource packages over them) and the per-user data folder.
//
// Overrides: LUMAREST_RECURSOS names the resource root, LUMAREST_DATOS the user folder (tests use
// both); set_resource_root and set_user_dir do the same from code.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::paths {

// Resource root (contains data/, assets/, shaders/).
std::string resource_root();
void set_resource_root(const std::string& dir);
// Absolute path of a packaged resource on disk ("data/cartas.json" -> "<root>/data/cartas.json").
std::string res(std::string_view rel);

// An overlay answers for resource paths before the disk does (resource packages). It returns the
// file's bytes, or nullopt when it does not hold the path.
using Overlay = std::function<std::optional<std::string>(std::string_view rel)>;
void add_overlay(Overlay o);
void clear_overlays();
// Reads a packaged resource through the overlays, then from disk.
std::optional<std::string> read_resource(std::string_view rel);
bool resource_exists(std::string_view rel);

// The per-user data folder (created on first use).
std::string user_dir();
void set_user_dir(const std::string& dir);
std::string user(std::string_view rel);

// Whole-file helpers. read_file gives nullopt when the file cannot be read.
std::optional<std::string> read_file(const std::string& path);
// Writes data to a temporary file beside path, fsyncs it, renames it over path and fsyncs the
// folder. Creates missing parent folders. False (and path untouched) on any failure.
bool write_atomic(const std::string& path, std::string_view data);
bool exists(const std::string& path);
// Folder of the running executable.
std::string executable_dir();

}  // namespace platform::paths
