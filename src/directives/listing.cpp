// OPT, which switches the listing on and off, and the directives of titles
// and pages, which are accepted and ignored.
#include "driver/assembler.hpp"

namespace as6x09 {

void handleOpt(Assembler& as)
{
    skipBlanks(as);
    char*& c = as.lexer.cursor;
    if (*c == 'l') {
        ++as.listing.listingLevel;
        ++c;
        // This line is the first one listed: it needs the prefix it skipped.
        if (as.listing.listingLevel == 1)
            writeListingPrefix(as);
    } else if (c[0] == '-' && c[1] == 'l') {
        --as.listing.listingLevel;
        c += 2;
    }
}

void handleIgnored(Assembler&) {}

} // namespace as6x09
