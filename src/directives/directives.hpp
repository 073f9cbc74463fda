// Data, location, section, listing and OS-9 module directives.
#pragma once

#include "driver/pass_state.hpp"

#include <cstdint>

namespace as6x09 {

struct Assembler;

// OS-9 mode, which -9 and MOD switch on: it lasts across passes.
struct Os9Module {
    bool os9Mode = false;
};

void updateModuleCrc(Assembler& as, std::uint8_t b);

void handleFcb(Assembler& as);
void handleFdb(Assembler& as);
void handleFcc(Assembler& as);
void handleFcs(Assembler& as);
void handleFcn(Assembler& as);
void handleStringData(Assembler& as, bool markLast);
void handleRzb(Assembler& as);
void handleFill(Assembler& as);
void handleRmb(Assembler& as);

void handleEqu(Assembler& as);
void handleSet(Assembler& as);
void handleOrg(Assembler& as);
void handleCsect(Assembler& as);
void handleVsect(Assembler& as);
void handlePsect(Assembler& as);
void handleEndsect(Assembler& as);
void handleSetdp(Assembler& as);
void handleEnd(Assembler& as);

void handleOpt(Assembler& as);
void handleIgnored(Assembler& as);

void handleOs9(Assembler& as);
void handleMod(Assembler& as);
void handleEmod(Assembler& as);

} // namespace as6x09
