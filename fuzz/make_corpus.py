#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz target into fuzz/corpus/.

Each seed is four option bytes (see fuzz_assembler.cpp), a line of more
command-line words when bit 0 of the fourth is set, then the source test.asm
and, after a line "@@@", the include files a.asm and b.asm.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Option bits, as optionWords() reads them.
O, F, A = 1, 2, 3                    # byte 0, bits 0-1
K, KADDR, R, Q, Y, M6809 = 4, 8, 16, 32, 64, 128
OS9, L, LFILE, S, U, D, E, SECOND = 1, 2, 4, 8, 16, 32, 64, 128   # byte 1
V, EARLIER, EARLIER_O, N, MODNAME, VARIANT = 1, 2, 4, 8, 16, 32    # byte 2
FAIL_FILES, FAIL_OUT, FAIL_ERR = 2, 4, 6                           # byte 3, bits 1-2


def after_kb(n):
    """Byte 3, bits 3-7: the failing output fails after n times 1024 bytes."""
    return n << 3


def seed(name, b0, b1, b2, *files, words=None, fails=0):
    head = bytes([b0, b1, b2, (1 if words is not None else 0) | fails])
    if words is not None:
        head += (words + "\n").encode("latin-1")
    data = head + "\n@@@\n".join(files).encode("latin-1")
    with open(os.path.join(HERE, "corpus", name), "wb") as f:
        f.write(data)


seed("01-hello", O, L | S, 0, """\
* hello: prints a message through a ROM routine
OUTCH   EQU     $FCF4           character output
CR      EQU     $0D
        ORG     $1000
START:  LDX     #MESSAGE
LOOP    LDA     ,X+             next character
        BEQ     DONE
        JSR     OUTCH
        BRA     LOOP
DONE    LDA     #CR
        JSR     OUTCH
        CLRA
        CLRB
        RTS
MESSAGE FCC     /HELLO, WORLD/
        FCB     0
        END     START
""")

seed("02-inherent-and-memory", F, L, 0, """\
        ORG     $2000
        ABX
        DAA
        MUL
        NOP
        SEX
        SYNC
        RTI
        SWI
        SWI2
        SWI3
        NEGA
        COMB
        LSRA
        RORB
        ASRA
        ASLB
        ROLA
        DECB
        INCA
        TSTB
        CLRA
VAL     EQU     $44
        LDA     #$12
        LDB     <VAL
        ADDA    >VAL
        ADCB    $1234
        SUBA    ,X
        SBCB    5,Y
        CMPA    -3,U
        ANDB    200,S
        BITA    -300,X
        EORB    A,X
        ORA     B,Y
        LDD     D,U
        STD     ,X+
        STX     ,X++
        LDU     ,-Y
        LDY     ,--S
        LDS     [,X]
        CMPX    [$1234]
        CMPY    [10,PCR]
        CMPU    TABLE,PCR
        CMPS    #1000
        CMPD    [D,X]
        SUBD    [,Y++]
        ADDD    #-1
        NEG     $10
        COM     ,X
        LSR     $1000
        ROR     [,U]
        ASR     2,S
        ASL     <$20
        ROL     >$20
        DEC     TABLE
        INC     ,Y+
        TST     ,--U
        CLR     0,X
        JMP     [$FFFE]
        JSR     ,X
        LEAX    1,X
        LEAY    -1,Y
        LEAU    D,U
        LEAS    ,S++
        ANDCC   #$AF
        ORCC    #$50
        CWAI    #$EF
TABLE   FDB     1,2,3
        END
""")

seed("03-registers", 0, L, 0, """\
        ORG     $3000
        TFR     A,B
        TFR     X,Y
        EXG     D,U
        EXG     CC,DP
        TFR     S,PC
        PSHS    A,B,X,Y,U,PC,CC,DP
        PULS    D,X
        PSHU    S,Y
        PULU    CC,A,B,DP
        ADDR    A,B
        ADCR    W,D
        SUBR    X,Y
        SBCR    E,F
        ANDR    N,A
        ORR     V,W
        EORR    D,X
        CMPR    A,E
        TFM     X+,Y+
        TFM     X-,Y-
        TFM     X+,Y
        TFM     X,Y+
        TFR     W,V
        EXG     E,F
        END
""")

