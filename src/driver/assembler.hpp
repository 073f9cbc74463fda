// The assembler context: the whole state of one run, grouped by subsystem.
// Every statement handler receives it; nothing of a run lives anywhere else.
#pragma once

#include "directives/directives.hpp"
#include "driver/diagnostics.hpp"
#include "driver/host.hpp"
#include "driver/options.hpp"
#include "driver/passes.hpp"
#include "encoding/encoding.hpp"
#include "output/listing.hpp"
#include "output/object.hpp"
#include "output/statement.hpp"
#include "output/stream.hpp"
#include "source/conditionals.hpp"
#include "source/includes.hpp"
#include "source/macros.hpp"
#include "source/mnemonics.hpp"
#include "symbols/expressions.hpp"
#include "symbols/lexer.hpp"
#include "symbols/symbol_table.hpp"

namespace as6x09 {

struct Assembler {
    explicit Assembler(Host& h) : host(h)
    {
        standardOutput.attach(host.standardOutput(), true, "stdout");
        standardError.attach(host.standardError(), true, "stderr");
        standardError.flushEachLine(&standardOutput);
        diagnostics.errorStream = &standardError;
        listing.stream = &standardOutput;
    }
    Assembler(const Assembler&) = delete;
    Assembler& operator=(const Assembler&) = delete;

    Host& host;
    OutputStream standardOutput;
    OutputStream standardError;

    Options options;
    PassState pass;
    SourceInput input;
    Macros macros;
    Diagnostics diagnostics;
    Lexer lexer;
    MnemonicIndex mnemonics;
    Conditionals conditionals;
    SymbolTable symbols;
    ExpressionState expression;
    BranchState branches;
    Os9Module os9;
    ObjectOutput object;
    Listing listing;
    StatementCode statement; // the statement being assembled

    bool inPass2() const { return pass.currentPass == Pass2; }
};

// Lines are listed in pass 2 while the level is above 0; the listing's
// prefix columns are filled only then, since nothing else reads them.
inline bool listingActive(const Assembler& as) { return as.inPass2() && as.listing.listingLevel > 0; }

} // namespace as6x09
