// Command line, environment and platform feature tags.
//
// User options are the words after the program name: flags ("--servidor") and flags with a value
// ("--puerto 7777" or "--puerto=7777"). A flag may repeat ("--parche a.pck --parche b.pck").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace options {
void init(int argc, char** argv);
void set(std::vector<std::string> args);  // tests
const std::vector<std::string>& all();
bool has(std::string_view flag);
// The value after the flag, or def when the flag is absent or has no value.
std::string value(std::string_view flag, std::string_view def = "");
std::vector<std::string> values(std::string_view flag);
// A whole number value; def when absent or not a number.
long long int_value(std::string_view flag, long long def);
}  // namespace options

// Environment variable, nullopt when unset.
std::optional<std::string> env(const char* name);

// Feature tags: "mobile", "android", "web", "headless", "exported", "desktop". Tests force them.
// In the web build "web" holds (not "desktop"); "mobile" holds when the browser runs on a phone or
// tablet (Android, iOS), and "touchscreen" when the device has a touch screen.
namespace features {
bool has(std::string_view tag);
void force(std::string_view tag, bool on);
void clear_forced();
}  // namespace features

}  // namespace platform
