// The message table: identifiers for every text the assembler writes, and the
// Shift-JIS bytes of each (generated at build time from messages.def).
#pragma once

namespace as6x09 {

enum class Message {
#define MESSAGE(name, text) name,
#include "driver/messages.def"
#undef MESSAGE
    Count
};

// The message as Shift-JIS bytes, NUL-terminated.
const char* text(Message message);

} // namespace as6x09
