// Directives that steer the reading of the source and the listing.
#pragma once

namespace as6x09 {

struct Assembler;

bool popIncludeFile(Assembler& as);
void handleInclude(Assembler& as);
void handleEnd(Assembler& as);
void handleOpt(Assembler& as);
void handleIgnored(Assembler& as);

} // namespace as6x09
