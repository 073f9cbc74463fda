#!/usr/bin/env python3
"""Generates benchmark sources for the assembler, deterministic from a seed.

  gen_source.py program  --lines N [--seed S] [--includes K] OUTDIR
      A realistic program of exactly N source lines (main.asm plus K include
      files inc_NNN.asm that it INCLUDEs once each): every instruction family,
      labels with forward and backward references, data directives, comments
      and conditionals.  It is cut into modules that each start again at
      ORG $1000, so assemble it with -q and -f (S-records).
  gen_source.py labels   --count N --order sorted|random [--seed S] OUTDIR
      labels.asm: N labels defined in ascending name order or shuffled.
  gen_source.py branches --count N [--seed S] [--chain] OUTDIR
      branches.asm: N long branches to nearby targets, for -y.  With --chain
      (branches_chain.asm) every branch reaches its target short only once
      the next one has been shortened: the worst case, one more branch
      shortened in each optimisation pass.
"""
import argparse
import os
import random

REG8 = ["A", "B"]
INDEXED = [",X", ",Y+", ",U++", ",-S", ",--X", "5,X", "-3,Y", "100,U", "-300,S", "A,X", "B,Y",
           "D,U", "[,X]", "[4,Y]", "[D,S]", "[,U++]", "W,X", "[$1234]"]
IMM8 = ["#1", "#$7F", "#-1", "#'A", "#%1010", "#CONST&$FF", "#(CONST+2)*3&$FF"]
INHERENT = ["ABX", "DAA", "MUL", "NOP", "SEX", "CLRA", "CLRB", "NEGA", "NEGB", "COMA", "COMB",
            "LSRA", "LSRB", "RORA", "RORB", "ASRA", "ASRB", "ASLA", "ASLB", "ROLA", "ROLB", "DECA",
            "DECB", "INCA", "INCB", "TSTA", "TSTB", "CLRD", "CLRW", "INCW", "DECE", "TSTF", "SEXW",
            "PSHSW", "PULSW", "LSRD", "ROLW", "COMD"]
BYTE_OPS = ["LDA", "LDB", "ADDA", "ADDB", "ADCA", "SUBB", "SBCA", "CMPA", "CMPB", "ANDA", "ORB",
            "EORA", "BITB", "LDE", "LDF", "ADDE", "CMPF"]
WORD_OPS = ["LDD", "LDX", "LDY", "LDU", "LDS", "ADDD", "SUBD", "CMPX", "CMPY", "CMPU", "CMPS",
            "CMPD", "LDW", "ADDW", "SUBW", "CMPW", "ADCD", "SBCD", "ANDD", "ORD", "EORD", "BITD"]
STORE_OPS = ["STA", "STB", "STD", "STX", "STY", "STU", "STS", "STW", "STE", "STF", "STQ"]
MEMORY_OPS = ["NEG", "COM", "LSR", "ROR", "ASR", "ASL", "ROL", "DEC", "INC", "TST", "CLR"]
LEA_OPS = ["LEAX", "LEAY", "LEAU", "LEAS"]
PAIRS = ["A,B", "X,Y", "D,U", "CC,DP", "S,X", "W,D", "E,F", "B,A"]
PAIR_OPS = ["TFR", "EXG", "ADDR", "ADCR", "SUBR", "SBCR", "ANDR", "ORR", "EORR", "CMPR"]
STACK_OPS = ["PSHS", "PULS", "PSHU", "PULU"]
STACK_LISTS = ["A,B", "D,X,Y", "CC,A,B,DP", "X,Y", "A", "D"]
SHORT_BRANCHES = ["BRA", "BNE", "BEQ", "BCC", "BCS", "BPL", "BMI", "BGE", "BLT", "BGT", "BLE",
                  "BHI", "BLS", "BVC", "BVS", "BRN"]
LONG_BRANCHES = ["LBRA", "LBSR", "LBNE", "LBEQ", "LBCC", "LBCS", "LBGE", "LBLT", "LBHI", "LBLS"]
COMMENTS = ["next element", "keep the count", "carry on", "restore the pointer", "end of table?",
            "scale by two", "advance", "loop back", ""]
PSEUDO = ["ASLQ", "LSRQ", "NEGW", "ASLW", "TSTQ", "ADDQ #5", "SUBQ ,X", "LDQ #$12345678",
          "DIVQ ,X", "MULD #10", "DIVD #7", "BITMD #$80", "AIM #$F0,$10", "OIM #$0F,,X",
          "EIM #$FF,5,Y", "TIM #$80,<$20", "TFM X+,Y+", "TFM X-,Y-", "TFM X+,Y", "TFM X,Y+"]


def field(mnemonic, operand="", comment="", label=""):
    line = f"{label:<7} {mnemonic:<7} {operand}"
    if comment:
        line = f"{line:<31} {comment}"
    return line.rstrip()