seed("04-hd6309", O, L, 0, """\
        ORG     $4000
        LDW     #$1234
        STW     $20
        ADDW    ,X
        SUBW    <$30
        CMPW    [,Y]
        LDE     #1
        LDF     #2
        STE     ,X
        STF     ,Y
        ADDE    #3
        SUBF    #4
        CMPE    #5
        CMPF    $1000
        CLRE
        COMF
        DECE
        INCF
        TSTE
        CLRW
        COMW
        DECW
        INCW
        LSRW
        ROLW
        RORW
        TSTW
        SEXW
        PSHSW
        PULUW
        PSHUW
        PULSW
        ADCD    #1
        SBCD    ,X
        ANDD    #$FF00
        ORD     #1
        EORD    $10
        BITD    #3
        MULD    #10
        DIVD    #7
        DIVQ    ,X
        LDQ     #$12345678
        STQ     ,X
        BITMD   #$80
        LDMD    #1
        BAND    A,1,2,$40
        BIAND   B,7,0,<$1234
        BOR     CC,0,7,FLAGS
        BIOR    A,3,5,$10
        BEOR    B,2,4,$10
        BIEOR   CC,6,1,$10
        LDBT    A,5,6,$10
        STBT    B,6,3,$47
        LDA     <0,X
        STA     >5,Y
        AIM     #$F0,$10
        OIM     #$0F,,X
        EIM     #$FF,5,Y
        TIM     #$80,[$1234]
        ASLD
        ASRD
        CLRD
        COMD
        DECD
        INCD
        LSLD
        LSRD
        NEGD
        ROLD
        RORD
        TSTD
FLAGS   EQU     $20
        END
""")

seed("05-pseudo", 0, L, 0, """\
        ORG     $5000
        ASLW
        ASRW
        LSLW
        NEGW
        ASLQ
        ASRQ
        CLRQ
        COMQ
        DECQ
        INCQ
        LSLQ
        LSRQ
        NEGQ
        ROLQ
        RORQ
        TSTQ
        ADDQ    #5
        SUBQ    ,X
        ADDQ    ,U+++
        SUBQ    ,S++++
        END
""")

seed("06-6809-emulation", M6809, L, 0, """\
        ORG     $6000
        ADCD    #1
        SBCD    $10
        ANDD    #$0F0F
        ORD     ,X
        EORD    2,Y
        ORD     <0,X
        ANDD    >-1,S
        ASLD
        ASRD
        CLRD
        COMD
        DECD
        INCD
        LSLD
        LSRD
        NEGD
        ROLD
        RORD
        TSTD
        LDW     #1
        LDA     #1
        END
""")

seed("07-branches-y", O, L, Y, """\
        ORG     $7000
START   LBRA    NEAR
        LBSR    NEAR
        LBEQ    NEAR
        LBNE    FAR
        LBCC    START
        LBCS    START
        LBGE    NEAR
        LBGT    NEAR
        LBHI    NEAR
        LBHS    NEAR
        LBLE    NEAR
        LBLO    NEAR
        LBLS    NEAR
        LBLT    NEAR
        LBMI    NEAR
        LBPL    NEAR
        LBRN    NEAR
        LBVC    NEAR
        LBVS    NEAR
NEAR    BRA     START
        BSR     NEAR
        BCC     *
        BNE     *+2
        RZB     200
FAR     BRN     FAR
        END     START
""")

seed("08-data", A, L | S, 0, """\
        ORG     $8000
BYTES   FCB     1,2,$FF,-1,'A,"BC
WORDS   FDB     $1234,BYTES,*,-2
TEXT    FCC     /slash/,"quote",|bar|,10,$0D
MARK    FCS     /end/
SPACE   RMB     10
ZERO    RZB     4
FILLED  FILL    $E5,9
NAME    FCN     /name/
COUNT   SET     1
COUNT   SET     COUNT+1
EXPR    EQU     (1+2)*3-4/2%3
LOGIC   EQU     1<<4|$80&$F0^3
CMP     EQU     (EXPR==7)+(EXPR!=7)+(EXPR<=7)+(EXPR>=7)+(EXPR<7)+(EXPR>7)
NOTS    EQU     ~1+-3+!0
LOG     EQU     1&&0||1?3
HEX     EQU     0x1F+0b101+defined(EXPR)+used(NOTS)
CHARS   EQU     'a+"bc
BIN     EQU     %1010+$Ff
LATER   FDB     FORWARD
FORWARD FCB     LATER&$FF,LATER>>8
        SETDP   $80
        LDA     $8010
        END
""")

