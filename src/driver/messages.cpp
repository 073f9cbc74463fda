#include "driver/messages.hpp"

namespace as6x09 {
namespace {

// One row a message, one column a form, in the order of MessageForm.
const char* const Texts[][3] = {
#define MESSAGE(name, shiftJis, utf8, english) {shiftJis, utf8, english},
#include "message_texts.inc"
#undef MESSAGE
};

static_assert(sizeof Texts / sizeof Texts[0] == static_cast<int>(Message::Count),
              "the generated table must hold every message");

} // namespace

const char* text(MessageForm form, Message message) { return Texts[static_cast<int>(message)][static_cast<int>(form)]; }

std::optional<MessageForm> messageFormNamed(std::string_view name)
{
    if (name == "sjis")
        return MessageForm::ShiftJis;
    if (name == "utf-8")
        return MessageForm::Utf8;
    if (name == "en")
        return MessageForm::English;
    return std::nullopt;
}

} // namespace as6x09
