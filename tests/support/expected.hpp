// Expected texts, built the way the assembler's documentation describes them:
// messages with their arguments, error lines, totals and listing lines.
#pragma once

#include "support/memory_host.hpp"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace as6x09::test {

inline const std::string Banner = "HD6309 cross assembler version 01.20T\r\n";

// A message of the table in the given form with its printf arguments filled
// in, as written (CR LF).
template <typename... Args> std::string printedIn(MessageForm form, Message m, Args... args)
{
    char buffer[1024];
    std::string format = text(form, m);
    std::snprintf(buffer, sizeof buffer, format.c_str(), args...);
    return crlf(buffer);
}

// The same in the default form, Shift-JIS.
template <typename... Args> std::string printed(Message m, Args... args)
{
    return printedIn(MessageForm::ShiftJis, m, args...);
}

// The totals on the standard error stream after pass 2.
inline std::string totals(const std::string& size, int errors)
{
    return "\r\n    Obj_Size = " + size + "\r\n    Total Errors " + std::to_string(errors) + "\r\n";
}

inline std::string messageText(Message m) { return sjis(m); }
inline const std::string& messageText(const std::string& text) { return text; }

// A report as it stands in the listing, above its line.
template <typename M> std::string stars(const M& message) { return "*** " + messageText(message) + "\r\n"; }

// A message that carries a name: "ラベルの多重定義(LOOP)".
inline std::string named(Message m, const std::string& name) { return sjis(m) + "(" + name + ")"; }

// "必要な' 'がない" with the expected character between the quotes.
inline std::string missing(char c)
{
    std::string m = sjis(Message::ExpectedCharacter);
    m[m.find("' '") + 1] = c;
    return m;
}

// The error lines of test.asm for (line, message) pairs, in order.
inline std::string errorsOf(const std::vector<std::pair<int, Message>>& reports)
{
    std::string out;
    for (const auto& [line, message] : reports)
        out += errorLine("test.asm", line, message);
    return out;
}

inline std::string errorsOf(const std::vector<std::pair<int, std::string>>& reports)
{
    std::string out;
    for (const auto& [line, message] : reports)
        out += errorLine("test.asm", line, message);
    return out;
}

inline std::string pad(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}

// The 24 prefix columns of a listing line: number (0-4), address (5-8), a blank, code (10-23).
inline std::string prefix(const std::string& number, const std::string& address, const std::string& code)
{
    return pad(number, 5) + pad(address, 4) + " " + pad(code, 14);
}

// One listing line: number, address (four blanks when empty), code field, source text.
inline std::string listed(int number, const std::string& address, const std::string& code, const std::string& text)
{
    return prefix(std::to_string(number), address, code) + text + "\r\n";
}

// A continuation line of a data statement: only the address and the bytes.
inline std::string continued(const std::string& address, const std::string& code)
{
    return prefix("", address, code) + "\r\n";
}

// The standard output of a listing run without the closing "Total Errors" line.
inline std::string listingText(const Result& r)
{
    std::size_t end = r.out.rfind("\r\n    Total Errors");
    return end == std::string::npos ? r.out : r.out.substr(0, end);
}

} // namespace as6x09::test