class Program:
    """Builds routines: each has local labels, forward and backward branches."""

    def __init__(self, rng):
        self.rng = rng
        self.routine = 0
        self.routines_done = []   # names of earlier routines, for JSR and long branches

    def operand(self, op):
        r = self.rng.random()
        if r < 0.3:
            return self.rng.choice(IMM8) if op in BYTE_OPS else self.rng.choice(["#$1234", "#CONST", "#TABLE" + str(self.routine), "#-2"])
        if r < 0.45:
            return self.rng.choice(["<$20", "<DPVAR", "$40"])
        if r < 0.8:
            return self.rng.choice(INDEXED)
        return self.rng.choice(["$C000", "DATA" + str(self.routine), ">$0010", "TABLE" + str(self.routine) + "+2"])

    def instruction(self):
        rng = self.rng
        k = rng.random()
        if k < 0.14:
            return field(rng.choice(INHERENT))
        if k < 0.40:
            op = rng.choice(BYTE_OPS)
            return field(op, self.operand(op), rng.choice(COMMENTS))
        if k < 0.55:
            op = rng.choice(WORD_OPS)
            return field(op, self.operand(op), rng.choice(COMMENTS))
        if k < 0.65:
            mode = self.operand("STA")
            while mode.startswith("#"):
                mode = self.operand("STA")
            return field(rng.choice(STORE_OPS), mode)
        if k < 0.73:
            mode = self.operand("NEG")
            while mode.startswith("#"):
                mode = self.operand("NEG")
            return field(rng.choice(MEMORY_OPS), mode)
        if k < 0.77:
            return field(rng.choice(LEA_OPS), rng.choice(INDEXED[:12]))
        if k < 0.83:
            return field(rng.choice(PAIR_OPS), rng.choice(PAIRS))
        if k < 0.88:
            return field(rng.choice(STACK_OPS), rng.choice(STACK_LISTS))
        if k < 0.93:
            return field(*rng.choice(PSEUDO).split(" ", 1))
        return field(rng.choice(["ANDCC", "ORCC"]), rng.choice(["#$AF", "#$50"]))

    def routine_lines(self):
        """One routine of 15 to 60 lines."""
        rng = self.rng
        n = self.routine
        self.routine += 1
        name = f"R{n}"
        out = []
        if rng.random() < 0.5:
            out.append(f"* {name}: routine number {n}")
        out.append(field("PSHS", "X,Y", "save", label=name + ":"))
        body = rng.randint(10, 30)
        local = 0
        for i in range(body):
            r = rng.random()
            if r < 0.08:
                out.append(field(rng.choice(SHORT_BRANCHES), f"{name}E", "forward"))
            elif r < 0.13 and local > 0:
                out.append(field(rng.choice(SHORT_BRANCHES), f"{name}L{rng.randrange(local)}", "backward"))
            elif r < 0.17 and self.routines_done:
                out.append(field("JSR", rng.choice(self.routines_done[-50:])))
            elif r < 0.19 and self.routines_done:
                out.append(field(rng.choice(LONG_BRANCHES), rng.choice(self.routines_done[-20:])))
            elif r < 0.21:
                out.append(field("LBSR", f"R{n + 1}", "the next routine"))
            elif r < 0.26:
                out.append(field("", "", label=f"{name}L{local}"))
                local += 1
            elif r < 0.28:
                out.append(field("IF", "DEBUG"))
                out.append(field("LDA", "#1", "debug build"))
                out.append(field("ELSE"))
                out.append(field("CLRA"))
                out.append(field("ENDIF"))
            elif r < 0.29:
                out.append("* " + rng.choice(COMMENTS[:-1]))
            else:
                out.append(self.instruction())
        out.append(field("PULS", "X,Y,PC", "return", label=f"{name}E"))
        out.append(field("FCB", ",".join(str(rng.randrange(256)) for _ in range(rng.randint(1, 8))), label=f"TABLE{n}:"))
        out.append(field("FDB", f"{name},{name}E,$1234,TABLE{n}", label=f"DATA{n}:"))
        if rng.random() < 0.3:
            out.append(field("FCC", f"/text of routine {n}/"))
        if rng.random() < 0.2:
            out.append(field("RMB", str(rng.randint(1, 16))))
        if rng.random() < 0.1:
            out.append(field("RZB", str(rng.randint(1, 8))))
        self.routines_done.append(name)
        return out


