// Data, location, section, listing and OS-9 module directives.
#pragma once

#include <cstdint>

namespace as6x09 {

struct Assembler;

enum SectionState : std::uint8_t { SectionNone = 0, SectionOrgData = 1, SectionCsect = 2, SectionVsect = 3 };

struct Sections {
    SectionState sectionState = SectionNone;
    std::uint16_t dataCounter = 0; // what RMB allocates from inside a section; '.' in OS-9 mode
    bool orgSeen = false;
    bool psectOpen = false;
};

struct Os9Module {
    std::uint8_t moduleCrc[3] = {0xFF, 0xFF, 0xFF}; // most significant byte first
};

void updateModuleCrc(Assembler& as, std::uint8_t b);

void handleFcb(Assembler& as);
void handleFdb(Assembler& as);
void handleFcc(Assembler& as);
void handleFcs(Assembler& as);
void handleStringData(Assembler& as, bool markLast);
void handleRzb(Assembler& as);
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