seed("09-conditionals", 0, L | D, 0, """\
        ORG     $9000
        IF      DEBUG
        LDA     #1
        ELSE
        LDA     #2
        ENDIF
        IFNE    N-3
        NOP
        ELSIF   N
        RTS
        ENDIF
        IFEQ    0
        IFN     1
        IFGE    -1
        ELSE
        IFGT    5
        IFLE    0
        IFLT    0
        FCB     1
        ENDC
        ENDC
        ENDC
        ENDIF
        ENDC
        ENDIF
        IFP1
        FCB     2
        ENDIF
        .IF     UNDEF
        .ELSIF  1
        NOP
        .ELSE
        SWI
        .ENDIF
        OPT     -l
        NOP
        OPT     l
        NAM     test program
        TTL     title
        SPC     2
        PAG
        FAIL    message
        END
""")

seed("10-includes", F, L, 0, """\
        ORG     $A000
        INCLUDE a.asm
        USE     "b.asm"
        .INCLUDE $INC/b.asm
        FDB     FROMA
        END
""", """\
FROMA   LDA     #1
        INCLUDE b.asm
        RTS
        END
""", """\
        FCB     2
        NOP
""")

seed("11-os9-module", O, OS9 | L, MODNAME, """\
        MOD     EOM,NAME,$11,$81,ENTRY,DSIZE
NAME    FCS     $modnam
        ORG     0
BUFFER  RMB     80
COUNT   RMB     2
DSIZE   EQU     .
ENTRY   LEAX    BUFFER,U
        LDY     #80
        LDA     #1
        OS9     $8B
        CLRB
        OS9     $06
        EMOD
EOM     EQU     *
        END
""")

seed("12-sections-fbasic", O, L, 0, """\
        ORG     $B000
        CSECT   0
VAR1    RMB     2
VAR2    RMB     1
        ENDSECT
        VSECT
V1      FCB     1
V2      RMB     4
        ENDSECT
        PSECT
        LDA     VAR2
        ENDSECT
        ORG     $B100
        RMB     16
        FCB     1
        RMB     8
        END
""")
# The same source under -k with addresses and -r, and again with -q.
with open(os.path.join(HERE, "corpus", "12-sections-fbasic"), "rb") as f:
    body = f.read()[4:].decode("latin-1")
seed("13-fbasic-k", O | K | KADDR | R, L, 0x40, body)
seed("14-gaps-q", F | Q, L | E, EARLIER | EARLIER_O, body)

seed("15-errors", 0, L | E | U, 0, """\
        ORG     $C000
label   LDA     #
        LDB     ,Z
        FOO     1
        BRA     NOWHERE
        FCB     1,,2
        LDA     #1 extra)
        ENDIF
        ELSE
        ENDSECT
        LDA     ((((1
        FCC     /open
        TFR     A,X
        PSHS    Q
        LDA     [,X+]
        IF      UNDEFINED
        ENDIF
        EQU     5
dup     NOP
dup     NOP
        END
""")

# Counts that only large sources reach: the label table growing past its
# first size, more than 500 verbatim records under -a, more than 101 IFP1
# blocks, and (through include fan-out) more than 99,999 lines in a pass.
seed("16-many-labels", O, S, 0,
     "        ORG     $1000\n" +
     "".join(f"L{i:04}    FCB     {i & 255}\n" for i in range(900)) +
     "        FDB     L0000,L0899\n")
seed("17-many-verbatim", A, 0, 0,
     "        ORG     $1000\n" +
     "".join(f"        LDX     #LATER+{i}\n" for i in range(520)) +
     "LATER   RTS\n")
seed("18-many-ifp1", 0, L, 0,
     "".join("        IFP1\n        NOP\n        ENDIF\n" for _ in range(105)))
seed("19-fan-out", 0, L, 0,
     "        INCLUDE a.asm\n" * 35,
     "        INCLUDE b.asm\n" * 50,
     "\n" * 59 + "        NOP\n")

# Free command-line words: -i with the <name> and $INC forms, -m, -d, -k.
seed("20-words", F, L, 0, """\
        INCLUDE <a.asm>
        INCLUDE $INC/b.asm
        FCS     $modnam
        FDB     VALUE,HEX,FLAG
        END
""", "        FCB     1\n", "        FCB     2\n",
     words="-ilib/ -mMODULE -dVALUE=12 -dHEX=$ff -dFLAG -k1000,1008 -sv")

# Outputs that cannot be written: the files (listing, object and error file)
# after 2 KB, the listing in the middle of pass 2 when it outgrows the
# assembler's buffer; the listing on the standard output after 1 KB; the
# standard error at its first byte, the banner.
with open(os.path.join(HERE, "corpus", "15-errors"), "rb") as f:
    errors = f.read()[4:].decode("latin-1")
