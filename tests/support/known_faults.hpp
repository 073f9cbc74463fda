// The faults of the assembler that were or are known and not yet mended.  The generated-program checks keep clear of
// the constructs that show each open fault, and the fuzz target leaves out the checks that see it, so that both pass
// and stay productive meanwhile.  When a mend lands, its fault comes out of OpenFaults: the generator then writes the
// construct again and the fuzz target checks it.
#pragma once

#include <algorithm>
#include <array>
#include <iterator>

namespace as6x09::test {

enum class KnownFault {
    // A forward reference in pass 2 reads a label value from the pass before
    // that pass 2 then changes (an EQU naming a label further down that
    // names another, used where its value decides a size), or a label
    // defined in pass 1 sits on a line that pass 2 skips; both go unreported.
    PhaseError = 1,
    // C SET C+1 reads the statement's own address instead of C's value.
    SetReadsOwnAddress = 2,
    // A failed write of an output still exits 0.
    FailedWritesExitZero = 3,
    // With -k -r, the zeros RMB held back are dropped from S-records and
    // fcb text, which shifts every later byte.
    HeldZerosDropped = 4,
    // Over-long file names are cut and the cut name is opened.
    LongNamesCut = 5,
    // INCLUDE <x> joins the include directory and x without a separator.
    IncludeWithoutSeparator = 6,
    // LDQ #$12345678 loses the high word of its operand.
    LdqLosesHighWord = 7,
    // Code past $FFFF wraps to 0 silently, and an S1 record crosses $FFFF.
    WrapPastTop = 8,
    // With -k, bytes before the first ORG are framed for the ORG's address.
    FbasicBeforeOrg = 9,
    // -y shortens a long branch that then no longer reaches its target.
    ShortenedOutOfReach = 10,
};

// Every fault above is mended; a fault found later is added to the enum
// and listed here until its mend lands.
inline constexpr std::array<KnownFault, 0> OpenFaults{};

inline constexpr bool isOpen(KnownFault fault)
{
    return std::find(std::begin(OpenFaults), std::end(OpenFaults), fault) != std::end(OpenFaults);
}

} // namespace as6x09::test
