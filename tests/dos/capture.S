// capture.com [/KB] PROGRAM [ARGUMENTS]: runs PROGRAM with its standard
// error in ERR.TXT, and writes its exit status to STATUS.TXT, for the tests
// that run zep.com under DOSBox, whose COMMAND.COM redirects standard
// output alone and keeps the status to ERRORLEVEL. With /KB, PROGRAM gets
// only KB kilobytes of memory. A .COM of its own, in 16-bit code: it only
// calls DOS.

        .code16
        .text
        .globl _start
_start:
        movw $stack_top, %sp
        // Give back all but our 64 KB, for the program to run in.
        movb $0x4a, %ah
        movw $0x1000, %bx
        int $0x21

        // The program's name: the first word of our command tail.
        movw $0x81, %si
        movzbw 0x80, %cx
        movw %si, %bx
        addw %cx, %bx
        movb $0x0d, (%bx)
1:      cmpb $' ', (%si)
        jne 2f
        incw %si
        jmp 1b
2:      cmpb $'/', (%si)
        jne 9f
        // /KB: hold all the memory there is but KB.
        incw %si
        xorw %bx, %bx
8:      lodsb
        subb $'0', %al
        jb 10f
        cmpb $9, %al
        ja 10f
        imulw $10, %bx
        xorb %ah, %ah
        addw %ax, %bx
        jmp 8b
10:     movw $6, %cx
        shlw %cl, %bx              // kilobytes to paragraphs
        movw %bx, keep
        movb $0x48, %ah
        movw $0xffff, %bx
        int $0x21                  // fails, and says how much there is
        subw keep, %bx
        jbe 1b
        movb $0x48, %ah
        int $0x21
        jmp 1b
9:      movw $program, %di
3:      lodsb
        cmpb $' ', %al
        je 4f
        cmpb $0x0d, %al
        je 4f
        stosb
        jmp 3b
4:      movb $0, (%di)
        decw %si
        // The rest of the tail is the program's, from its leading space.
        movw $tail + 1, %di
        xorw %cx, %cx
5:      lodsb
        stosb
        cmpb $0x0d, %al
        je 6f
        incw %cx
        jmp 5b
6:      movb %cl, tail

        // ERR.TXT becomes handle 2.
        movb $0x3c, %ah
        xorw %cx, %cx
        movw $err_name, %dx
        int $0x21
        jc fail
        movw %ax, %bx
        movb $0x46, %ah
        movw $2, %cx
        int $0x21
        movb $0x3e, %ah
        int $0x21

        movw %cs, %ax
        movw %ax, block + 4
        movw %ax, block + 8
        movw %ax, block + 12
        movw %sp, saved_sp
        movw $0x4b00, %ax
        movw $program, %dx
        movw $block, %bx
        int $0x21
        cli
        movw %cs, %bx
        movw %bx, %ds
        movw %bx, %es
        movw %bx, %ss
        movw saved_sp, %sp
        sti
        jc fail
        movb $0x4d, %ah
        int $0x21
        // The status in decimal, then CR LF.
        xorb %ah, %ah
        movw $number_end, %di
        movw $10, %bx
7:      xorw %dx, %dx
        divw %bx
        addb $'0', %dl
        decw %di
        movb %dl, (%di)
        testw %ax, %ax
        jnz 7b
        movw $number_end + 2, %si
        jmp write_status
fail:
        movw $failed, %di
        movw $failed_end, %si
write_status:
        movb $0x3c, %ah
        xorw %cx, %cx
        movw $status_name, %dx
        int $0x21
        movw %ax, %bx
        movb $0x40, %ah
        movw %si, %cx
        subw %di, %cx
        movw %di, %dx
        int $0x21
        movb $0x3e, %ah
        int $0x21
        movw $0x4c00, %ax
        int $0x21

        .data
err_name:
        .asciz "ERR.TXT"
status_name:
        .asciz "STATUS.TXT"
failed:
        .ascii "not run\r\n"
failed_end:
number:
        .ascii "00000"
number_end:
        .ascii "\r\n"
block:
        .word 0                 // our environment
        .word tail, 0           // the command tail
        .word fcb, 0
        .word fcb, 0
fcb:
        .fill 16, 1, 0
        .bss
saved_sp:
        .word 0
keep:
        .word 0
program:
        .fill 128, 1, 0
tail:
        .fill 130, 1, 0
        .fill 1024, 1, 0
stack_top:
