* fbasic-fill.asm - an F-BASIC machine-language program.
*
* Fills a block of memory with a byte and answers the checksum of the block
* in D.  Load it from F-BASIC and call it with EXEC &H6000.
*
*   as6x09 -o -k6000 examples/fbasic-fill.asm
*
* -k frames the object as an F-BASIC machine-language file: a header with
* the length and the load address, the code, and a trailer with the
* execution address.

BLOCK   EQU     $7000           start of the block to fill
LENGTH  EQU     $0100           its length
PATTERN EQU     $E5

        ORG     $6000
START   PSHS    X,Y,U
        LDX     #BLOCK
        LDY     #LENGTH
        LDA     #PATTERN
FILL    STA     ,X+
        LEAY    -1,Y
        BNE     FILL

* Add up the block again, as a check of the memory.
        LDX     #BLOCK
        LDY     #LENGTH
        CLRA
        CLRB
SUM     ADDB    ,X+
        ADCA    #0
        LEAY    -1,Y
        BNE     SUM
        STD     RESULT
        PULS    X,Y,U,PC

RESULT  RMB     2

        END     START
