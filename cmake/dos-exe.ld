/* zep for DOS: an MZ program (DOS loads one by its header whatever its
   name, zep.com included), its image at offset 0 of the segment DOS loads
   it to: the real-mode start first, within the first 64 KB, then the
   32-bit code and data, the stack, and the heap up to the end of the
   memory DOS gives us. */
OUTPUT_FORMAT(binary)
ENTRY(_start)
SECTIONS {
  .header 0 : AT(0) {
    SHORT(0x5A4D)
    SHORT((__file_end + 32) % 512)
    SHORT((__file_end + 32 + 511) / 512)
    SHORT(0)                       /* relocations */
    SHORT(2)                       /* header paragraphs */
    SHORT((__image_end - __file_end + 65536 + 15) / 16) /* and a heap */
    SHORT(0xFFFF)                  /* all the memory there is */
    SHORT(0) SHORT(zep_dos_real_stack_top) /* SS:SP: our real-mode stack */
    SHORT(0)
    SHORT(_start) SHORT(0)         /* CS:IP */
    SHORT(0x1C)
    SHORT(0)
    . = 32;
  }
  .text16 0 : AT(32) { *(.text16) *(.data16) }
  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __file_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
    . += 32768;
    zep_dos_stack_top = .;
  }
  __image_end = .;
  zep_dos_heap_start = .;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gcc_except_table*) }
}
