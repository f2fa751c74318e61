@ Every load below goes through one of a few sites, which meet every region in turn.
        .macro  at site, address:vararg
        ldr     r0, =\address
        bl      \site
        .endm

        ldr     r1, =0x8899AABB
        .irp    address, 0x02040010, 0x03008010, 0x04000090, 0x05000410, 0x06018010, 0x07000410
        at      store_word, \address + 3
        .endr

        .irp    address, 0x02000010, 0x03000010, 0x04000090, 0x05000010, 0x06010010, 0x07000010
        bl      check_\address
        .endr
        b       other_regions

        .macro  checker name, address
check_\name:
        mov     r9, lr
        at      load_word, \address
        expect  r2, 0x8899AABB
        at      load_word, \address + 1
        expect  r2, 0xBB8899AA
        at      load_word, \address + 2
        expect  r2, 0xAABB8899
        at      load_word, \address + 3
        expect  r2, 0x99AABB88
        at      load_half, \address + 2
        expect  r2, 0x8899
        at      load_half, \address + 1
        expect  r2, 0xBB0000AA
        at      load_signed_half, \address
        expect  r2, 0xFFFFAABB
        at      load_signed_half, \address + 3
        expect  r2, 0xFFFFFF88
        at      load_byte, \address + 1
        expect  r2, 0xAA
        at      load_signed_byte, \address + 2
        expect  r2, 0xFFFFFF99
        at      load_multiple, \address
        expect  r2, 0x8899AABB
        bx      r9
        .pool
        .endm

        .irp    address, 0x02000010, 0x03000010, 0x04000090, 0x05000010, 0x06010010, 0x07000010
        checker \address, \address
        .endr
        checker rom, pattern
        checker rom_mirror, pattern+0x04000000
pattern:
        .word   0x8899AABB

        .macro  site name, access:vararg
\name:  \access
        bx      lr
        .endm
        site    load_word, ldr r2, [r0]
        site    load_half, ldrh r2, [r0]
        site    load_signed_half, ldrsh r2, [r0]
        site    load_byte, ldrb r2, [r0]
        site    load_signed_byte, ldrsb r2, [r0]
        site    load_multiple, ldm r0, {r2, r3}
        site    store_word, str r1, [r0]
        site    store_half, strh r1, [r0]
        site    store_byte, strb r1, [r0]

other_regions:
        bl      check_rom
        bl      check_rom_mirror

@ Bytes are doubled in the palette and in VRAM, and dropped by OAM and the sprites' tiles
        mov     r1, #0x12
        at      store_byte, 0x05000011
        at      load_word, 0x05000010
        expect  r2, 0x88991212
        at      store_byte, 0x06000012
        at      load_half, 0x06000012
        expect  r2, 0x1212
        at      store_byte, 0x06010012
        at      load_word, 0x06010010
        expect  r2, 0x8899AABB
        at      store_byte, 0x07000010
        at      load_word, 0x07000010
        expect  r2, 0x8899AABB
        at      store_byte, 0x02000011
        at      store_half, 0x02000013
        at      load_word, 0x02000010
        expect  r2, 0x001212BB

@ Stores that go nowhere
        .irp    address, 0x00000000, 0x01000000, 0x04000400, 0x09000000, 0xF0000000, pattern
        at      store_word, \address
        .endr
        at      load_half, 0x04000000
        expect  r2, 0x0080
        at      load_word, pattern
        expect  r2, 0x8899AABB

@ The BIOS is hidden from here; open bus shows the opcode two instructions on
        at      load_word, 0x00000100
        expect  r2, 0xE129F000
        at      load_byte, 0x00000102
        expect  r2, 0x29
        at      load_multiple, 0x00000000
        expect  r3, 0xE129F000
        at      load_word, 0x00004000
        expect  r2, 0xE1D020B0
        at      load_half, 0x10000002
        expect  r2, 0xE1D0
        at      load_signed_byte, 0x10000003
        expect  r2, 0xFFFFFFE8
        at      load_half, 0x10000001               @ misaligned, open bus comes rotated
        expect  r2, 0xF0000020
        at      load_word, 0x00004001
        expect  r2, 0xB0E1D020
        at      load_signed_half, 0x10000003        @ and at an odd address gives a byte
        expect  r2, 0xFFFFFFE5
        at      load_multiple, 0x01000000
        expect  r3, 0xE5801000

@ Past the image, a halfword at A reads (A / 2) & 0xFFFF
        at      load_byte, 0x08812347
        expect  r2, 0x91
        at      load_word, 0x08800004
        expect  r2, 0x00030002

@ The clock's ports, SRAM on its 8-bit bus, and an idle EEPROM
        mov     r1, #0x85
        at      store_half, 0x080000C8
        at      load_half, 0x080000C8
        expect  r2, 0x85
        at      store_byte, 0x0E000002
        at      load_signed_byte, 0x0E000002
        expect  r2, 0xFFFFFF85
        at      load_half, 0x0F000002
        expect  r2, 0x8585
        at      load_word, 0x0E000002
        expect  r2, 0x85858585
        ldr     r1, =0x11224433
        at      store_word, 0x0F000005
        at      load_byte, 0x0E000005
        expect  r2, 0x44
        at      load_signed_byte, 0x0E000004
        expect  r2, 0xFFFFFFFF
        at      load_signed_half, 0x0E000002
        expect  r2, 0xFFFF8585
        at      load_signed_half, 0x0F000005
        expect  r2, 0x44
        at      load_half, 0x0E000005               @ misaligned, it comes rotated
        expect  r2, 0x44000044
        at      load_multiple, 0x0E000005           @ it sees the whole address of a block's word
        expect  r2, 0x44444444
        at      load_half, 0x0D000000
        expect  r2, 1
