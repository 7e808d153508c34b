// The program's first instructions under DOS, and its way back to DOS.
// DOS starts us in real mode, where code and data share 64 KB segments;
// the listing is more code than that, so it runs as 32-bit code in
// protected mode, in segments of 4 GB that start where DOS loaded us. For
// each DOS call we switch back to real mode, call int 21h, and return.
// Interrupts stay off in protected mode (there is no interrupt table for
// it): the timer's ticks wait for the next DOS call.

        .set SEL_CODE32, 0x08
        .set SEL_DATA32, 0x10
        .set SEL_CODE16, 0x18
        .set SEL_DATA16, 0x20
        .set SEL_FLAT, 0x28
        .set REGISTERS_SIZE, 32

// ---------------------------------------------------------------- real mode
        .section .text16, "ax"
        .code16
        .globl _start
_start:
        cli
        movw %cs, %ax
        movw %ax, %ds
        movw %ax, %ss
        movw $zep_dos_real_stack_top, %sp
        sti
        movw %es, zep_dos_psp_segment
        movw %ax, real_segment
        // A memory manager that runs DOS in virtual 8086 mode (EMM386)
        // keeps protected mode to itself.
        smsw %ax
        testb $1, %al
        jnz no_protected_mode
        xorl %eax, %eax
        movw %cs, %ax
        shll $4, %eax
        movl %eax, zep_dos_image_base
        // Descriptors 1 to 4 start at the image.
        movw $gdt + 8, %bx
        movw $4, %cx
1:      movw %ax, 2(%bx)
        rorl $16, %eax
        movb %al, 4(%bx)
        movb %ah, 7(%bx)
        rorl $16, %eax
        addw $8, %bx
        loop 1b
        addl $gdt, %eax
        movl %eax, gdtr + 2
        // DOS's critical errors (a printer out of paper) come to us instead
        // of the Abort, Retry, Fail prompt, and so does Ctrl-C; DOS puts
        // its own handlers back when we exit.
        movw $0x2524, %ax
        movw $critical_error, %dx
        int $0x21
        movw $0x2523, %ax
        movw $control_c, %dx
        int $0x21
        cli
        lgdtl gdtr
        movl %cr0, %eax
        orb $1, %al
        movl %eax, %cr0
        ljmpl $SEL_CODE32, $protected_entry

no_protected_mode:
        movw $no_protected_mode_text, %dx
        movb $0x09, %ah
        int $0x21
        movw $0x4c01, %ax
        int $0x21

// DI's low byte is the error's code; AL = 3 makes the call fail.
critical_error:
        movw %di, %cs:zep_dos_critical_code
        movb $1, %cs:zep_dos_critical_seen
        movb $3, %al
        iret

control_c:
        movb $1, %cs:zep_dos_break_seen
        clc
        iret

// From zep_dos_int21 in protected mode, through a 16-bit segment.
to_real_mode:
        movw $SEL_DATA16, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %fs
        movw %ax, %gs
        movw %ax, %ss
        // The 16-bit stack pushes at SP: the far return must not write
        // where the low half of the 32-bit stack pointer happens to point.
        movl $zep_dos_real_stack_top, %esp
        movl %cr0, %eax
        andb $0xfe, %al
        movl %eax, %cr0
        pushw real_segment
        pushw $in_real_mode
        lret
in_real_mode:
        movw %cs, %ax
        movw %ax, %ds
        movw %ax, %ss
        movw $zep_dos_real_stack_top, %sp
        movl registers + 4, %ebx
        movl registers + 8, %ecx
        movl registers + 12, %edx
        movl registers + 16, %esi
        movl registers + 20, %edi
        movw registers + 26, %es
        pushw registers + 24
        movl registers, %eax
        popw %ds
        sti
        int $0x21
        cli
        pushf
        movl %eax, %cs:registers
        movl %ebx, %cs:registers + 4
        movl %ecx, %cs:registers + 8
        movl %edx, %cs:registers + 12
        movl %esi, %cs:registers + 16
        movl %edi, %cs:registers + 20
        popw %cs:registers + 28
        movw %cs, %ax
        movw %ax, %ds
        movl %cr0, %eax
        orb $1, %al
        movl %eax, %cr0
        ljmpl $SEL_CODE32, $back_in_protected_mode

        .section .data16, "aw"
        .balign 8
gdt:
        .quad 0
        .quad 0x00cf9a000000ffff  // 32-bit code, 4 GB
        .quad 0x00cf92000000ffff  // 32-bit data, 4 GB
        .quad 0x00009a000000ffff  // 16-bit code, 64 KB, for the way back
        .quad 0x000092000000ffff  // 16-bit data, 64 KB, for the way back
        .quad 0x00cf92000000ffff  // all memory from 0, for DOS's own areas
gdt_end:
gdtr:
        .word gdt_end - gdt - 1
        .long 0
real_segment:
        .word 0
registers:
        .fill REGISTERS_SIZE, 1, 0
        .globl zep_dos_psp_segment, zep_dos_image_base
        .globl zep_dos_critical_code, zep_dos_critical_seen
        .globl zep_dos_break_seen
zep_dos_image_base:
        .long 0
zep_dos_psp_segment:
        .word 0
zep_dos_critical_code:
        .word 0
zep_dos_critical_seen:
        .byte 0
zep_dos_break_seen:
        .byte 0
no_protected_mode_text:
        .ascii "zep: needs DOS without a memory manager that holds protected mode (EMM386)\r\n$"
        // DOS starts us on this stack (the header's SS:SP), so that an
        // interrupt before _start pushes nowhere near the code.
        .balign 4
        .globl zep_dos_real_stack_top
real_stack:
        .fill 2048, 1, 0
zep_dos_real_stack_top:

// ----------------------------------------------------------- protected mode
        .text
        .code32
protected_entry:
        movw $SEL_DATA32, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %gs
        movw %ax, %ss
        movw $SEL_FLAT, %ax
        movw %ax, %fs
        movl $zep_dos_stack_top, %esp
        movl $__bss_start, %edi
        movl $__bss_end, %ecx
        subl %edi, %ecx
        xorl %eax, %eax
        cld
        rep stosb
        // The heap before the static objects, which may allocate.
        call zep_dos_start
        movl $__init_array_start, %ebx
1:      cmpl $__init_array_end, %ebx
        jae 2f
        call *(%ebx)
        addl $4, %ebx
        jmp 1b
2:      pushl $zep_dos_argv
        pushl $1
        call main
        pushl %eax
        call exit

// void zep_dos_int21(zep::dos::Registers* registers): int 21h in real mode with
// the registers given, which then hold what DOS returned.
        .globl zep_dos_int21
zep_dos_int21:
        pushal
        movl 36(%esp), %esi
        movl $registers, %edi
        movl $REGISTERS_SIZE, %ecx
        cld
        rep movsb
        movl %esp, saved_stack
        ljmpl $SEL_CODE16, $to_real_mode
back_in_protected_mode:
        movw $SEL_DATA32, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %gs
        movw %ax, %ss
        movw $SEL_FLAT, %ax
        movw %ax, %fs
        movl saved_stack, %esp
        movl 36(%esp), %edi
        movl $registers, %esi
        movl $REGISTERS_SIZE, %ecx
        cld
        rep movsb
        popal
        ret

        .bss
        .balign 4
saved_stack:
        .long 0
