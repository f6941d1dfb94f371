// Compiled ink stories on any text: building and playing a story (lines, tags, choices, variables)
// never crashes, and every line comes back in bounded time.
#include "platform/ink/ink.h"

#include <cstdint>
#include <string_view>

#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::ink::setup();
  auto story = platform::ink::Story::from_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!story) return 0;
  for (int turn = 0; turn < 64; ++turn) {
    if (story->can_continue()) {
      story->continue_story();
      story->current_tags();
      continue;
    }
    auto choices = story->current_choices();
    if (choices.empty()) break;
    LMR_FUZZ_CHECK(story->choose_choice_index(turn % static_cast<int>(choices.size())));
  }
  LMR_FUZZ_CHECK(!story->choose_choice_index(-1));
  story->variable("x");
  story->visit_count("0");
  return 0;
}