seed("21-failing-files", F, L | LFILE | E | S, 0,
     "".join(f"L{i:04}    FDB     L{i:04}\n" for i in range(1000)) + errors,
     fails=FAIL_FILES | after_kb(2))
seed("22-failing-stdout", 0, L | S, 0,
     "".join(f"L{i:03}    FCB     {i & 255}\n" for i in range(200)),
     fails=FAIL_OUT | after_kb(1))
seed("23-failing-stderr", O, L, 0, errors, fails=FAIL_ERR)

# For the oracles: forward and backward references in the forms whose bytes
# carry a label's value, an EQU chain, reservations, a second ORG, under
# -k -r and -q with -y; code before the first ORG under -k; data that ends
# at $FFFF under -q.
seed("24-oracle-references", O | K | R | Q | Y, L | S, 0, """\
BASE    EQU     $20
        SETDP   BASE
LATE    EQU     CHAIN+2
        ORG     $2000
START   LDX     #FORWARD
        LDY     #START
        JSR     SUB
        LBRA    FORWARD
        BNE     START
        LDA     <BASE*256+5
        LDB     >FORWARD
        LDA     FORWARD,X
        LDA     START,PCR
        LDA     [FORWARD]
        FDB     LATE,*
        RMB     4
SUB     RTS
        ORG     $2040
FORWARD LBEQ    START
        RMB     3
CHAIN   EQU     SUB-1
        END     START
""")
seed("25-oracle-code-before-org", A | K, L, 0, """\
        NOP
        LDA     #1
        ORG     $3000
HERE    BRA     HERE
        END
""")
seed("26-oracle-top", F | Q, L | S, 0, """\
        ORG     $1000
        LDX     #TOP
        RMB     2
        ORG     $FFF8
TOP     FCB     1,2,3,4,5,6,7,8
        END
""")
# The include search and INCLUDEBIN: two -i directories, a name with '\',
# the bytes of a file among the code.
seed("27-search-and-binary", F, L, 0, """\
        ORG     $FFE0
        INCLUDE <a.asm>
        INCLUDE sub\\a.asm
        INCLUDEBIN b.asm
        INCBIN  "$INC/b.asm"
        END
""", "        FCB     1\n", "".join(chr(i) for i in range(40)),
     words="-ilib -i -iinc/")
# The message forms and the gnu error lines, with a source full of errors.
seed("28-message-forms", O, L, 0, errors, words="--messages=en --error-format=gnu -eerrors.txt")

# For the oracles: a label in an IFP1 block keeps the value pass 1 gave it,
# which is not the address the listing of pass 2 shows on its line.
seed("29-oracle-ifp1-label", O, L | S, 0, """\
        ORG     $3000
        NOP
        IFP1
        FCB     1,2
P1ONLY  FCB     3
        ENDIF
        LDX     #P1ONLY
        END
""")

# Macros: parameters, \@ labels, nesting, MEXIT, a definition and an
# invocation in an include file; IFDEF guards and comment lines.
seed("30-macros", O | Y, L, 0, """\
; macros and guards
        INCLUDE a.asm
        INCLUDE a.asm
pair    MACRO
        LDA     #\\1
        LDB     #\\2
        IFEQ    \\0-1
        MEXIT
        ENDC
loop\\@  DECB
        LBNE    loop\\@
        ENDM
twice   MACRO
        pair    \\1,<\\2>
        pair    \\1
        ENDM
        * indented comment
        IFDEF   GUARD
        twice   1,2
        ENDC
        IFNDEF  NOWHERE
        inner   9
        ENDC
        ENDM
""", """\
        IFNDEF  GUARD
GUARD   EQU     1
inner   MACRO
        FCB     \\1,\\0,\\@
        ENDM
        ENDC
""")

seed("31-macros-clean", O | Y, L | S, 0, """\
; macros that assemble cleanly, so that every oracle reads their expansions
        ORG     $2000
wait    MACRO
        LDB     #\\1
loop\\@  DECB
        LBNE    loop\\@
        ENDM
put     MACRO
        IFEQ    \\0-1
        LDA     #\\1
        MEXIT
        ENDC
        LDD     #\\1*256+\\2
        wait    \\2
        ENDM
START   put     1
        put     2,3
        LDX     #TABLE
        LBRA    DONE
TABLE   FDB     START,DONE
        FCN     /ok/
        FILL    $FF,3
DONE    RTS
        END     START
""")
