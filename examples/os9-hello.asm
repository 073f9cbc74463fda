* os9-hello.asm - an OS-9 program module that writes a line to its
* standard output and exits.
*
*   as6x09 -9 -o examples/os9-hello.asm
*
* MOD writes the module header (sync bytes, size, name offset, type and
* language, attributes and revision, header parity, execution offset and
* permanent storage size); EMOD appends the module CRC.  In OS-9 mode ORG
* opens the data area: its RMB lines give the offsets of the variables, and
* '.' is the size of the data area.  FCS $modnam writes the module name,
* here derived from the source name (os9-hello), with bit 7 set on its last
* character.

I$Write EQU     $8A             write to a path
F$Exit  EQU     $06             end the process
Prgrm   EQU     $10             module type: program
Objct   EQU     $01             language: 6809 object code
ReEnt   EQU     $80             attribute: re-entrant
Rev     EQU     $01             revision 1
StdOut  EQU     1

        MOD     ModEnd,ModName,Prgrm+Objct,ReEnt+Rev,Start,DataSize
ModName FCS     $modnam

* The data area, addressed through U when the program starts.
        ORG     0
Count   RMB     1               lines written
Buffer  RMB     80
Stack   RMB     200
DataSize EQU    .

Start   CLR     Count,U
        LEAX    Message,PCR
        LDY     #MsgLen
        LDA     #StdOut
        OS9     I$Write
        BCS     Exit            the error code is in B
        INC     Count,U
        CLRB
Exit    OS9     F$Exit

Message FCC     /Hello from OS-9/
        FCB     $0D
MsgLen  EQU     *-Message

        EMOD
ModEnd  EQU     *
