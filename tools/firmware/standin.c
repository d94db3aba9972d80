/*
 * Stand-in application for the VORLAN RX47.
 *
 * Its only job is to hand the instrument straight back to the boot ROM's
 * USB mass-storage bootloader. Flashing it therefore can never leave a unit
 * in an unusable state: after the copy the drive reappears and the real
 * firmware can be dropped on it.
 */

#include <stdint.h>

typedef void *(*rom_table_lookup_fn)(const uint16_t *table, uint32_t code);
typedef void (*reset_usb_boot_fn)(uint32_t gpio_activity_pin_mask,
                                  uint32_t disable_interface_mask);

#define ROM_FUNC_TABLE_PTR   0x00000014u
#define ROM_TABLE_LOOKUP_PTR 0x00000018u
#define ROM_CODE(a, b)       ((uint32_t)(a) | ((uint32_t)(b) << 8))

extern uint32_t __stack_top;

void reset_handler(void);
void default_handler(void);

/* Shows up in a hex dump of the image so nobody mistakes it for an OS. */
__attribute__((used, section(".rodata.ident")))
static const char ident[] =
    "Ardentwave VORLAN RX47 stand-in image: restarts into USB bootloader";

/*
 * The ROM keeps 16-bit pointers at fixed low addresses. Reading them
 * through inline assembly stops the compiler from treating a small
 * constant address as a null-pointer dereference.
 */
static inline uint32_t rom_hword(uint32_t addr)
{
    uint32_t value;
    __asm__ volatile("ldrh %0, [%1]" : "=l"(value) : "l"(addr) : "memory");
    return value;
}

void reset_handler(void)
{
    const uint16_t *func_table =
        (const uint16_t *)(uintptr_t)rom_hword(ROM_FUNC_TABLE_PTR);
    rom_table_lookup_fn lookup =
        (rom_table_lookup_fn)(uintptr_t)rom_hword(ROM_TABLE_LOOKUP_PTR);

    reset_usb_boot_fn reset_usb_boot =
        (reset_usb_boot_fn)lookup(func_table, ROM_CODE('U', 'B'));

    /* Mask 0/0: no activity LED, and keep both the mass-storage drive
       and the boot ROM's vendor interface so any host-side tool can talk
       to it. */
    if (reset_usb_boot)
        reset_usb_boot(0, 0);

    /* A ROM without the entry point: stay put rather than run on into
       whatever follows in flash. */
    for (;;)
        __asm__ volatile("wfi");
}

void default_handler(void)
{
    for (;;)
        __asm__ volatile("wfi");
}

/*
 * Cortex-M0+ system exceptions plus the RP2040's 32 interrupt lines, so a
 * stray interrupt lands in a known loop instead of fetching garbage.
 */
#define N_VECTORS (16 + 32)

__attribute__((used, section(".vectors")))
static const void *const vectors[N_VECTORS] = {
    [0]  = &__stack_top,
    [1]  = (const void *)reset_handler,
    [2]  = (const void *)default_handler,  /* NMI */
    [3]  = (const void *)default_handler,  /* HardFault */
    [11] = (const void *)default_handler,  /* SVCall */
    [14] = (const void *)default_handler,  /* PendSV */
    [15] = (const void *)default_handler,  /* SysTick */
#define IRQ(n) [16 + (n)] = (const void *)default_handler
    IRQ(0),  IRQ(1),  IRQ(2),  IRQ(3),  IRQ(4),  IRQ(5),  IRQ(6),  IRQ(7),
    IRQ(8),  IRQ(9),  IRQ(10), IRQ(11), IRQ(12), IRQ(13), IRQ(14), IRQ(15),
    IRQ(16), IRQ(17), IRQ(18), IRQ(19), IRQ(20), IRQ(21), IRQ(22), IRQ(23),
    IRQ(24), IRQ(25), IRQ(26), IRQ(27), IRQ(28), IRQ(29), IRQ(30), IRQ(31),
#undef IRQ
};