def program(args):
    rng = random.Random(args.seed)
    prog = Program(rng)
    header = [
        "* Benchmark program, generated; assemble with -q -f",
        field("EQU", "$1234", label="CONST"),
        field("EQU", "$20", label="DPVAR"),
        field("EQU", "1", label="DEBUG"),
        field("SETDP", "0"),
    ]
    # Modules of about 2,000 lines, each starting again at $1000 so that
    # the location counter stays in range.  Whole routines only; the lines
    # left over are filled with NOPs, so that the count is exact.
    includes = max(0, args.includes)
    main = list(header)
    files = {}
    closing = 4   # the last routine's forward targets, and the END line
    body_target = args.lines - len(main) - includes - closing
    if body_target < 200:
        raise SystemExit("too few lines")
    cut = []
    in_module = 0
    while True:
        if in_module == 0 or in_module >= 2000:
            org = [field("ORG", "$1000")]
            in_module = 0
        else:
            org = []
        routine = org + prog.routine_lines()
        if len(cut) + len(routine) > body_target:
            break
        cut.extend(routine)
        in_module += len(routine)
    last = len(prog.routines_done) - 1   # the one that did not fit: the last refers to it as the next
    cut.extend([field("NOP")] * (body_target - len(cut)))
    cut.extend([field("RTS", label=f"R{last}"), field("FCB", "0", label=f"TABLE{last}:"),
                field("FDB", "0", label=f"DATA{last}:")])
    per_include = len(cut) // (includes * 10) if includes else 0   # includes hold 10% of the lines
    # Put slices of the body into include files, each included once.
    out_main = list(main)
    pos = 0
    stride = len(cut) // (includes + 1) if includes else len(cut)
    for k in range(includes):
        # Labels without a colon are local to their file: an include file
        # holds whole routines, from one routine's start to another's.
        start = pos + stride - per_include
        while start < len(cut) and not routine_start(cut[start]):
            start += 1
        out_main.extend(cut[pos:start])
        pos = start
        end = pos + per_include
        while end < len(cut) and not routine_start(cut[end]):
            end += 1
        chunk = cut[pos:end]
        pos = end
        inc = f"inc_{k:03}.asm"
        files[inc] = chunk
        out_main.append(field("INCLUDE", inc))
    out_main.extend(cut[pos:])
    out_main.append(field("END", "R0"))
    os.makedirs(args.outdir, exist_ok=True)
    count = 0
    for name, body in [("main.asm", out_main)] + list(files.items()):
        with open(os.path.join(args.outdir, name), "w", newline="\n") as f:
            f.write("\n".join(body) + "\n")
        count += len(body)
    print(f"{args.outdir}/main.asm: {count} lines in {1 + len(files)} files")


def routine_start(line):
    return line.startswith("R") and line.split()[0].endswith(":")


def labels(args):
    rng = random.Random(args.seed)
    names = [f"LBL{i:06}" for i in range(args.count)]
    if args.order == "random":
        rng.shuffle(names)
    os.makedirs(args.outdir, exist_ok=True)
    path = os.path.join(args.outdir, f"labels_{args.order}.asm")
    with open(path, "w", newline="\n") as f:
        f.write(field("ORG", "$1000") + "\n")
        for name in names:
            f.write(field("EQU", "*", label=name) + "\n")
        f.write(field("END") + "\n")
    print(f"{path}: {args.count + 2} lines")


def branch_chain(args):
    # B0, pad0, B1, L0, pad1, B2, L1, ...: the span of Bi holds pad i and
    # B(i+1).  The estimate is taken from the long branch's own address, one
    # byte further than the short one would be: with 124 bytes of pad it is
    # 128 while B(i+1) is long (3 bytes) and 127 once that is short (2).
    out = [field("ORG", "$1000")]
    n = args.count
    for i in range(n):
        out.append(field("LBRA", f"C{i}"))
        if i > 0:
            out.append(field("", label=f"C{i - 1}"))
        out.append(field("RZB", "124"))
    out.append(field("", label=f"C{n - 1}"))
    out.append(field("END"))
    os.makedirs(args.outdir, exist_ok=True)
    path = os.path.join(args.outdir, "branches_chain.asm")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    print(f"{path}: {len(out)} lines")


def branches(args):
    if args.chain:
        return branch_chain(args)
    """Long branches to targets a few statements away, forward and back;
    some targets are reachable short only after the branches between have
    been shortened, so that the optimisation takes several passes."""
    rng = random.Random(args.seed)
    out = [field("ORG", "$1000")]
    for i in range(args.count):
        out.append(field("", label=f"T{i}"))
        op = rng.choice(LONG_BRANCHES)
        r = rng.random()
        if r < 0.5 or i < 40:
            target = f"T{min(args.count - 1, i + rng.randint(1, 30))}"
        else:
            target = f"T{i - rng.randint(0, 40)}"
        out.append(field(op, target))
        if rng.random() < 0.3:
            out.append(field("LDA", "#1"))
    out.append(field("END"))
    os.makedirs(args.outdir, exist_ok=True)
    path = os.path.join(args.outdir, "branches.asm")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    print(f"{path}: {len(out)} lines")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="mode", required=True)
    a = sub.add_parser("program")
    a.add_argument("--lines", type=int, required=True)
    a.add_argument("--includes", type=int, default=8)
    a.add_argument("--seed", type=int, default=1)
    a.add_argument("outdir")
    b = sub.add_parser("labels")
    b.add_argument("--count", type=int, default=100000)
    b.add_argument("--order", choices=["sorted", "random"], required=True)
    b.add_argument("--seed", type=int, default=1)
    b.add_argument("outdir")
    c = sub.add_parser("branches")
    c.add_argument("--count", type=int, default=3000)
    c.add_argument("--seed", type=int, default=1)
    c.add_argument("--chain", action="store_true")
    c.add_argument("outdir")
    args = p.parse_args()
    {"program": program, "labels": labels, "branches": branches}[args.mode](args)


if __name__ == "__main__":
    main()
