// The message table: identifiers for every text the assembler writes, and the
// bytes of each in the three forms a run can write them in (generated at
// build time from messages.def).
#pragma once

#include <optional>
#include <string_view>

namespace as6x09 {

enum class Message {
#define MESSAGE(name, japanese, english) name,
#include "driver/messages.def"
#undef MESSAGE
    Count
};

// How the messages are written: the Japanese texts as Shift-JIS bytes (the
// default) or as UTF-8, or the English texts (plain ASCII).
enum class MessageForm { ShiftJis, Utf8, English };

// The message in the given form, NUL-terminated.  A run's own form is that
// of its options: text(as, message) (driver/diagnostics.hpp).
const char* text(MessageForm form, Message message);

// The form a value of --messages or AS6X09_MESSAGES names ("sjis", "utf-8",
// "en"), if it names one.
std::optional<MessageForm> messageFormNamed(std::string_view name);
// The accepted values, as a usage error lists them.
inline constexpr const char* MessageFormNames = "sjis, utf-8, en";

} // namespace as6x09
