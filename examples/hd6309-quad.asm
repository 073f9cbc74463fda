* hd6309-quad.asm - 32-bit arithmetic, block moves and bit operations on
* the HD6309.
*
*   as6x09 -f -l examples/hd6309-quad.asm
*
* Q is the 32-bit register D:W.  LDQ and STQ are real instructions; ADDQ,
* SUBQ and the shifts of Q expand into short sequences of 6309
* instructions.

COUNT   EQU     $0040           a 32-bit counter in the direct page
FLAGS   EQU     $0044
SRC     EQU     $2000
DST     EQU     $3000
SIZE    EQU     $0200
READY   EQU     %10000000

        SETDP   $00
        ORG     $1000

* Add a 32-bit step to the counter, then double it.
START   LDQ     COUNT
        ADDQ    #$0001,$8000    add $00018000
        ASLQ
        STQ     COUNT
        SUBQ    TOTAL           subtract the 32-bit value at TOTAL
        STQ     TOTAL

* Copy a block with TFM: X is the source, Y the destination, W the count.
        LDX     #SRC
        LDY     #DST
        LDW     #SIZE
        TFM     X+,Y+

* Mark the job done in the flag byte and test it.
        OIM     #READY,FLAGS
        AIM     #~$01,FLAGS     clear bit 0
        TIM     #READY,FLAGS
        BEQ     START
        EIM     #$FF,<FLAGS
        RTS

TOTAL   FDB     $0000,$1234

        END     START
