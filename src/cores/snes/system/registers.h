// The console's register addresses under their hardware names, and the bits that more than one
// unit tests. Each address is also the register's index in the register shadow.
#pragma once

#include <cstdint>

namespace snes {

enum Register : uint16_t {
    // The B bus: the picture unit
    B_BUS = 0x2100,
    INIDISP = 0x2100,
    OBSEL,
    OAMADDL,
    OAMADDH,
    OAMDATA,
    BGMODE,
    MOSAIC,
    BG1SC,
    BG2SC,
    BG3SC,
    BG4SC,
    BG12NBA,
    BG34NBA,
    BG1HOFS,
    BG1VOFS,
    BG2HOFS,
    BG2VOFS,
    BG3HOFS,
    BG3VOFS,
    BG4HOFS,
    BG4VOFS,
    VMAIN = 0x2115,
    VMADDL,
    VMADDH,
    VMDATAL,
    VMDATAH,
    M7SEL,
    M7MATRIXA,
    M7MATRIXB,
    M7MATRIXC,
    M7MATRIXD,
    M7CENTREX,
    M7CENTREY,
    CGADD = 0x2121,
    CGDATA,
    W12SEL,
    W34SEL,
    WOBJSEL,
    WH0,
    WH1,
    WH2,
    WH3,
    WBGLOG,
    WOBJLOG,
    TM = 0x212C,
    TS,
    TMW,
    TSW,
    CGWSEL,
    CGADSUB,
    COLDATA,
    SETINI,
    MPYL = 0x2134,
    MPYM,
    MPYH,
    SLHV,
    RDOAM,
    RDVRAML,
    RDVRAMH,
    RDCGRAM,
    OPHCT,
    OPVCT,
    STAT77,
    STAT78,

    // The B bus: four sound ports, mirrored up to the work RAM port
    APUIO0 = 0x2140,
    WMDATA = 0x2180,
    WMADDL,
    WMADDM,
    WMADDH,

    // The processor's own registers
    JOYSER0 = 0x4016,
    JOYSER1,
    NMITIMEN = 0x4200,
    WRIO,
    WRMPYA,
    WRMPYB,
    WRDIVL,
    WRDIVH,
    WRDIVB,
    HTIMEL,
    HTIMEH,
    VTIMEL,
    VTIMEH,
    MDMAEN,
    HDMAEN,
    MEMSEL,
    RDNMI = 0x4210,
    TIMEUP,
    HVBJOY,
    RDIO,
    RDDIV = 0x4214,
    RDMPY = 0x4216,
    JOY1 = 0x4218,
    JOY2 = 0x421A,
    JOY3 = 0x421C,
    JOY4 = 0x421E,
    CPU_REGISTERS_END = 0x4220,
    DMA_REGISTERS = 0x4300,
    DMA_REGISTERS_END = 0x4380,
    CHIP_REGISTERS = 0x4800,
};

constexpr uint8_t INIDISP_FORCED_BLANK = 0x80;
constexpr uint8_t SETINI_INTERLACE = 0x01;
constexpr uint8_t SETINI_OBJ_INTERLACE = 0x02;
constexpr uint8_t SETINI_OVERSCAN = 0x04;
constexpr uint8_t SETINI_PSEUDO_HIRES = 0x08;
constexpr uint8_t SETINI_EXTBG = 0x40;
constexpr uint8_t STAT78_LATCHED = 0x40;
constexpr uint8_t STAT78_FIELD = 0x80;
constexpr uint8_t NMITIMEN_AUTO_READ = 0x01;
constexpr uint8_t NMITIMEN_HTIMER = 0x10;
constexpr uint8_t NMITIMEN_VTIMER = 0x20;
constexpr uint8_t NMITIMEN_NMI = 0x80;
constexpr uint8_t RDNMI_VBLANK = 0x80;
constexpr uint8_t WRIO_PORT2 = 0x80; // the line that latches the counters and switches a multitap

} // namespace snes
