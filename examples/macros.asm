* macros.asm - a message routine called through a macro, and a delay loop
* whose labels every expansion numbers anew.
*
*   as6x09 -l examples/macros.asm   (add -f for S-records, -o for binary)
*
* \1 to \9 are the arguments of an invocation, \0 their number, \@ the
* number of the expansion; the listing marks expanded lines with a + in
* column 9.

OUTCH   EQU     $FCF4           character output routine of the monitor

; PRINT text: writes the text and a line end.  Between < and > the text
; may hold commas and blanks.
PRINT   MACRO
        LEAX    text\@,PCR      the text, wherever the code stands
        BSR     PUTS
        BRA     done\@
text\@  FCC     /\1/
        FCB     $0D,$0A,0
done\@
        ENDM

; DELAY [n]: n times 256 turns of a loop, once without an argument.
DELAY   MACRO
        IFEQ    \0
        LDA     #1
        ELSE
        LDA     #\1
        ENDC
loop\@  CLRB
wait\@  DECB
        BNE     wait\@
        DECA
        BNE     loop\@
        ENDM

        ORG     $1000
START   PRINT   <HELLO, WORLD>
        DELAY   4
        PRINT   BYE
        DELAY
        RTS

* Writes the text at X up to its zero byte.
PUTS    LDA     ,X+
        BEQ     PUTS9
        JSR     OUTCH
        BRA     PUTS
PUTS9   RTS

        END     START
