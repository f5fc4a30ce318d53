// Planted for the system-call check (never part of the build): the kernel entered by an instruction
// of the file's own, which no symbol shows.
long plantedGetPid() {
    long result = 39;
#if defined(__x86_64__)
    asm volatile("syscall" : "+a"(result) : : "rcx", "r11", "memory");
#endif
    return result;
}
