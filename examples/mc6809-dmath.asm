* mc6809-dmath.asm - a 16-bit checksum routine written with the 6309
* register-D instructions and built for a plain 6809.
*
*   as6x09 -8 -f -l examples/mc6809-dmath.asm
*
* In 6809 mode (-8) ANDD, ORD, EORD, ADCD, LSRD, NEGD and the other
* register-D instructions become equivalent 6809 sequences: ANDD #$0FFF
* is ANDB #$FF followed by ANDA #$0F, LSRD is LSRA; RORB, and so on.

TABLE   EQU     $4000
ENTRIES EQU     64

        ORG     $0E00
* Answers in D the sum of the 64 words at TABLE, folded to 12 bits and
* halved, or its negation when the top bit of the first word is set.
CHKSUM  LDX     #TABLE
        LDB     #ENTRIES
        STB     COUNT
        CLRD
NEXT    ADDD    ,X++
        ADCD    #0              add the carry back in (end-around carry)
        DEC     COUNT
        BNE     NEXT
        ANDD    #$0FFF
        ORD     #$8000
        EORD    MASK
        LSRD
        TST     TABLE
        BPL     DONE
        NEGD
DONE    TSTD
        RTS

COUNT   RMB     1
MASK    FDB     $8000

        END
