/*
 * Layout of the VORLAN RX47 stand-in image.
 *
 * boot2 runs from the SRAM copy the boot ROM makes, so it is linked there
 * but stored at the start of flash. The vector table must sit at
 * 0x10000100 because boot2 points VTOR at that fixed address.
 */

MEMORY
{
    FLASH      (rx)  : ORIGIN = 0x10000000, LENGTH = 2048K
    BOOT2_SRAM (rwx) : ORIGIN = 0x20041F00, LENGTH = 256
    SRAM       (rwx) : ORIGIN = 0x20000000, LENGTH = 264K
}

ENTRY(_boot2_entry)

__stack_top = ORIGIN(SRAM) + LENGTH(SRAM);

SECTIONS
{
    .boot2 :
    {
        KEEP(*(.boot2))
        /* The last 4 of the 256 bytes are the CRC the image tool appends. */
        __boot2_code_end = .;
        . = 252;
    } > BOOT2_SRAM AT > FLASH

    ASSERT(__boot2_code_end - ADDR(.boot2) <= 252, "boot2 does not fit in 252 bytes")

    .text ORIGIN(FLASH) + 0x100 :
    {
        KEEP(*(.vectors))
        KEEP(*(.rodata.ident))
        *(.text .text.*)
        *(.rodata .rodata.*)
    } > FLASH

    /* There is no start-up code to copy or clear RAM, so the program must
       not have any. */
    .data : { *(.data .data.*) } > SRAM AT > FLASH
    .bss  : { *(.bss .bss.*) *(COMMON) } > SRAM
    ASSERT(SIZEOF(.data) == 0 && SIZEOF(.bss) == 0,
           "stand-in image must not use initialised or zeroed RAM")

    /DISCARD/ : { *(.ARM.exidx* .ARM.extab* .comment .note*) }
}
