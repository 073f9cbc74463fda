#include "driver/messages.hpp"

namespace as6x09 {
namespace {

const char* const ShiftJisTexts[] = {
#define MESSAGE(name, text) text,
#include "messages_sjis.inc"
#undef MESSAGE
};

static_assert(sizeof ShiftJisTexts / sizeof ShiftJisTexts[0] == static_cast<int>(Message::Count),
              "the generated table must hold every message");

} // namespace

const char* text(Message message) { return ShiftJisTexts[static_cast<int>(message)]; }

} // namespace as6x09
