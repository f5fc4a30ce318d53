// Planted for the system-call check (never part of the build): an empty barrier outside
// platform/core, allowed by its counted exception.
unsigned plantedBarrier(unsigned value) {
    // lint allows asm 1: the planted barrier, which only keeps the value in a register
    __asm__("" : "+r"(value));
    return value + 1;
}
