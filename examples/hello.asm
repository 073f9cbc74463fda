* hello.asm - prints a message through an output routine in ROM and returns.
* Assemble: as6x09 -l examples/hello.asm   (add -f for S-records, -o for binary)

OUTCH   EQU     $FCF4           character output routine of the monitor
CR      EQU     $0D

        ORG     $1000
START:  LDX     #MESSAGE
LOOP    LDA     ,X+             next character
        BEQ     DONE            a zero byte ends the text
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
