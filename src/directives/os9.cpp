// OS-9 modules: the system call, the module header and the module CRC.
#include "driver/assembler.hpp"

namespace as6x09 {

void updateModuleCrc(Assembler& as, std::uint8_t b)
{
    // One byte of the 24-bit module CRC, polynomial 0x800063, most significant bit first.
    std::uint8_t* crc = as.pass.moduleCrc;
    std::uint8_t t = crc[0] ^ b;
    crc[0] = crc[1];
    crc[1] = crc[2];
    crc[1] ^= static_cast<std::uint8_t>(t >> 7);
    crc[2] = static_cast<std::uint8_t>(t << 1);
    crc[1] ^= static_cast<std::uint8_t>(t >> 2);
    crc[2] ^= static_cast<std::uint8_t>(t << 6);
    unsigned parity = t;
    parity ^= parity >> 4;
    parity ^= parity >> 2;
    parity ^= parity >> 1;
    if (parity & 1) {
        crc[0] ^= 0x80;
        crc[2] ^= 0x21;
    }
}

void handleOs9(Assembler& as)
{
    emitOpcode(as, RowSingle, ModeImmediate);
    skipBlanks(as);
    std::uint8_t function = evalByte(as);
    emitOperandByte(as, function);
}

void handleMod(Assembler& as)
{
    as.os9.os9Mode = true;
    setLocation(as, 0);
    std::uint8_t* crc = as.pass.moduleCrc;
    crc[0] = crc[1] = crc[2] = 0xFF;
    skipBlanks(as);

    emitDataWord(as, 0x87CD);
    std::uint16_t size = evalExpression(as);
    emitDataWord(as, size);
    expectChar(as, ',');
    std::uint16_t name = evalExpression(as);
    emitDataWord(as, name);
    expectChar(as, ',');
    std::uint8_t type = static_cast<std::uint8_t>(evalExpression(as));
    emitDataByte(as, type);
    expectChar(as, ',');
    std::uint8_t attributes = static_cast<std::uint8_t>(evalExpression(as));
    emitDataByte(as, attributes);
    // The nine header bytes XOR to 0xFF.
    unsigned parity =
        0xFF ^ 0x87 ^ 0xCD ^ (size >> 8) ^ (size & 0xFF) ^ (name >> 8) ^ (name & 0xFF) ^ type ^ attributes;
    emitDataByte(as, parity & 0xFF);
    if (acceptChar(as, ',')) {
        emitDataWord(as, evalExpression(as));
        expectChar(as, ',');
        emitDataWord(as, evalExpression(as));
    }
}

void handleEmod(Assembler& as)
{
    // The CRC bytes themselves are not fed into the CRC; OS-9 mode is on after them.
    leaveModuleCrc(as);
    const std::uint8_t* crc = as.pass.moduleCrc;
    std::uint8_t complement[3] = {static_cast<std::uint8_t>(~crc[0]), static_cast<std::uint8_t>(~crc[1]),
                                  static_cast<std::uint8_t>(~crc[2])};
    for (std::uint8_t b : complement)
        emitDataByte(as, b);
}

} // namespace as6x09
