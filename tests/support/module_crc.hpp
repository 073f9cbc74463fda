// An OS-9 module check independent of the assembler's own CRC routine: the
// CRC computed bit by bit, and the header parity.
#pragma once

#include <cstdint>
#include <string>

namespace as6x09::test {

// The OS-9 module CRC computed bit by bit: 24 bits, polynomial 0x800063,
// most significant bit first, starting from 0xFFFFFF.
inline std::uint32_t crc24(const std::string& data, std::uint32_t crc = 0xFFFFFF)
{
    for (unsigned char b : data) {
        for (int bit = 7; bit >= 0; --bit) {
            bool feedback = (((crc >> 23) ^ (b >> bit)) & 1) != 0;
            crc = (crc << 1) & 0xFFFFFF;
            if (feedback)
                crc ^= 0x800063;
        }
    }
    return crc;
}

// What a module stores after its bytes: the complement of their CRC.
inline std::string storedCrc(const std::string& moduleBytes)
{
    std::uint32_t c = ~crc24(moduleBytes) & 0xFFFFFF;
    return {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
}

// Running the CRC over a whole module, its stored CRC included, leaves this.
constexpr std::uint32_t GoodModuleResidue = 0x800FE3;

// The XOR of the nine header bytes; 0xFF in a good header.
inline unsigned headerXor(const std::string& module)
{
    unsigned x = 0;
    for (std::size_t i = 0; i < 9 && i < module.size(); ++i)
        x ^= static_cast<unsigned char>(module[i]);
    return x;
}

} // namespace as6x09::test
