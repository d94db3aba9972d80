/*
 * Second-stage boot code for the VORLAN RX47 stand-in image.
 *
 * The boot ROM copies the first 256 bytes of flash to 0x20041F00, checks
 * their CRC and jumps here in Thumb state. At that point the XIP window is
 * not usable yet, so this code must not touch flash addresses until the SSI
 * has been set up, and it must be position independent: it is linked at its
 * SRAM address but only reached through PC-relative literals.
 *
 * Plain 03h serial reads are used on purpose: every SPI NOR part the
 * instrument has shipped with understands them, no status-register writes
 * (quad enable) are needed, and the stand-in program is far too small for
 * read speed to matter.
 */

    .syntax unified
    .cpu cortex-m0plus
    .thumb

/* XIP SSI block */
    .equ SSI_BASE,          0x18000000
    .equ SSI_CTRLR0,        0x00
    .equ SSI_CTRLR1,        0x04
    .equ SSI_SSIENR,        0x08
    .equ SSI_BAUDR,         0x14
    .equ SSI_SPI_CTRLR0,    0xF4

/*
 * CTRLR0: DFS_32 = 31 because XIP fetches whole 32-bit words per frame,
 * TMOD = 3 (EEPROM read) so the SSI sends command+address and then only
 * clocks data in, FRF = 0 and SPI_FRF = 0 for standard single-line SPI.
 */
    .equ CTRLR0_XIP,        (31 << 16) | (3 << 8)

/*
 * SPI_CTRLR0: XIP_CMD = 0x03, INST_L = 2 (8-bit instruction),
 * ADDR_L = 6 (24 address bits, counted in nibbles), TRANS_TYPE = 0 so
 * instruction and address also go out on one line.
 */
    .equ SPI_CTRLR0_XIP,    (0x03 << 24) | (2 << 8) | (6 << 2) | 0

/*
 * Divider 6 keeps SCK at or below about 22 MHz even if the application
 * later raises clk_sys to 133 MHz; 03h reads are only rated for modest
 * clock rates on many parts, and this must work on all of them.
 */
    .equ SSI_CLK_DIV,       6

    .equ PPB_VTOR,          0xE000ED08
    .equ APP_VECTORS,       0x10000100

    .section .boot2, "ax"
    .global _boot2_entry
    .type _boot2_entry, %function
    .thumb_func
_boot2_entry:
    /* LR tells us who called: 0 from the boot ROM, a return address
       when application code calls us again to restore XIP after it has
       driven the flash directly. */
    push    {lr}

    ldr     r3, =SSI_BASE

    /* The SSI only accepts configuration while disabled. */
    movs    r1, #0
    str     r1, [r3, #SSI_SSIENR]

    movs    r1, #SSI_CLK_DIV
    str     r1, [r3, #SSI_BAUDR]

    ldr     r1, =CTRLR0_XIP
    str     r1, [r3, #SSI_CTRLR0]

    /* Offset 0xF4 is out of reach of the immediate store form. */
    ldr     r1, =SPI_CTRLR0_XIP
    movs    r0, #SSI_SPI_CTRLR0
    str     r1, [r3, r0]

    /* One 32-bit frame per XIP access. */
    movs    r1, #0
    str     r1, [r3, #SSI_CTRLR1]

    movs    r1, #1
    str     r1, [r3, #SSI_SSIENR]

    pop     {r0}
    cmp     r0, #0
    beq     enter_application
    bx      r0

enter_application:
    /* Exceptions taken from here on must use the application's table,
       not the boot ROM's. */
    ldr     r0, =APP_VECTORS
    ldr     r1, =PPB_VTOR
    str     r0, [r1]
    ldmia   r0, {r0, r1}
    msr     msp, r0
    bx      r1

    .ltorg
    .size _boot2_entry, . - _boot2_entry
