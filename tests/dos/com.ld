/* A .COM: one segment, the image at 100h. */
OUTPUT_FORMAT(binary)
ENTRY(_start)
SECTIONS {
  . = 0x100;
  .text : { *(.text*) }
  .data : { *(.data*) }
  .bss (NOLOAD) : { *(.bss*) }
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
